#include "app/patcher.h"

#include <cstring>
#include <memory>

#include "app/artwork.h"
#include "core/file.h"
#include "core/string.h"
#include "patch/ups.h"

namespace {

const char patchName[] = "zarvona.ups";
const char backupSuffix[] = ".original";

const char successMessage[] = "Boing! Patching successful!\nPlease press OK to exit.";
const char romWriteMessage[] = "Unable to write to ROM file.";
const char backupMessage[] = "Unable to write backup file.\nPatching aborted.";
const char corruptedMessage[] = "Error: UPS patch is corrupted.\nPlease re-download.";
const char wrongRomMessage[] =
    "Error: this is not the original ZARVONA ROM file.\n"
    "Please make sure you have the original, unmodified\n"
    "Japanese ZARVONA ROM, and run this program again.\n"
    "The ZARVONA ROM is 32MB in size, and cannot be\n"
    "patched while inside a .zip file.";
const char patchReadMessage[] = "Unable to read the patch file.";
const char romReadMessage[] = "Unable to read the ROM file.";
const char memoryMessage[] = "Not enough memory to patch the ROM.";

// Appends text to the zero-terminated text in buffer of size bytes. False, with the
// buffer emptied, when the result does not fit.
bool appendWhole(char* buffer, uint32_t size, const char* text) {
    size_t length = strlen(buffer);
    size_t extra = strlen(text);
    if (length + extra >= size) {
        buffer[0] = 0;
        return false;
    }
    memcpy(buffer + length, text, extra + 1);
    return true;
}

}  // namespace

Patcher::Patcher() : quit(false), backupTooLong(false) {
    patchPath[0] = 0;
    romPath[0] = 0;
    backupPath[0] = 0;
    iconSuccess = decodeArtwork(iconSuccessText, iconSize, iconSize, ArtworkLayout::bgra);
    iconFailure = decodeArtwork(iconFailureText, iconSize, iconSize, ArtworkLayout::bgra);
    banner = decodeArtwork(bannerText, bannerWidth, bannerHeight, ArtworkLayout::bgrBottomUp);
}

Patcher::~Patcher() {
    delete[] iconSuccess;
    delete[] iconFailure;
    delete[] banner;
}

void Patcher::resolvePaths(int argc, const char* const* argv) {
    core::full_path(argc > 0 && argv[0] ? argv[0] : "", patchPath, pathSize);
    // A program path that cannot be made absolute leaves no patch path rather than
    // one in some other directory.
    if (patchPath[0]) {
        size_t end = strlen(patchPath);
        while (end > 0 && patchPath[end - 1] != '/' && patchPath[end - 1] != '\\') end--;
        if (end > 0) patchPath[end] = 0;
        appendWhole(patchPath, pathSize, patchName);
    }
    if (argc > 1 && argv[1]) core::full_path(argv[1], romPath, pathSize);
}

bool Patcher::romPathValid() const {
    return romPath[0] && core::file_exists(romPath) && strcmp(romPath, patchPath) != 0;
}

void Patcher::chooseBackup(bool backup) {
    backupPath[0] = 0;
    backupTooLong = false;
    if (!backup) return;
    memcpy(backupPath, romPath, strlen(romPath) + 1);
    backupTooLong = !appendWhole(backupPath, pathSize, backupSuffix);
}

// The whole ROM image goes to backupPath; a backup that could not be written in full
// is removed again.
bool Patcher::writeBackup(const uint8_t* rom, uint32_t length) const {
    core::file backup;
    if (!backup.open(backupPath, core::file_mode::write)) return false;
    backup.write(rom, length);
    bool complete = backup.size() == length;
    if (backup.close() && complete) return true;
    core::remove_file(backupPath);
    return false;
}

// Whether the ROM file may be changed, asked without changing it: a ROM that does not
// open for writing is never replaced.
bool Patcher::romWritable() const {
    core::file rom;
    return rom.open(romPath, core::file_mode::read_write) && rom.close();
}

bool Patcher::applyPatch(core::string& message) {
    if (backupTooLong) {
        message.assign(backupMessage);
        return false;
    }

    uint32_t patchLength = 0;
    std::unique_ptr<uint8_t[]> patch(core::read_whole_file(patchPath, &patchLength));
    if (!patch) {
        message.assign(patchReadMessage);
        return false;
    }
    uint32_t romLength = 0;
    std::unique_ptr<uint8_t[]> rom(core::read_whole_file(romPath, &romLength));
    if (!rom) {
        message.assign(romReadMessage);
        return false;
    }

    if (backupPath[0] && !writeBackup(rom.get(), romLength)) {
        message.assign(backupMessage);
        return false;
    }

    uint8_t* outputBlock = nullptr;
    uint32_t outputLength = 0;
    patch::ups engine;
    patch::ups_result result =
        engine.apply(patch.get(), patchLength, rom.get(), romLength, &outputBlock, &outputLength);
    std::unique_ptr<uint8_t[]> output(outputBlock);

    switch (result) {
    case patch::ups_result::success: break;
    case patch::ups_result::patch_invalid:
    case patch::ups_result::patch_checksum_mismatch: message.assign(corruptedMessage); return false;
    case patch::ups_result::out_of_memory: message.assign(memoryMessage); return false;
    default: message.assign(wrongRomMessage); return false;
    }

    // The patched image replaces the ROM in one step once it is safely on the disk;
    // until then the ROM file stays as it was.
    if (!romWritable() || !core::rewrite_file(romPath, output.get(), outputLength)) {
        message.assign(romWriteMessage);
        return false;
    }
    message.assign(successMessage);
    return true;
}
