#include "app/patcher.h"

#include <cstring>
#include <memory>

#include "app/artwork.h"
#include "core/file.h"
#include "core/string.h"
#include "core/zip_archive.h"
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

// A ROM inside a .zip archive. Where a message says {file}, it names the ROM's file
// beside the archive.
const char archiveSuffix[] = ".zip";
const char filePlaceholder[] = "{file}";
const char archiveSuccessMessage[] =
    "Boing! Patching successful!\n"
    "The patched ROM was saved beside the .zip file as\n"
    "{file}\n"
    "The .zip file was not changed.\n"
    "Please press OK to exit.";
const char fileExistsMessage[] =
    "Error: a file named\n"
    "{file}\n"
    "already exists beside the .zip file.\n"
    "Nothing was written. Move or rename that file\n"
    "and run this program again.";
const char noRomInArchiveMessage[] =
    "Error: this .zip file holds no Game Boy Advance\n"
    "ROM (no file ending in .gba).\n"
    "Please choose the .zip file that holds the\n"
    "Japanese ZARVONA ROM, or the ROM itself.";
const char severalRomsMessage[] =
    "Error: this .zip file holds more than one Game\n"
    "Boy Advance ROM (files ending in .gba).\n"
    "Please unpack the Japanese ZARVONA ROM from it\n"
    "and choose that file.";
const char damagedArchiveMessage[] =
    "Error: this .zip file is damaged.\n"
    "Please download it again, or unpack the ROM\n"
    "with another program and choose that file.";
const char unsupportedArchiveMessage[] =
    "Error: this program cannot unpack the ROM from\n"
    "this .zip file (it may be encrypted, split into\n"
    "parts, or made in an unusual way).\n"
    "Please unpack the ROM with another program\n"
    "and choose that file.";

// The length of the folder part of a path, its last separator included; 0 when it
// has none.
uint32_t folderLength(const char* path) {
    uint32_t end = static_cast<uint32_t>(strlen(path));
    while (end > 0 && path[end - 1] != '/' && path[end - 1] != '\\') end--;
    return end;
}

// What the job tells the user when reading the archive or its ROM failed.
const char* archiveMessage(core::zip_result result) {
    if (result == core::zip_result::out_of_memory) return memoryMessage;
    return core::zip_unsupported(result) ? unsupportedArchiveMessage : damagedArchiveMessage;
}

// Runs the engine on the two images and gives the message of any refusal; true with
// the patched image in *output on success.
bool applyImages(const uint8_t* patch, uint32_t patchLength, const uint8_t* rom, uint32_t romLength,
                 std::unique_ptr<uint8_t[]>* output, uint32_t* outputLength, core::string& message) {
    uint8_t* outputBlock = nullptr;
    patch::ups engine;
    patch::ups_result result = engine.apply(patch, patchLength, rom, romLength, &outputBlock, outputLength);
    output->reset(outputBlock);
    switch (result) {
    case patch::ups_result::success: return true;
    case patch::ups_result::patch_invalid:
    case patch::ups_result::patch_checksum_mismatch: message.assign(corruptedMessage); return false;
    case patch::ups_result::out_of_memory: message.assign(memoryMessage); return false;
    default: message.assign(wrongRomMessage); return false;
    }
}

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
        uint32_t end = folderLength(patchPath.data());
        if (end > 0) patchPath[end] = 0;
        patchPath.append(patchName);
    }
    romPath = argc > 1 && argv[1] ? core::full_path(argv[1]) : core::string("");
}

bool Patcher::romPathValid() const {
    return romPath.length() > 0 && core::file_exists(romPath.data()) && romPath != patchPath;
}

bool Patcher::romIsArchive() const {
    return core::ends_with_nocase(romPath.data(), archiveSuffix);
}

void Patcher::chooseBackup(bool backup) {
    backupPath = "";
    if (!backup || romIsArchive()) return;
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
    writtenPath = "";
    uint32_t patchLength = 0;
    std::unique_ptr<uint8_t[]> patch(core::read_whole_file(patchPath.data(), &patchLength));
    if (!patch) {
        message.assign(patchReadMessage);
        return false;
    }
    if (romIsArchive()) return patchArchive(patch.get(), patchLength, message);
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

    std::unique_ptr<uint8_t[]> output;
    uint32_t outputLength = 0;
    if (!applyImages(patch.get(), patchLength, rom.get(), romLength, &output, &outputLength, message)) {
        return false;
    }

    // The patched image replaces the ROM in one step once it is safely on the disk;
    // until then the ROM file stays as it was.
    if (!romWritable() || !core::rewrite_file(romPath.data(), output.get(), outputLength)) {
        message.assign(romWriteMessage);
        return false;
    }
    writtenPath = romPath;
    message.assign(successMessage);
    return true;
}

// The ROM comes out of the archive whole, and the archive's memory goes before the
// patch is applied: the job holds the archive and the ROM, then the ROM and the output.
bool Patcher::patchArchive(const uint8_t* patch, uint32_t patchLength, core::string& message) {
    uint32_t archiveLength = 0;
    std::unique_ptr<uint8_t[]> archive(core::read_whole_file(romPath.data(), &archiveLength));
    if (!archive) {
        message.assign(romReadMessage);
        return false;
    }
    core::string fileName, target;
    std::unique_ptr<uint8_t[]> rom;
    uint32_t romLength = 0;
    {
        core::zip_archive zip;
        core::zip_result opened = zip.open(archive.get(), archiveLength);
        if (opened != core::zip_result::ok) {
            message.assign(archiveMessage(opened));
            return false;
        }
        uint32_t roms = 0, index = 0;
        for (uint32_t i = 0; i < zip.count(); i++) {
            if (!core::has_gba_extension(zip.entry(i).name)) continue;
            roms++;
            index = i;
        }
        if (roms != 1) {
            message.assign(roms == 0 ? noRomInArchiveMessage : severalRomsMessage);
            return false;
        }
        // A name that would lead out of the archive's folder, or that Windows reads as
        // something else, is never written.
        const char* name = core::entry_file_name(zip.entry(index).name);
        if (!name) {
            message.assign(unsupportedArchiveMessage);
            return false;
        }
        fileName = name;
        target.assign(romPath);
        target[folderLength(target.data())] = 0;
        target.append(fileName);
        if (core::path_taken(target.data())) {
            message.assign(fileExistsMessage).replace(filePlaceholder, fileName.data());
            return false;
        }
        uint8_t* block = nullptr;
        core::zip_result extracted = zip.extract(index, &block, &romLength);
        if (extracted != core::zip_result::ok) {
            message.assign(archiveMessage(extracted));
            return false;
        }
        rom.reset(block);
    }
    archive.reset();

    std::unique_ptr<uint8_t[]> output;
    uint32_t outputLength = 0;
    if (!applyImages(patch, patchLength, rom.get(), romLength, &output, &outputLength, message)) return false;
    rom.reset();

    // Made only under a name nothing has, also if something took it since the test above.
    switch (core::write_new_file(target.data(), output.get(), outputLength)) {
    case core::create_result::created:
        writtenPath = target;
        message.assign(archiveSuccessMessage).replace(filePlaceholder, fileName.data());
        return true;
    case core::create_result::name_taken:
        message.assign(fileExistsMessage).replace(filePlaceholder, fileName.data());
        return false;
    default: message.assign(romWriteMessage); return false;
    }
}
