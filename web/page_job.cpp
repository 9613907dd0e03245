#include "web/page_job.h"

#include "core/file.h"
#include "core/file_name.h"
#include "core/memory.h"
#include "core/zip_archive.h"
#include "job/archive_rom.h"
#include "job/rom_size.h"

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
// The line a success gains for a copy of the ROM that was trimmed or over-dumped; {size}
// is the download's size.
const char trimmedNote[] = "Your ROM was a trimmed copy: the download has its full size again ({size}).";
const char paddedNote[] = "Your ROM had padding after the game, which the download leaves out.";
const char mirroredNote[] = "Your ROM held the game more than once; the download holds it once.";

}  // namespace

PageJob::PageJob()
    : patch(nullptr),
      patchLength(0),
      archive(nullptr),
      archiveLength(0),
      archiveReceived(0),
      chosenArchive(false) {}

PageJob::~PageJob() {
    delete[] patch;
    releaseArchive();
}

uint8_t* PageJob::patchBlock(uint32_t length) {
    delete[] patch;
    patchLength = 0;
    job.takePatch(nullptr, 0);
    patch = core::allocate_zeroed(length);
    if (patch) {
        patchLength = length;
    } else {
        job.refuse(JobOutcome::outOfMemory);
        finish();
    }
    return patch;
}

bool PageJob::describePatch() {
    bool whole = job.takePatch(patch, patchLength);
    patch = nullptr;
    patchLength = 0;
    if (!whole) finish();
    return whole;
}

bool PageJob::begin(const char* fileName, uint64_t length) {
    releaseArchive();
    job.releaseOutput();
    chosenName = fileName;
    chosenArchive = isArchiveName(fileName);
    if (!chosenArchive) {
        if (job.beginRom(length)) return true;
        finish();
        return false;
    }
    if (!job.patchWhole()) {
        job.refuse(JobOutcome::damagedPatch);
        finish();
        return false;
    }
    if (length > core::largest_file_size) {
        job.refuse(JobOutcome::unsupportedArchive);
        finish();
        return false;
    }
    // The module's memory only grows, and an archive's block is released before the
    // output is made: made as large as the larger image, it leaves a gap the output fits
    // in, so that the memory holds two images at most, never three.
    uint32_t block = static_cast<uint32_t>(length);
    uint32_t larger = summary().size_a > summary().size_b ? summary().size_a : summary().size_b;
    if (larger <= core::largest_file_size && larger > block) block = larger;
    archive = core::allocate_zeroed(block ? block : 1);
    if (!archive) {
        job.refuse(JobOutcome::outOfMemory);
        finish();
        return false;
    }
    archiveLength = static_cast<uint32_t>(length);
    archiveReceived = 0;
    return true;
}

uint8_t* PageJob::room(uint32_t* length) {
    if (!chosenArchive) return job.romRoom(length);
    if (!archive || archiveReceived == archiveLength) return nullptr;
    *length = archiveLength - archiveReceived;
    return archive + archiveReceived;
}

void PageJob::filled(uint32_t length) {
    if (!chosenArchive) {
        job.romFilled(length);
    } else if (archive) {
        archiveReceived +=
            length <= archiveLength - archiveReceived ? length : archiveLength - archiveReceived;
    }
}

JobOutcome PageJob::run() {
    if (chosenArchive) return runArchive();
    name = chosenName;
    job.apply();
    job.releaseRom();
    return finish();
}

JobOutcome PageJob::unreadable() {
    releaseArchive();
    job.refuse(JobOutcome::unreadable);
    return finish();
}

// The archive's central directory tells which entry is the ROM before anything is
// unpacked (when no entry is an image as it is, the ROM entries are unpacked one at a
// time to find the one copy); the ROM comes out whole, and the archive's bytes go before
// the patch is applied: the job holds the archive and the ROM, then the ROM and the output.
JobOutcome PageJob::runArchive() {
    // Without a block, begin has already decided; a file that gave fewer bytes than it
    // said could not be read.
    if (!archive) return outcome();
    if (archiveReceived != archiveLength) return unreadable();
    {
        core::zip_memory source(archive, archiveLength);
        core::zip_archive zip;
        core::zip_result opened = zip.open(source);
        uint32_t index = 0;
        if (opened != core::zip_result::ok) {
            job.refuse(archiveOutcome(opened));
        } else if (job.chooseArchiveRom(zip, &index)) {
            // The browser saves the download in its own folder, under a name it makes safe.
            name = core::file_name_part(zip.entry(index).name);
            job.takeArchiveRom(zip, index);
        }
    }
    bool taken = job.romBytes() != nullptr;
    releaseArchive();
    if (taken) {
        job.apply();
        job.releaseRom();
    }
    return finish();
}

JobOutcome PageJob::finish() {
    if (!jobHasOutput(outcome())) name = "";
    core::string note;
    switch (outcome()) {
    case JobOutcome::translated: text.assign(translatedMessage).replace(filePlaceholder, name.data()); break;
    case JobOutcome::original: text.assign(originalMessage).replace(filePlaceholder, name.data()); break;
    case JobOutcome::wrongRom:
        text.assign(wrongRomMessage).replace(sizePlaceholder, romSizeText(summary().size_a).data());
        break;
    case JobOutcome::wrongArchiveRom:
        text.assign(wrongArchiveRomMessage).replace(sizePlaceholder, romSizeText(summary().size_a).data());
        break;
    case JobOutcome::damagedPatch: text.assign(corruptedMessage); break;
    case JobOutcome::noRom: text.assign(noRomInArchiveMessage); break;
    case JobOutcome::severalRoms: text.assign(severalRomsMessage); break;
    case JobOutcome::damagedArchive: text.assign(damagedArchiveMessage); break;
    // The browser saves under a name it makes safe itself: no entry name is unusable here.
    case JobOutcome::unusableEntryName:
    case JobOutcome::unsupportedArchive: text.assign(unsupportedArchiveMessage); break;
    case JobOutcome::unreadable: text.assign(unreadableMessage); break;
    case JobOutcome::outOfMemory: text.assign(memoryMessage); break;
    }
    // What was done with a copy of the ROM comes right after the first line.
    RomFit fit = job.fit();
    int32_t lineEnd = core::position_of(text.data(), "\n");
    if (jobHasOutput(outcome()) && fit != RomFit::exact && lineEnd >= 0) {
        note.assign(fit == RomFit::trimmed ? trimmedNote : fit == RomFit::padded ? paddedNote : mirroredNote);
        note.replace(sizePlaceholder, romSizeText(job.outputLength()).data());
        core::string told = core::substring(text.data(), 0, static_cast<uint32_t>(lineEnd + 1));
        told.append(note).append("\n").append(text.data() + lineEnd + 1);
        text = told;
    }
    return outcome();
}

void PageJob::releaseArchive() {
    delete[] archive;
    archive = nullptr;
    archiveLength = 0;
    archiveReceived = 0;
}
