#include "job/file_job.h"

#include "core/file.h"
#include "core/file_name.h"
#include "core/zip_archive.h"
#include "job/archive_rom.h"
#include "job/patch_job.h"
#include "job/rom_size.h"

namespace {

const char successMessage[] = "Boing! Patching successful!\nPlease press OK to exit.";
// A copy of the ROM that was trimmed or over-dumped; {size} is the patched ROM's size.
const char trimmedSuccessMessage[] =
    "Boing! Patching successful!\n"
    "Your trimmed ROM is now full size again ({size}).\n"
    "Please press OK to exit.";
const char paddedSuccessMessage[] =
    "Boing! Patching successful!\n"
    "The padding at the end of your ROM was left out.\n"
    "Please press OK to exit.";
const char mirroredSuccessMessage[] =
    "Boing! Patching successful!\n"
    "The extra copy in your ROM was left out.\n"
    "Please press OK to exit.";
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
const char filePlaceholder[] = "{file}";
const char archiveSuccessMessage[] =
    "Boing! Patching successful!\n"
    "The patched ROM was saved beside the .zip file as\n"
    "{file}\n"
    "The .zip file was not changed.\n"
    "Please press OK to exit.";
const char trimmedArchiveSuccessMessage[] =
    "Boing! Patching successful!\n"
    "Your trimmed ROM is now full size again ({size}).\n"
    "The patched ROM was saved beside the .zip file as\n"
    "{file}\n"
    "The .zip file was not changed.\n"
    "Please press OK to exit.";
const char paddedArchiveSuccessMessage[] =
    "Boing! Patching successful!\n"
    "The padding at the end of your ROM was left out.\n"
    "The patched ROM was saved beside the .zip file as\n"
    "{file}\n"
    "The .zip file was not changed.\n"
    "Please press OK to exit.";
const char mirroredArchiveSuccessMessage[] =
    "Boing! Patching successful!\n"
    "The extra copy in your ROM was left out.\n"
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

// Puts why the job was refused into message, in the patcher's words. Returns false.
bool refusal(const PatchJob& job, core::string& message) {
    switch (job.outcome()) {
    case JobOutcome::translated:
    case JobOutcome::original: break;  // not a refusal
    case JobOutcome::wrongRom:
    case JobOutcome::wrongArchiveRom:
        message.assign(job.outcome() == JobOutcome::wrongRom ? wrongRomMessage : wrongArchiveRomMessage)
            .replace(sizePlaceholder, romSizeText(job.recorded().size_a).data());
        break;
    case JobOutcome::damagedPatch: message.assign(corruptedMessage); break;
    case JobOutcome::noRom: message.assign(noRomInArchiveMessage); break;
    case JobOutcome::severalRoms: message.assign(severalRomsMessage); break;
    case JobOutcome::damagedArchive: message.assign(damagedArchiveMessage); break;
    case JobOutcome::unsupportedArchive: message.assign(unsupportedArchiveMessage); break;
    case JobOutcome::unreadable: message.assign(romReadMessage); break;
    case JobOutcome::outOfMemory: message.assign(memoryMessage); break;
    case JobOutcome::unusableEntryName: message.assign(unusableNameMessage); break;
    }
    return false;
}

// Ends the job for a reason of this front end's own and says why. Returns false.
bool refused(PatchJob& job, JobOutcome why, core::string& message) {
    job.refuse(why);
    return refusal(job, message);
}

// The length of the folder part of a path, its last separator included; 0 when it
// has none.
uint32_t folderLength(const char* path) {
    return static_cast<uint32_t>(core::file_name_part(path) - path);
}

// What the job tells the player when the ROM was patched: what was done with a copy
// that was trimmed or over-dumped, and for an archive where the new file is.
void success(const PatchJob& job, bool archive, const char* fileName, core::string& message) {
    RomFit fit = job.fit();
    if (archive) {
        message.assign(fit == RomFit::trimmed    ? trimmedArchiveSuccessMessage
                       : fit == RomFit::padded   ? paddedArchiveSuccessMessage
                       : fit == RomFit::mirrored ? mirroredArchiveSuccessMessage
                                                 : archiveSuccessMessage);
        message.replace(filePlaceholder, fileName);
    } else {
        message.assign(fit == RomFit::trimmed    ? trimmedSuccessMessage
                       : fit == RomFit::padded   ? paddedSuccessMessage
                       : fit == RomFit::mirrored ? mirroredSuccessMessage
                                                 : successMessage);
    }
    message.replace(sizePlaceholder, romSizeText(job.outputLength()).data());
}

// Reads the ROM file into the job, as far as the job wants it. False with the job's
// refusal.
bool readRom(PatchJob& job, const char* romPath) {
    core::file_reader file;
    if (!file.open(romPath)) return job.refuse(JobOutcome::unreadable);
    if (!job.beginRom(file.size())) return false;
    uint64_t at = 0;
    uint32_t room = 0;
    for (uint8_t* place; (place = job.romRoom(&room)) != nullptr; at += room) {
        if (!file.read(at, place, room)) return job.refuse(JobOutcome::unreadable);
        job.romFilled(room);
    }
    // Without the whole file the job has refused it on the way, and says why.
    return job.romBytes() != nullptr;
}

// Whether the ROM file may be changed, asked without changing it: a ROM that does not
// open for writing is never replaced.
bool romWritable(const char* romPath) {
    core::file rom;
    return rom.open(romPath, core::file_mode::read_write) && rom.close();
}

// Only the archive's central directory is read before its ROM entry is known by the
// sizes and checksums the patch records; then only that entry's data. When no entry is
// an image as it is, the records tell which entry is a copy, and only that one is unpacked.
// The job holds the patch and the ROM, then the ROM and the output.
bool patchArchive(PatchJob& job, const char* archivePath, core::string& message, core::string* written) {
    core::string fileName, target;
    {
        core::file_reader file;
        if (!file.open(archivePath)) return refused(job, JobOutcome::unreadable, message);
        core::zip_file source(file);
        core::zip_archive zip;
        core::zip_result opened = zip.open(source);
        if (opened != core::zip_result::ok) return refused(job, archiveOutcome(opened), message);
        uint32_t index = 0;
        if (!job.chooseArchiveRom(zip, &index)) return refusal(job, message);
        // A name that would lead out of the archive's folder, or that Windows reads as
        // something else, is never written.
        const char* name = core::entry_file_name(zip.entry(index).name);
        if (!name) return refused(job, JobOutcome::unusableEntryName, message);
        fileName = name;
        target.assign(archivePath);
        target[folderLength(target.data())] = 0;
        target.append(fileName);
        // What an earlier job on this archive, killed while it wrote, left beside it goes.
        core::remove_leftover_temporaries(target.data());
        if (core::path_taken(target.data())) {
            message.assign(fileExistsMessage).replace(filePlaceholder, fileName.data());
            return false;
        }
        if (!job.takeArchiveRom(zip, index)) return refusal(job, message);
    }
    if (!job.apply()) return refusal(job, message);
    job.releaseRom();

    // Made only under a name nothing has, also if something took it since the test above.
    switch (core::write_new_file(target.data(), job.output(), job.outputLength())) {
    case core::create_result::created:
        *written = target;
        success(job, true, fileName.data(), message);
        return true;
    case core::create_result::name_taken:
        message.assign(fileExistsMessage).replace(filePlaceholder, fileName.data());
        return false;
    default: message.assign(romWriteMessage); return false;
    }
}

}  // namespace

