#include "web/page_job.h"

#include "app/archive_rom.h"
#include "app/rom_size.h"
#include "core/file.h"
#include "core/file_name.h"
#include "core/memory.h"
#include "core/zip_archive.h"
#include "patch/crc32.h"

namespace {

// The patcher's messages, told as the browser has it: the chosen file is only read,
// nothing is overwritten and no backup is needed. One sentence a line, so that a narrow
// screen wraps them where it needs to. {file} is the download's name, {size} the size
// of the ROM the patch was made for.
const char filePlaceholder[] = "{file}";
const char sizePlaceholder[] = "{size}";
const char translatedMessage[] =
    "Boing! Patching successful!\n"
    "Save the translated ROM with the button below:\n"
    "{file}\n"
    "The file you chose was not changed.";
const char originalMessage[] =
    "Boing! Patching successful!\n"
    "This ROM was already translated, so the patch turned it back into the original Japanese ROM.\n"
    "The download below is that original ROM, not the translation:\n"
    "{file}\n"
    "The file you chose was not changed.";
const char wrongRomMessage[] =
    "Error: this is not the original ZARVONA ROM file.\n"
    "Please make sure you have the original, unmodified Japanese ZARVONA ROM, and choose it again.\n"
    "The ZARVONA ROM is {size} in size.";
const char wrongArchiveRomMessage[] =
    "Error: no file in this .zip file is the original ZARVONA ROM that this patch needs.\n"
    "Please make sure you have the original, unmodified Japanese ZARVONA ROM, and choose it again.\n"
    "The ZARVONA ROM is {size} in size.";
const char corruptedMessage[] =
    "Error: UPS patch is corrupted.\n"
    "Please download zarvona-patcher.html again.";
const char unreadableMessage[] =
    "Unable to read the ROM file.\n"
    "Please choose it again.";
const char memoryMessage[] =
    "Not enough memory to patch the ROM.\n"
    "Please close other tabs or apps and try again.";
const char noRomInArchiveMessage[] =
    "Error: this .zip file holds no Game Boy Advance ROM (no file ending in .gba).\n"
    "Please choose the .zip file that holds the Japanese ZARVONA ROM, or the ROM itself.";
const char severalRomsMessage[] =
    "Error: this .zip file holds more than one Game Boy Advance ROM (files ending in .gba).\n"
    "Please unpack the Japanese ZARVONA ROM from it and choose that file.";
const char damagedArchiveMessage[] =
    "Error: this .zip file is damaged.\n"
    "Please download it again, or unpack the ROM with another program and choose that file.";
const char unsupportedArchiveMessage[] =
    "Error: this page cannot unpack the ROM from this .zip file (it may be encrypted, split into parts, or "
    "made in an unusual way).\n"
    "Please unpack the ROM with another program and choose that file.";

const char archiveSuffix[] = ".zip";

PageOutcome archiveOutcome(core::zip_result result) {
    if (result == core::zip_result::out_of_memory) return PageOutcome::outOfMemory;
    if (result == core::zip_result::unreadable) return PageOutcome::unreadable;
    return core::zip_unsupported(result) ? PageOutcome::unsupportedArchive : PageOutcome::damagedArchive;
}

}  // namespace

bool pageOutcomeHasOutput(PageOutcome outcome) {
    return outcome == PageOutcome::translated || outcome == PageOutcome::original;
}

PageJob::PageJob()
    : patch(nullptr),
      patchLength(0),
      patchWhole(false),
      input(nullptr),
      inputLength(0),
      inputIsArchive(false),
      out(nullptr),
      outLength(0),
      result(PageOutcome::damagedPatch) {}

PageJob::~PageJob() {
    delete[] patch;
    releaseInput();
    releaseOutput();
}

uint8_t* PageJob::patchBlock(uint32_t length) {
    delete[] patch;
    patchWhole = false;
    patchLength = 0;
    patch = core::allocate_zeroed(length);
    if (patch) {
        patchLength = length;
    } else {
        finish(PageOutcome::outOfMemory);
    }
    return patch;
}

bool PageJob::describePatch() {
    patch::ups engine;
    patchWhole = patch && engine.describe(patch, patchLength, &recorded) == patch::ups_result::success;
    if (!patchWhole) finish(PageOutcome::damagedPatch);
    return patchWhole;
}

uint8_t* PageJob::begin(const char* fileName, uint64_t length) {
    releaseInput();
    releaseOutput();
    chosenName = fileName;
    inputIsArchive = core::ends_with_nocase(fileName, archiveSuffix);
    if (!patchWhole) {
        finish(PageOutcome::damagedPatch);
        return nullptr;
    }
    // A ROM of neither recorded size is refused as the engine would refuse it, without
    // reading a file that may be far larger than any ROM.
    if (!inputIsArchive && length != recorded.size_a && length != recorded.size_b) {
        finish(PageOutcome::wrongRom);
        return nullptr;
    }
    if (length > core::largest_file_size) {
        finish(inputIsArchive ? PageOutcome::unsupportedArchive : PageOutcome::wrongRom);
        return nullptr;
    }
    // The module's memory only grows, and an archive's block is released before the
    // output is made: made as large as the larger image, it leaves a gap the output fits
    // in, so that the memory holds two images at most, never three.
    uint32_t block = static_cast<uint32_t>(length);
    if (inputIsArchive) {
        uint32_t larger = recorded.size_a > recorded.size_b ? recorded.size_a : recorded.size_b;
        if (larger <= core::largest_file_size && larger > block) block = larger;
    }
    input = core::allocate_zeroed(block);
    if (!input) {
        finish(PageOutcome::outOfMemory);
        return nullptr;
    }
    inputLength = static_cast<uint32_t>(length);
    return input;
}

