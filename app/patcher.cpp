#include "app/patcher.h"

#include <cstring>
#include <memory>

#include "app/archive_rom.h"
#include "app/artwork.h"
#include "app/rom_size.h"
#include "core/file.h"
#include "core/file_name.h"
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
// Where a message says {size}, it gives the size the patch records for the original ROM.
const char sizePlaceholder[] = "{size}";
const char wrongRomMessage[] =
    "Error: this is not the original ZARVONA ROM file.\n"
    "Please make sure you have the original, unmodified\n"
    "Japanese ZARVONA ROM, and run this program again.\n"
    "The ZARVONA ROM is {size} in size.";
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
const char wrongArchiveRomMessage[] =
    "Error: no file in this .zip file is the original\n"
    "ZARVONA ROM that this patch needs.\n"
    "Please make sure you have the original, unmodified\n"
    "Japanese ZARVONA ROM, and run this program again.\n"
    "The ZARVONA ROM is {size} in size.";
const char unusableNameMessage[] =
    "Error: the ROM in this .zip file has a name that\n"
    "cannot be a file name on Windows, so it cannot\n"
    "be saved beside the .zip file.\n"
    "Please unpack the ROM with another program\n"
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
    return static_cast<uint32_t>(core::file_name_part(path) - path);
}

// What the job tells the user when reading the archive or its ROM failed.
const char* archiveMessage(core::zip_result result) {
    if (result == core::zip_result::out_of_memory) return memoryMessage;
    if (result == core::zip_result::unreadable) return romReadMessage;
    return core::zip_unsupported(result) ? unsupportedArchiveMessage : damagedArchiveMessage;
}

// The archive's bytes, read from its file a part at a time.
class ArchiveFile : public core::zip_source {
public:
    explicit ArchiveFile(core::file_reader& file) : file(file) {}
    uint64_t size() const override { return file.size(); }
    bool read(uint64_t offset, uint8_t* destination, uint32_t length) override {
        return file.read(offset, destination, length);
    }

private:
    core::file_reader& file;
};

// Runs the engine on the two images and gives the message of any refusal; true with
// the patched image in *output on success.
bool applyImages(const uint8_t* patch, uint32_t patchLength, const uint8_t* rom, uint32_t romLength,
                 std::unique_ptr<uint8_t[]>* output, uint32_t* outputLength, uint32_t originalSize,
                 core::string& message) {
    uint8_t* outputBlock = nullptr;
    patch::ups engine;
    patch::ups_result result = engine.apply(patch, patchLength, rom, romLength, &outputBlock, outputLength);
    output->reset(outputBlock);
    switch (result) {
    case patch::ups_result::success: return true;
    case patch::ups_result::patch_invalid:
    case patch::ups_result::patch_checksum_mismatch: message.assign(corruptedMessage); return false;
    case patch::ups_result::out_of_memory: message.assign(memoryMessage); return false;
    default:
        message.assign(wrongRomMessage).replace(sizePlaceholder, romSizeText(originalSize).data());
        return false;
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
    // What the patch records: the original's size for the messages, and which entry of
    // an archive is the ROM. A patch without it is refused as the engine would refuse it.
    patch::ups_summary recorded;
    if (patch::ups().describe(patch.get(), patchLength, &recorded) == patch::ups_result::patch_invalid) {
        message.assign(corruptedMessage);
        return false;
    }
    if (romIsArchive()) return patchArchive(patch.get(), patchLength, recorded, message);
    uint32_t romLength = 0;
    std::unique_ptr<uint8_t[]> rom(core::read_whole_file(romPath.data(), &romLength));
    if (!rom) {
        message.assign(romReadMessage);
        return false;
    }

    // Nothing is written before the job is known to succeed: a refused job leaves the ROM
    // and an older backup (perhaps the only clean copy) exactly as they were.
    std::unique_ptr<uint8_t[]> output;
    uint32_t outputLength = 0;
    if (!applyImages(patch.get(), patchLength, rom.get(), romLength, &output, &outputLength, recorded.size_a,
                     message)) {
        return false;
    }
    if (!romWritable()) {
        message.assign(romWriteMessage);
        return false;
    }
    // Each file is replaced in one step once its new content is safely on the disk; until
    // then it stays as it was.
    if (backupPath.length() > 0 && !core::rewrite_file(backupPath.data(), rom.get(), romLength)) {
        message.assign(backupMessage);
        return false;
    }
    if (!core::rewrite_file(romPath.data(), output.get(), outputLength)) {
        message.assign(romWriteMessage);
        return false;
    }
    writtenPath = romPath;
    message.assign(successMessage);
    return true;
}

// Only the archive's central directory is read before its ROM entry is known by the sizes
// and checksums the patch records; then only that entry's data. The job holds the patch
// and the ROM, then the ROM and the output.
bool Patcher::patchArchive(const uint8_t* patch, uint32_t patchLength, const patch::ups_summary& recorded,
                           core::string& message) {
    core::string fileName, target;
    std::unique_ptr<uint8_t[]> rom;
    uint32_t romLength = 0;
    {
        core::file_reader file;
        if (!file.open(romPath.data())) {
            message.assign(romReadMessage);
            return false;
        }
        ArchiveFile source(file);
        core::zip_archive zip;
        core::zip_result opened = zip.open(source);
        if (opened != core::zip_result::ok) {
            message.assign(archiveMessage(opened));
            return false;
        }
        uint32_t index = 0;
        switch (findArchiveRom(zip, recorded, &index)) {
        case ArchiveRom::found: break;
        case ArchiveRom::none: message.assign(noRomInArchiveMessage); return false;
        case ArchiveRom::several: message.assign(severalRomsMessage); return false;
        case ArchiveRom::wrong:
            message.assign(wrongArchiveRomMessage)
                .replace(sizePlaceholder, romSizeText(recorded.size_a).data());
            return false;
        }
        // A name that would lead out of the archive's folder, or that Windows reads as
        // something else, is never written.
        const char* name = core::entry_file_name(zip.entry(index).name);
        if (!name) {
            message.assign(unusableNameMessage);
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

    std::unique_ptr<uint8_t[]> output;
    uint32_t outputLength = 0;
    if (!applyImages(patch, patchLength, rom.get(), romLength, &output, &outputLength, recorded.size_a,
                     message)) {
        return false;
    }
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