bool patchFiles(const char* patchPath, const char* romPath, const char* backupPath, core::string& message,
                core::string* written) {
    *written = "";
    PatchJob job;
    uint32_t patchLength = 0;
    uint8_t* patch = core::read_whole_file(patchPath, &patchLength);
    if (!patch) {
        message.assign(patchReadMessage);
        return false;
    }
    if (!job.takePatch(patch, patchLength)) return refusal(job, message);
    if (isArchiveName(romPath)) return patchArchive(job, romPath, message, written);
    // What an earlier job on this ROM, killed while it wrote, left beside it goes first.
    core::remove_leftover_temporaries(romPath);
    if (backupPath[0]) core::remove_leftover_temporaries(backupPath);

    // Nothing is written before the job is known to succeed: a refused job leaves the ROM
    // and an older backup (perhaps the only clean copy) exactly as they were.
    if (!readRom(job, romPath) || !job.apply()) return refusal(job, message);
    if (!romWritable(romPath)) {
        message.assign(romWriteMessage);
        return false;
    }
    // Each file is replaced in one step once its new content is safely on the disk; until
    // then it stays as it was. The backup is the ROM as it was before this run.
    if (backupPath[0] && !core::rewrite_file(backupPath, job.romBytes(), job.romBytesLength())) {
        message.assign(backupMessage);
        return false;
    }
    job.releaseRom();
    if (!core::rewrite_file(romPath, job.output(), job.outputLength())) {
        message.assign(romWriteMessage);
        return false;
    }
    *written = romPath;
    success(job, false, nullptr, message);
    return true;
}