PageOutcome PageJob::run() {
    // Without a block, begin has already decided.
    if (!input) return result;
    if (inputIsArchive) return runArchive();
    name = chosenName;
    PageOutcome outcome = applyTo(input, inputLength);
    releaseInput();
    return finish(outcome);
}

PageOutcome PageJob::unreadable() {
    releaseInput();
    return finish(PageOutcome::unreadable);
}

// The archive's central directory tells which entry is the ROM before anything is
// unpacked; the ROM comes out whole, and the archive's bytes go before the patch is
// applied: the job holds the archive and the ROM, then the ROM and the output.
PageOutcome PageJob::runArchive() {
    uint8_t* rom = nullptr;
    uint32_t romLength = 0;
    {
        core::zip_memory source(input, inputLength);
        core::zip_archive zip;
        core::zip_result opened = zip.open(source);
        if (opened != core::zip_result::ok) {
            releaseInput();
            return finish(archiveOutcome(opened));
        }
        uint32_t index = 0;
        ArchiveRom found = findArchiveRom(zip, recorded, &index);
        if (found != ArchiveRom::found) {
            releaseInput();
            switch (found) {
            case ArchiveRom::none: return finish(PageOutcome::noRom);
            case ArchiveRom::several: return finish(PageOutcome::severalRoms);
            default: return finish(PageOutcome::wrongArchiveRom);
            }
        }
        // The browser saves the download in its own folder, under a name it makes safe.
        name = core::file_name_part(zip.entry(index).name);
        core::zip_result extracted = zip.extract(index, &rom, &romLength);
        if (extracted != core::zip_result::ok) {
            releaseInput();
            return finish(archiveOutcome(extracted));
        }
    }
    releaseInput();
    PageOutcome outcome = applyTo(rom, romLength);
    delete[] rom;
    return finish(outcome);
}

PageOutcome PageJob::applyTo(const uint8_t* rom, uint32_t romLength) {
    patch::ups engine;
    uint8_t* block = nullptr;
    uint32_t length = 0;
    patch::ups_result applied = engine.apply(patch, patchLength, rom, romLength, &block, &length);
    switch (applied) {
    case patch::ups_result::success: break;
    case patch::ups_result::patch_invalid:
    case patch::ups_result::patch_checksum_mismatch: delete[] block; return PageOutcome::damagedPatch;
    case patch::ups_result::out_of_memory: return PageOutcome::outOfMemory;
    default: delete[] block; return PageOutcome::wrongRom;
    }
    out = block;
    outLength = length;
    // The engine turns the patched image back into the original: the player is told
    // which of the two the download is.
    bool original = recorded.size_a != recorded.size_b
                        ? length == recorded.size_a
                        : recorded.checksum_a != recorded.checksum_b &&
                              patch::crc32(block, length) == recorded.checksum_a;
    return original ? PageOutcome::original : PageOutcome::translated;
}

PageOutcome PageJob::finish(PageOutcome outcome) {
    result = outcome;
    if (!pageOutcomeHasOutput(outcome)) name = "";
    switch (outcome) {
    case PageOutcome::translated: text.assign(translatedMessage).replace(filePlaceholder, name.data()); break;
    case PageOutcome::original: text.assign(originalMessage).replace(filePlaceholder, name.data()); break;
    case PageOutcome::wrongRom:
        text.assign(wrongRomMessage).replace(sizePlaceholder, romSizeText(recorded.size_a).data());
        break;
    case PageOutcome::wrongArchiveRom:
        text.assign(wrongArchiveRomMessage).replace(sizePlaceholder, romSizeText(recorded.size_a).data());
        break;
    case PageOutcome::damagedPatch: text.assign(corruptedMessage); break;
    case PageOutcome::noRom: text.assign(noRomInArchiveMessage); break;
    case PageOutcome::severalRoms: text.assign(severalRomsMessage); break;
    case PageOutcome::damagedArchive: text.assign(damagedArchiveMessage); break;
    case PageOutcome::unsupportedArchive: text.assign(unsupportedArchiveMessage); break;
    case PageOutcome::unreadable: text.assign(unreadableMessage); break;
    case PageOutcome::outOfMemory: text.assign(memoryMessage); break;
    }
    return outcome;
}

void PageJob::releaseInput() {
    delete[] input;
    input = nullptr;
    inputLength = 0;
}

void PageJob::releaseOutput() {
    delete[] out;
    out = nullptr;
    outLength = 0;
}
