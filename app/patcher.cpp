#include "app/patcher.h"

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

}  // namespace

Patcher::Patcher() : quit(false) {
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
    patchPath = core::full_path(argc > 0 && argv[0] ? argv[0] : "");
    // A program path that cannot be made absolute leaves no patch path rather than
    // one in some other directory.
    if (patchPath.length() > 0) {
        uint32_t end = patchPath.length();
        while (end > 0 && patchPath[end - 1] != '/' && patchPath[end - 1] != '\\') end--;
        if (end > 0) patchPath[end] = 0;
        patchPath.append(patchName);
    }
    romPath = argc > 1 && argv[1] ? core::full_path(argv[1]) : core::string("");
}

bool Patcher::romPathValid() const {
    return romPath.length() > 0 && core::file_exists(romPath.data()) && romPath != patchPath;
}

void Patcher::chooseBackup(bool backup) {
    backupPath = "";
    if (!backup) return;
    backupPath = romPath;
    backupPath.append(backupSuffix);
}

// Whether the ROM file may be changed, asked without changing it: a ROM that does not
// open for writing is never replaced.
bool Patcher::romWritable() const {
    core::file rom;
    return rom.open(romPath.data(), core::file_mode::read_write) && rom.close();
}

bool Patcher::applyPatch(core::string& message) {
    uint32_t patchLength = 0;
    std::unique_ptr<uint8_t[]> patch(core::read_whole_file(patchPath.data(), &patchLength));
    if (!patch) {
        message.assign(patchReadMessage);
        return false;
    }
    uint32_t romLength = 0;
    std::unique_ptr<uint8_t[]> rom(core::read_whole_file(romPath.data(), &romLength));
    if (!rom) {
        message.assign(romReadMessage);
        return false;
    }

    // The backup is written as the ROM is: an older backup stays as it was until the
    // new one is complete on the disk.
    if (backupPath.length() > 0 && !core::rewrite_file(backupPath.data(), rom.get(), romLength)) {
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
    if (!romWritable() || !core::rewrite_file(romPath.data(), output.get(), outputLength)) {
        message.assign(romWriteMessage);
        return false;
    }
    message.assign(successMessage);
    return true;
}
