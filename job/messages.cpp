#include "job/messages.h"

#include <cstdio>
#include <cstring>

#include "job/rom_size.h"

namespace {

// Each text is a sequence of paragraphs, "\n" between them and nowhere else: every front
// end wraps them to its own width (the window at its field's, the page at the screen's;
// the console prints one a line). The console says the window's words without what only
// a window has (its OK button).
const CatalogueText texts[] = {
    // A job that made its output: the headline, what was done with a copy of the ROM,
    // where the output is, what to do next.
    {"success", Voice::window, "Boing! Patching successful!"},
    {"success.next", Voice::window, "Please press OK to exit."},
    {"success.trimmed", Voice::window, "Your trimmed ROM is now full size again ({output_size})."},
    {"success.padded", Voice::window, "The padding at the end of your ROM was left out."},
    {"success.mirrored", Voice::window, "The extra copy in your ROM was left out."},
    // The ROM was a copy the team knows (another revision, an older translation): its
    // bridge made the original of it first. {copy} is the copy's label.
    {"success.knownCopy", Voice::window,
     "Your ROM was {copy}: it was first turned into the original Japanese ROM, then translated.\n"
     "If a backup copy was made, it holds your ROM as it was."},
    {"success.knownCopy", Voice::console,
     "The ROM was {copy}: it was first turned into the original Japanese ROM, then translated.\n"
     "With --backup, ROM.original holds the ROM as it was."},
    {"success.knownCopy", Voice::page,
     "Your ROM was {copy}: it was first turned into the original Japanese ROM, then translated."},
    {"success.archive", Voice::window,
     "The patched ROM was saved beside the {kind} file as \"{file}\".\n"
     "The {kind} file was not changed."},
    // The ROM was the translated image already: the patch, which works both ways, gave
    // back the Japanese original.
    {"original", Voice::window, "This ROM was already translated."},
    {"original.rom", Voice::window,
     "The patch turned it back into the original Japanese ROM: your ROM file is now the original "
     "Japanese ROM again, not the translation.\n"
     "If a backup copy was made, it holds the translated ROM."},
    {"original.rom", Voice::console,
     "The patch turned it back into the original Japanese ROM: the ROM file is now the original "
     "Japanese ROM again, not the translation.\n"
     "With --backup, ROM.original holds the translated ROM."},
    {"original.archive", Voice::window,
     "The patch turned it back into the original Japanese ROM, which was saved beside the {kind} file "
     "as \"{file}\": that file is the original Japanese ROM, not the translation.\n"
     "The {kind} file was not changed."},
    {"nameTaken", Voice::window,
     "Error: a file named \"{file}\" already exists beside the {kind} file.\n"
     "Nothing was written. Move or rename that file and run this program again."},
    {"noRom", Voice::window,
     "Error: this {kind} file holds no Game Boy Advance ROM (no file ending in .gba).\n"
     "Please choose the {kind} file that holds the Japanese ZARVONA ROM, or the ROM itself."},
    {"severalRoms", Voice::window,
     "Error: this {kind} file holds more than one Game Boy Advance ROM (files ending in .gba).\n"
     "Please unpack the Japanese ZARVONA ROM from it and choose that file."},
    {"wrongArchiveRom", Voice::window,
     "Error: no file in this {kind} file is the original ZARVONA ROM that this patch needs."},
    {"unusableEntryName", Voice::window,
     "Error: the ROM in this {kind} file has a name that cannot be a file name on Windows, so it cannot "
     "be saved beside the {kind} file.\n"
     "Please unpack the ROM with another program and choose that file."},
    {"damagedArchive", Voice::window,
     "Error: this {kind} file is damaged.\n"
     "Please download it again, or unpack the ROM with another program and choose that file."},
    {"unsupportedArchive", Voice::window,
     "Error: this program cannot unpack the ROM from this {kind} file (it may be encrypted, split into "
     "parts, or made in an unusual way).\n"
     "Please unpack the ROM with another program and choose that file."},
    {"encryptedArchive", Voice::window,
     "Error: this {kind} file is protected by a password, so this program cannot unpack the ROM from "
     "it.\n"
     "Please unpack the ROM with 7-Zip, giving it the password, and choose that file."},
    {"splitArchive", Voice::window,
     "Error: this {kind} file is only one part of an archive that was split into several parts.\n"
     "Please join the parts into one {kind} file (7-Zip does it with Combine Files on the first part) "
     "and choose that file."},
    // A file named as one kind of archive that is another: its facts say which, and how
    // to name it.
    {"misnamedArchive", Voice::window,
     "Error: this file is named as a {kind} file, but it is another kind of archive."},
    {"emptyArchive", Voice::window,
     "Error: this {kind} file is empty: it holds no files at all.\n"
     "Please choose the {kind} file that holds the Japanese ZARVONA ROM, or the ROM itself."},
    {"romTooDeep", Voice::window,
     "Error: the ROM lies too deep in this {kind} file for this program to unpack it.\n"
     "Please unpack the ROM with 7-Zip first and choose that file."},
    {"patchMissing", Voice::window, "Error: ZARVONA patch file (zarvona.ups) not found!"},
    {"damagedPatch", Voice::window, "Error: UPS patch is corrupted."},
    {"next.redownload", Voice::window, "Please re-download."},
    {"wrongRom", Voice::window, "Error: this is not the original ZARVONA ROM file."},
    // After a wrong ROM, when the list of the other copies that patch could not be used.
    {"copiesDamaged", Voice::window,
     "The file with the other copies is damaged: download the patcher again."},
    // A job the player stopped, and what a long job is doing meanwhile (the progress bar's
    // name, the console's progress line, the page's words over its bar).
    {"cancelled", Voice::window, "Patching was cancelled. Nothing was changed."},
    {"cancelled", Voice::page,
     "Patching was cancelled. Nothing was saved, and the file you chose was not changed."},
    {"progress.reading", Voice::window, "Reading the ROM..."},
    {"progress.unpacking", Voice::window, "Unpacking the ROM..."},
    {"progress.patching", Voice::window, "Patching..."},
    {"progress.writing", Voice::window, "Saving the patched ROM..."},
    {"progress.writing", Voice::page, "Making the patched ROM..."},
    {"wrongRom.next", Voice::window,
     "Please make sure you have the original, unmodified Japanese ZARVONA ROM, and run this program "
     "again.\n"
     "The ZARVONA ROM is {original_size} in size."},

    // The windows' own words: titles, labels, buttons, the file dialog's filter, and what
    // screen readers call the message's icon. "&" marks the letter that Alt takes the
    // keyboard to with.
    {"ui.title", Voice::window, "ZARVONA Fan Translation Patcher"},
    {"ui.title.patched", Voice::window, "{title} - patched"},
    // Short enough that the whole title fits the caption at every scale.
    {"ui.title.failed", Voice::window, "{title} - failed"},
    {"ui.romLabel", Voice::window, "ZARVONA &ROM:"},
    {"ui.browse", Voice::window, "&Browse ..."},
    {"ui.backup", Voice::window, "Make a bac&kup copy"},
    {"ui.apply", Voice::window, "&Apply patch!"},
    {"ui.romFiles", Voice::window, "Gameboy Advance ROMs"},
    {"ui.allFiles", Voice::window, "All Files"},
    {"ui.ok", Voice::window, "OK"},
    {"ui.another", Voice::window, "&Choose another ROM..."},
    {"ui.cancel", Voice::window, "&Cancel"},
    {"ui.cancel", Voice::page, "Cancel"},
    {"ui.success", Voice::window, "Success"},
    {"ui.failure", Voice::window, "Error"},
    // Joins the last two archive endings where the words list the kinds (wordArchiveEndings).
    {"ui.or", Voice::window, "or"},

    // The page: the chosen file is only read, nothing is overwritten and no backup is
    // needed; {file} is the download's name.
    {"success.download", Voice::page,
     "Save the translated ROM with the button below:\n"
     "{file}\n"
     "The file you chose was not changed."},
    {"success.original", Voice::page,
     "This ROM was already translated, so the patch turned it back into the original Japanese ROM.\n"
     "The download below is that original ROM, not the translation:\n"
     "{file}\n"
     "The file you chose was not changed."},
    {"success.trimmed", Voice::page,
     "Your ROM was a trimmed copy: the download has its full size again ({output_size})."},
    {"success.padded", Voice::page, "Your ROM had padding after the game, which the download leaves out."},
    {"success.mirrored", Voice::page, "Your ROM held the game more than once; the download holds it once."},
    // The size it needs is said once, in bytes, by the lines about the file given.
    {"wrongRom.next", Voice::page,
     "Please make sure you have the original, unmodified Japanese ZARVONA ROM, and choose it again."},
    {"copiesDamaged", Voice::page,
     "The list of the other copies in this page is damaged: download zarvona-patcher.html again."},
    {"wrongArchiveRom", Voice::page,
     "Error: no file in this {kind} file is the original ZARVONA ROM that this patch needs."},
    {"next.redownload", Voice::page, "Please download zarvona-patcher.html again."},
    {"script.damagedPage", Voice::page,
     "Error: this page is damaged.\n"
     "Please download zarvona-patcher.html again."},
    {"script.noEngine", Voice::page,
     "Error: this browser does not run the patcher in this page (WebAssembly is turned off or not "
     "available).\n"
     "Please open this page in another browser, or use zarvona-patcher.exe on Windows."},
    {"script.unexpected", Voice::page,
     "Error: something went wrong in this page ({error}).\n"
     "Please reload the page and try again, or use another browser, or zarvona-patcher.exe on Windows."},
    // The page's own words around the job's, which make_page.py writes into it: its title,
    // heading and introduction, the line that names the ROM it needs (before and after the
    // module has read the patch), the button, the chosen file, the drop hint (the archive
    // kinds' endings fill {kind}, the last two joined by page.hint.or), the job under way,
    // the Save button, what shows without JavaScript and the last line.
    {"page.title", Voice::page, "ZARVONA Fan Translation Patcher"},
    {"page.heading", Voice::page, "Put the English translation into your ZARVONA ROM"},
    {"page.intro", Voice::page,
     "This page patches your copy of the Japanese Game Boy Advance game ZARVONA, here in your browser. It "
     "works offline: your ROM is not sent anywhere, and the file you choose is never changed. You get the "
     "translated ROM as a download."},
    {"page.expected", Voice::page, "It needs the original Japanese ROM."},
    {"page.expectedRom", Voice::page,
     "It needs the original Japanese ROM: {file}, {bytes} bytes, CRC-32 {crc}. Yours may be named "
     "differently."},
    {"page.choose", Voice::page, "Choose your ROM\u2026"},
    {"page.chosen", Voice::page, "Your file: {file}"},
    {"page.hint", Voice::page, "or drop your .gba file, or the {kind} file that holds it, here"},
    {"page.hint.or", Voice::page, "or"},
    {"page.patching", Voice::page, "Patching {file}\u2026"},
    {"page.save", Voice::page, "Save {file}"},
    {"page.noScript", Voice::page,
     "This page needs JavaScript to patch your ROM. Please allow it for this page."},
    {"page.footer", Voice::page, "ZARVONA Fan Translation Patcher, version {version}"},
    {"unreadableRom.next", Voice::page, "Please choose it again."},
    {"outOfMemory.next", Voice::page, "Please close other tabs or apps and try again."},
    {"unsupportedArchive", Voice::page,
     "Error: this page cannot unpack the ROM from this {kind} file (it may be encrypted, split into parts, "
     "or made in an unusual way).\n"
     "Please unpack the ROM with another program and choose that file."},
    {"encryptedArchive", Voice::page,
     "Error: this {kind} file is protected by a password, so this page cannot unpack the ROM from it.\n"
     "Please unpack the ROM with 7-Zip, giving it the password, and choose that file."},
    {"splitArchive", Voice::page,
     "Error: this {kind} file is only one part of an archive that was split into several parts.\n"
     "Please join the parts into one {kind} file (7-Zip does it with Combine Files on the first part) and "
     "choose that file."},
    {"romTooDeep", Voice::page,
     "Error: the ROM lies too deep in this {kind} file for this page to unpack it.\n"
     "Please unpack the ROM with 7-Zip first and choose that file."},
    {"noRom", Voice::page,
     "Error: this {kind} file holds no Game Boy Advance ROM (no file ending in .gba).\n"
     "Please choose the {kind} file that holds the Japanese ZARVONA ROM, or the ROM itself."},
    {"severalRoms", Voice::page,
     "Error: this {kind} file holds more than one Game Boy Advance ROM (files ending in .gba).\n"
     "Please unpack the Japanese ZARVONA ROM from it and choose that file."},
    {"damagedArchive", Voice::page,
     "Error: this {kind} file is damaged.\n"
     "Please download it again, or unpack the ROM with another program and choose that file."},

    // What the refused file is, after a refusal that another file could mend; {it} is
    // "Your file" or, for a wrong ROM in an archive, the ROM file in it. The window's
    // paragraphs come after its message.
    {"file.it", Voice::window, "Your file"},
    {"file.itEntry", Voice::window, "The ROM in it"},
    {"file.gba", Voice::window,
     "{it} is the GBA game {title} ({game_code}), for {region}, revision {revision}."},
    {"file.gba.checkFails", Voice::window, "Its header's checksum is wrong: a damaged copy."},
    {"file.rom", Voice::window, "{it} is a ROM for the {system}, not a Game Boy Advance ROM."},
    {"file.romTitled", Voice::window, "{it} is the {system} game {title}, not a Game Boy Advance ROM."},
    {"file.patch", Voice::window, "{it} is a patch ({format}), not a ROM."},
    {"file.archive", Voice::window, "{it} is a {format} archive: the ROM must be unpacked from it first."},
    {"file.archiveNamed", Voice::window,
     "{it} is a {format} archive with a ROM's name: rename it to end in {format} and choose it again."},
    {"file.archiveMisnamed", Voice::window,
     "{it} is a {format} archive named as a {kind} file: rename it to end in {format} and choose it again."},
    {"file.webPage", Voice::window, "{it} is a web page, not a ROM: the download went wrong."},
    {"file.picture", Voice::window, "{it} is a picture ({format}), not a ROM."},
    {"file.pdf", Voice::window, "{it} is a PDF document, not a ROM."},
    {"file.windowsProgram", Voice::window, "{it} is a Windows program, not a ROM."},
    {"file.linuxProgram", Voice::window, "{it} is a Linux program, not a ROM."},
    {"file.text", Voice::window, "{it} is text, not a ROM."},
    {"file.save", Voice::window,
     "{it} has a save file's size and no ROM header: it may be a save, not the ROM."},
    {"file.blank", Voice::window, "{it} holds nothing but {fill} bytes: a blank or failed dump."},
    {"file.blankStart", Voice::window, "{it} begins with nothing but {fill} bytes."},
    {"file.empty", Voice::window, "{it} is empty."},
    // How a GBA ROM stands to the one the patch is for, where the release named it.
    {"file.gba.otherGame", Voice::window,
     "That is another game: this patch needs {expected_title} ({expected_game_code})."},
    {"file.gba.otherRegion", Voice::window,
     "That is this game for another region: this patch needs the one for {expected_region} "
     "({expected_game_code})."},
    {"file.gba.otherRevision", Voice::window,
     "That is this game in another revision: this patch needs revision {expected_revision}."},
    {"file.gba.otherSize", Voice::window,
     "That is this game, but not of the original's size: a copy cut or padded by a tool."},
    {"file.gba.otherBytes", Voice::window,
     "That is the right game, region, revision and size, but other bytes: a modified copy or a bad dump."},
    {"file.yours", Voice::window, "{it}: {bytes} bytes, CRC-32 {crc}."},
    {"file.yoursUnread", Voice::window, "{it}: {bytes} bytes (CRC-32 not computed)."},
    {"file.needed", Voice::window, "Needed: {bytes} bytes, CRC-32 {crc}."},
    // The page knows the expected ROM's header, which the release read from the original.
    {"file.gba", Voice::page,
     "{it} is the Game Boy Advance game {title} ({game_code}), for {region}, revision {revision}."},
    {"file.gba.otherGame", Voice::page,
     "That is another game: this patch needs {expected_title} ({expected_game_code})."},
    {"file.gba.otherRegion", Voice::page,
     "That is this game for another region: this patch needs the one for {expected_region} "
     "({expected_game_code})."},
    {"file.gba.otherRevision", Voice::page,
     "That is this game in another revision: this patch needs revision {expected_revision}."},
    {"file.gba.otherSize", Voice::page,
     "That is this game, but not of the original's size: a copy cut or padded by a tool."},
    {"file.gba.otherBytes", Voice::page,
     "That is this game with the right header and size, but other bytes: a modified copy (an intro added, "
     "a tool's changes) or a bad dump."},
    {"file.rom", Voice::page, "{it} is a ROM for the {system}, not a Game Boy Advance ROM."},
    {"file.romTitled", Voice::page, "{it} is the {system} game {title}, not a Game Boy Advance ROM."},
    {"file.archive", Voice::page, "{it} is a {format} archive: the ROM must be unpacked from it first."},
    {"file.archiveNamed", Voice::page,
     "{it} is a {format} archive with a ROM's name: rename it to end in {format} and choose it again."},
    {"file.webPage", Voice::page,
     "{it} is a web page, not a ROM: the download went wrong (a phone or a site saved a page in its place)."},
    {"file.save", Voice::page,
     "{it} has a save file's size and no ROM header: it may be a save, not the ROM."},
    {"file.blank", Voice::page, "{it} holds nothing but {fill} bytes: a blank or failed dump."},
    {"file.yours", Voice::page, "{it}: {bytes} bytes, CRC-32 {crc}."},
    {"file.yoursUnread", Voice::page, "{it}: {bytes} bytes (its CRC-32 was not computed)."},
    {"file.needed", Voice::page, "The ROM this patch needs: {bytes} bytes, CRC-32 {crc}."},
    {"expected", Voice::page, "Its header names {title} ({game_code}), for {region}, revision {revision}."},

    // Files that could not be read or written.
    {"unwritableBackup", Voice::window, "Unable to write backup file.\nPatching aborted."},
    {"unwritableRom", Voice::window, "Unable to write to ROM file."},
    // Which file could not be written, why, and what that left as it was.
    {"unwritable.backup", Voice::window, "The backup copy {file}.original could not be saved."},
    {"unwritable.rom", Voice::window, "The patched ROM could not be saved over {file}."},
    {"unwritable.archive", Voice::window,
     "The patched ROM could not be saved as {file} beside the {kind} file."},
    {"unwritable.noSpace", Voice::window, "The disk is full."},
    {"unwritable.noPermission", Voice::window, "You may not save files in that folder."},
    {"unwritable.readOnly", Voice::window, "The file or the disk is read-only."},
    {"unwritable.unchanged", Voice::window, "Your ROM was not changed."},
    {"unwritable.unchangedArchive", Voice::window, "Nothing was saved, and the {kind} file was not changed."},
    {"unreadablePatch", Voice::window, "Unable to read the patch file."},
    {"unreadableRom", Voice::window, "Unable to read the ROM file."},
    {"outOfMemory", Voice::window, "Not enough memory to patch the ROM."},

    // zarvona-ups's own, for the team and for scripts.
    {"console.patchNotFound", Voice::console, "Patch file not found: {file}"},
    {"console.notPatchable", Voice::console, "Not a ROM file that can be patched: {file}"},
    {"console.unreadable", Voice::console, "Unable to read: {file}"},
    {"console.unwritable", Voice::console, "Unable to write: {file}"},
    {"console.notUps", Voice::console,
     "Not a UPS patch (shorter than 18 bytes, no \"UPS1\" signature, or sizes that run into its checksums): "
     "{file}"},
    {"console.createMemory", Voice::console, "Not enough memory to make the patch."},
    {"console.applyMemory", Voice::console, "Not enough memory to apply the patch."},
    {"console.patchWritten", Voice::console, "Patch written: {file} ({bytes} bytes)."},
    // What info tells of a patch and a ROM; {crc} and the others are CRC-32s in hex.
    {"console.info.patch", Voice::console, "Patch:         {file} ({bytes} bytes, {hunks} hunks)"},
    {"console.info.patchOneHunk", Voice::console, "Patch:         {file} ({bytes} bytes, 1 hunk)"},
    {"console.info.patchCrc", Voice::console, "Patch CRC-32:  {crc}, which matches its bytes"},
    {"console.info.patchCrcWrong", Voice::console, "Patch CRC-32:  {crc}, but its bytes give {computed}"},
    {"console.info.original", Voice::console, "Original (A):  {bytes} bytes, CRC-32 {crc}"},
    {"console.info.patched", Voice::console, "Patched (B):   {bytes} bytes, CRC-32 {crc}"},
    {"console.info.overrun", Voice::console, "The last hunk runs into the checksums at the end."},
    {"console.info.damaged", Voice::console, "The patch is damaged."},
    {"console.info.rom", Voice::console, "ROM:           {file} ({bytes} bytes, CRC-32 {crc})"},
    {"console.info.isOriginal", Voice::console,
     "The ROM is the original image: the patch turns it into the patched image."},
    {"console.info.isPatched", Voice::console,
     "The ROM is the patched image: the patch turns it back into the original image."},
    {"console.info.neitherCrc", Voice::console,
     "The ROM is neither image: it has the size of both, but its CRC-32 {crc} is neither {crc_a} nor "
     "{crc_b}."},
    {"console.info.neitherOriginalCrc", Voice::console,
     "The ROM is neither image: it has the original's size, but its CRC-32 is {crc}, not {crc_a}."},
    {"console.info.neitherPatchedCrc", Voice::console,
     "The ROM is neither image: it has the patched image's size, but its CRC-32 is {crc}, not {crc_b}."},
    {"console.info.neitherSize", Voice::console,
     "The ROM is neither image: its size, {bytes} bytes, is neither the original's ({bytes_a} bytes) nor the "
     "patched image's ({bytes_b} bytes)."},
    {"console.info.copyOfOriginal", Voice::console,
     "The ROM is {copy} of the original image: the patch turns it into the whole patched image."},
    {"console.info.copyOfPatched", Voice::console,
     "The ROM is {copy} of the patched image: the patch turns it into the whole original image."},
    {"console.info.trimmed", Voice::console, "a trimmed copy (its padding cut from the end)"},
    {"console.info.padded", Voice::console, "an over-dumped copy (padding after it)"},
    {"console.info.mirrored", Voice::console, "an over-dumped copy (the image repeated)"},
    {"console.info.copy", Voice::console, "Known copy:    {copy}: {bytes} bytes, CRC-32 {crc}"},
    {"console.info.copiesDamaged", Voice::console,
     "The known copies file {file} is damaged: no copy in it is used."},
    {"console.info.isKnownCopy", Voice::console,
     "The ROM is the known copy {copy}: its bridge turns it into the original image, which the patch "
     "turns into the patched image."},
    // What copies says while it writes the known copies file.
    {"console.copies.written", Voice::console, "Known copies written: {file} ({bytes} bytes)."},
    {"console.copies.tooMany", Voice::console, "At most 16 known copies can be listed."},
    {"console.copies.notGba", Voice::console, "Not a Game Boy Advance ROM (it has no GBA header): {file}"},
    {"console.copies.label", Voice::console,
     "Not LABEL=BRIDGE with a label of 1 to 64 characters, none of them a control character: {file}"},
    {"console.copies.notBridge", Voice::console, "Not a whole UPS patch that makes the original: {file}"},
    {"console.copies.tooLarge", Voice::console, "The known copies do not fit in one file of 64 MiB: {file}"},
    {"console.info.faultyForOriginal", Voice::console,
     "But applied to it, the patch does not make the patched image it records: the patch is faulty."},
    {"console.info.faultyForPatched", Voice::console,
     "But applied to it, the patch does not make the original image it records: the patch is faulty."},
};

const char* ownText(const char* key, Voice voice) {
    for (const CatalogueText& entry : texts) {
        if (entry.voice == voice && strcmp(entry.key, key) == 0) return entry.text;
    }
    return nullptr;
}

// Adds the key's text in voice as the message's next paragraphs, when the voice has one.
void addLines(core::string& message, const char* key, Voice voice, std::initializer_list<Fill> fills) {
    core::string lines = say(key, voice, fills);
    if (lines.length() == 0) return;
    if (message.length() > 0) message.append("\n");
    message.append(lines);
}

// What was done with a copy of the ROM: a line of a success only.
const char* fitKey(RomFit fit) {
    switch (fit) {
    case RomFit::exact: break;
    case RomFit::trimmed: return "success.trimmed";
    case RomFit::padded: return "success.padded";
    case RomFit::mirrored: return "success.mirrored";
    }
    return nullptr;
}

// The key of what a refusal says to do next: its own, or one it shares.
core::string nextKey(const char* refusal) {
    if (strcmp(refusal, "wrongArchiveRom") == 0) return "wrongRom.next";
    if (strcmp(refusal, "damagedPatch") == 0 || strcmp(refusal, "patchMissing") == 0)
        return "next.redownload";
    return core::string(refusal).append(".next");
}

// True when the archive the player named is of another kind that the job reads: only its
// name is wrong, and an opening that failed says nothing about its bytes.
bool misnamedArchive(const JobReport& report) {
    if (!report.archive || !report.fileKnown || report.file.kind != FileKind::archive) return false;
    return report.file.archiveKind && report.file.archiveKind != report.archive;
}

// The key of a refusal's first lines.
const char* refusalKey(const JobReport& report, Voice voice) {
    switch (report.outcome) {
    case JobOutcome::translated:
    case JobOutcome::original: break;  // not a refusal
    case JobOutcome::wrongRom: return "wrongRom";
    case JobOutcome::wrongArchiveRom: return "wrongArchiveRom";
    case JobOutcome::damagedPatch: return "damagedPatch";
    case JobOutcome::noRom: return "noRom";
    case JobOutcome::emptyArchive: return "emptyArchive";
    case JobOutcome::severalRoms: return "severalRoms";
    case JobOutcome::damagedArchive: return misnamedArchive(report) ? "misnamedArchive" : "damagedArchive";
    // The browser saves under a name it makes safe itself: no entry name is unusable there.
    case JobOutcome::unusableEntryName:
        return voice == Voice::page ? "unsupportedArchive" : "unusableEntryName";
    case JobOutcome::unsupportedArchive:
        return misnamedArchive(report) ? "misnamedArchive" : "unsupportedArchive";
    case JobOutcome::encryptedArchive: return "encryptedArchive";
    case JobOutcome::splitArchive: return "splitArchive";
    case JobOutcome::romTooDeep: return "romTooDeep";
    case JobOutcome::cancelled: return "cancelled";
    case JobOutcome::unreadable:
        return report.failedStep == JobStep::readPatch ? "unreadablePatch" : "unreadableRom";
    case JobOutcome::outOfMemory: return "outOfMemory";
    case JobOutcome::nameTaken: return "nameTaken";
    case JobOutcome::unwritable:
        return report.failedStep == JobStep::writeBackup ? "unwritableBackup" : "unwritableRom";
    }
    return "success";
}

// The key of why a file could not be written; null when the system did not say.
const char* writeFailureKey(core::write_failure why) {
    switch (why) {
    case core::write_failure::no_space: return "unwritable.noSpace";
    case core::write_failure::no_permission: return "unwritable.noPermission";
    case core::write_failure::read_only: return "unwritable.readOnly";
    case core::write_failure::none:
    case core::write_failure::other: break;
    }
    return nullptr;
}

// The names that a file's facts are said with: consoles, formats and markets, as their
// makers and players write them in any language.
const char* systemName(const FileFacts& facts) {
    switch (facts.kind) {
    case FileKind::dsRom: return facts.rom.dsUnit == DsUnit::ds ? "Nintendo DS" : "Nintendo DSi";
    case FileKind::gbRom: return facts.rom.gbColour == GbColour::none ? "Game Boy" : "Game Boy Color";
    case FileKind::nesRom: return "NES";
    case FileKind::snesRom: return "Super Nintendo";
    case FileKind::n64Rom: return "Nintendo 64";
    default: return "";
    }
}

const char* patchFormatName(PatchFormat format) {
    static const char* const names[] = {"UPS", "IPS", "BPS", "xdelta"};
    uint32_t at = static_cast<uint32_t>(format);
    return at < sizeof names / sizeof names[0] ? names[at] : "";
}

// The ending of an archive's files: a kind this program reads as their list names it, the
// others as their archivers do.
const char* archiveEnding(const FileFacts& facts) {
    if (facts.archiveKind) return facts.archiveKind->ending;
    switch (facts.archive) {
    case ArchiveFormat::rar4:
    case ArchiveFormat::rar5: return ".rar";
    case ArchiveFormat::tar: return ".tar";
    case ArchiveFormat::bzip2: return ".bz2";
    case ArchiveFormat::xz: return ".xz";
    case ArchiveFormat::zstd: return ".zst";
    case ArchiveFormat::zip:
    case ArchiveFormat::sevenZip:
    case ArchiveFormat::gzip: break;
    }
    return "";
}

// The format a patch, an archive or a picture is in.
const char* formatName(const FileFacts& facts) {
    switch (facts.kind) {
    case FileKind::patch: return patchFormatName(facts.patch);
    case FileKind::archive: return archiveEnding(facts);
    case FileKind::png: return "PNG";
    case FileKind::jpeg: return "JPEG";
    default: return "";
    }
}

// The key of the line that says what kind of file it is; null when there is nothing to
// say beyond its size (an unknown kind, or the very archive the player named).
const char* kindKey(const JobReport& report) {
    const FileFacts& facts = report.file;
    switch (facts.kind) {
    case FileKind::unknown: return nullptr;
    case FileKind::empty: return "file.empty";
    case FileKind::gbaRom: return "file.gba";
    case FileKind::dsRom:
    case FileKind::gbRom:
    case FileKind::nesRom:
    case FileKind::snesRom:
    case FileKind::n64Rom: return facts.rom.title[0] ? "file.romTitled" : "file.rom";
    case FileKind::patch: return "file.patch";
    case FileKind::archive: {
        if (facts.archiveKind && facts.archiveKind == report.archive) return nullptr;
        // A kind the job reads, given under another name: only its name is wrong.
        if (facts.archiveKind) return report.archive ? "file.archiveMisnamed" : "file.archiveNamed";
        return "file.archive";
    }
    case FileKind::webPage: return "file.webPage";
    case FileKind::text: return "file.text";
    case FileKind::save: return "file.save";
    case FileKind::blank: return facts.fillWhole ? "file.blank" : "file.blankStart";
    case FileKind::png:
    case FileKind::jpeg: return "file.picture";
    case FileKind::pdf: return "file.pdf";
    case FileKind::windowsProgram: return "file.windowsProgram";
    case FileKind::linuxProgram: return "file.linuxProgram";
    }
    return nullptr;
}

// How a GBA ROM stands to the expected one, where it was compared.
const char* comparisonKey(RomComparison comparison) {
    switch (comparison) {
    case RomComparison::none: return nullptr;
    case RomComparison::otherGame: return "file.gba.otherGame";
    case RomComparison::otherRegion: return "file.gba.otherRegion";
    case RomComparison::otherRevision: return "file.gba.otherRevision";
    case RomComparison::otherSize: return "file.gba.otherSize";
    case RomComparison::otherBytes: return "file.gba.otherBytes";
    }
    return nullptr;
}

// The CRC-32 as players compare it: eight upper-case hexadecimal digits.
core::string crcText(uint32_t crc) {
    char text[9];
    snprintf(text, sizeof text, "%08X", static_cast<unsigned>(crc));
    return core::string(text);
}

}  // namespace

core::string wordFileFacts(const JobReport& report, Voice voice, const ExpectedRom* expected) {
    core::string message;
    if (!report.fileKnown) return message;
    if (!expected && report.expectedKnown) expected = &report.expected;
    const FileFacts& facts = report.file;
    const RomFacts& rom = facts.rom;
    const bool entry = report.outcome == JobOutcome::wrongArchiveRom;
    core::string it = say(entry ? "file.itEntry" : "file.it", voice);
    char revision[12], fill[8];
    snprintf(revision, sizeof revision, "%u", static_cast<unsigned>(rom.revision));
    snprintf(fill, sizeof fill, "0x%02X", static_cast<unsigned>(facts.fill));
    RomFacts wanted = expected ? expectedRomFacts(*expected) : RomFacts();
    char wantedRevision[12];
    snprintf(wantedRevision, sizeof wantedRevision, "%u", static_cast<unsigned>(wanted.revision));
    std::initializer_list<Fill> fills = {{"{it}", it.data()},
                                         {"{title}", rom.title[0] ? rom.title : "?"},
                                         {"{game_code}", rom.gameCode[0] ? rom.gameCode : "?"},
                                         {"{region}", gameRegionName(rom.region)},
                                         {"{revision}", revision},
                                         {"{system}", systemName(facts)},
                                         {"{format}", formatName(facts)},
                                         {"{kind}", report.archive ? report.archive->ending : ""},
                                         {"{fill}", fill},
                                         {"{expected_title}", wanted.title[0] ? wanted.title : "?"},
                                         {"{expected_game_code}", wanted.gameCode[0] ? wanted.gameCode : "?"},
                                         {"{expected_region}", gameRegionName(wanted.region)},
                                         {"{expected_revision}", wantedRevision}};
    if (const char* key = kindKey(report)) addLines(message, key, voice, fills);
    if (facts.kind == FileKind::gbaRom) {
        if (rom.check == HeaderCheck::fails) addLines(message, "file.gba.checkFails", voice, fills);
        if (const char* key = comparisonKey(facts.comparison)) addLines(message, key, voice, fills);
    }
    core::string bytes = groupedNumber(facts.whole.size), crc = crcText(facts.whole.crc32);
    addLines(message, facts.whole.crc_known ? "file.yours" : "file.yoursUnread", voice,
             {{"{it}", it.data()}, {"{bytes}", bytes.data()}, {"{crc}", crc.data()}});
    // Without a patch that could be read, nothing is needed that could be said.
    if (report.original.size == 0 && report.original.crc32 == 0) return message;
    core::string neededBytes = groupedNumber(report.original.size),
                 neededCrc = crcText(report.original.crc32);
    addLines(message, "file.needed", voice, {{"{bytes}", neededBytes.data()}, {"{crc}", neededCrc.data()}});
    return message;
}

core::string wordExpectedRom(const ExpectedRom& expected, Voice voice) {
    RomFacts rom = expectedRomFacts(expected);
    char revision[12];
    snprintf(revision, sizeof revision, "%u", static_cast<unsigned>(rom.revision));
    return say("expected", voice,
               {{"{title}", rom.title[0] ? rom.title : "?"},
                {"{game_code}", rom.gameCode[0] ? rom.gameCode : "?"},
                {"{region}", gameRegionName(rom.region)},
                {"{revision}", revision}});
}

const char* gameRegionName(GameRegion region) {
    static const char* const names[] = {"an unknown region",
                                        "Japan",
                                        "the USA",
                                        "Europe",
                                        "Germany",
                                        "France",
                                        "Spain",
                                        "Italy",
                                        "the Netherlands",
                                        "Korea",
                                        "China",
                                        "Australia",
                                        "Asia",
                                        "Sweden",
                                        "Norway",
                                        "Denmark",
                                        "Finland",
                                        "Russia",
                                        "Canada",
                                        "Brazil",
                                        "Indonesia",
                                        "Scandinavia",
                                        "every region",
                                        "the USA and Australia",
                                        "Europe and Australia",
                                        "outside Japan"};
    uint32_t at = static_cast<uint32_t>(region);
    return at < sizeof names / sizeof names[0] ? names[at] : names[0];
}

const char* voiceName(Voice voice) {
    switch (voice) {
    case Voice::window: return "window";
    case Voice::console: return "console";
    case Voice::page: return "page";
    }
    return "";
}

const CatalogueText* catalogue(uint32_t* count) {
    *count = sizeof texts / sizeof texts[0];
    return texts;
}

const char* catalogueText(const char* key, Voice voice) {
    const char* own = ownText(key, voice);
    return own ? own : ownText(key, Voice::window);
}

core::string say(const char* key, Voice voice, std::initializer_list<Fill> fills) {
    const char* text = catalogueText(key, voice);
    core::string said;
    if (!text) return said;
    // One pass: a value (a file's name, say) never has placeholders of its own filled.
    for (const char* at = text; *at;) {
        const Fill* found = nullptr;
        for (const Fill& fill : fills) {
            if (strncmp(at, fill.name, strlen(fill.name)) == 0) found = &fill;
        }
        if (found) {
            said.append(found->value);
            at += strlen(found->name);
        } else {
            const char* next = strchr(at + 1, '{');
            uint32_t run = static_cast<uint32_t>(next ? next - at : strlen(at));
            said.append(core::substring(at, 0, run));
            at += run;
        }
    }
    return said;
}

core::string wordArchiveEndings(Voice voice) {
    uint32_t count = 0;
    const core::archive_kind* kinds = core::archive_kinds(&count);
    core::string endings;
    for (uint32_t i = 0; i < count; i++) {
        if (i > 0 && i + 1 < count) endings.append(", ");
        if (i > 0 && i + 1 == count) endings.append(" ").append(say("ui.or", voice)).append(" ");
        endings.append(kinds[i].ending);
    }
    return endings;
}

core::string wordReport(const JobReport& report, Voice voice, const ExpectedRom* expected) {
    uint32_t kinds = 0;
    const char* kind = report.archive ? report.archive->ending : core::archive_kinds(&kinds)[0].ending;
    const char* file = report.outputName.data();
    core::string originalSize = romSizeText(report.original.size),
                 outputSize = romSizeText(report.outputSize);
    std::initializer_list<Fill> fills = {{"{kind}", kind},
                                         {"{original_size}", originalSize.data()},
                                         {"{output_size}", outputSize.data()},
                                         {"{file}", file}};
    core::string message;
    if (!jobHasOutput(report.outcome)) {
        const char* key = refusalKey(report, voice);
        addLines(message, key, voice, fills);
        bool wrong = report.outcome == JobOutcome::wrongRom || report.outcome == JobOutcome::wrongArchiveRom;
        if (wrong && report.copiesDamaged) addLines(message, "copiesDamaged", voice, fills);
        // After the fixed headline: the file that could not be written (for an archive the
        // name the new file would have had: none exists), why, and that nothing changed.
        if (report.outcome == JobOutcome::unwritable) {
            const char* which = report.archive                              ? "unwritable.archive"
                                : report.failedStep == JobStep::writeBackup ? "unwritable.backup"
                                                                            : "unwritable.rom";
            addLines(message, which, voice, fills);
            if (const char* why = writeFailureKey(report.writeFailure)) addLines(message, why, voice, fills);
            addLines(message, report.archive ? "unwritable.unchangedArchive" : "unwritable.unchanged", voice,
                     fills);
        }
        addLines(message, nextKey(key).data(), voice, fills);
        // What the refused file is, after the refusal's own words, which stay as they are.
        core::string facts = wordFileFacts(report, voice, expected);
        if (facts.length() > 0) message.append("\n").append(facts);
        return message;
    }
    const bool original = report.outcome == JobOutcome::original;
    // The page's headline stays: its next words say what the download is.
    addLines(message, original && voice != Voice::page ? "original" : "success", voice, fills);
    if (const char* done = fitKey(report.fit)) addLines(message, done, voice, fills);
    if (report.knownCopy.length() > 0)
        addLines(message, "success.knownCopy", voice, {{"{copy}", report.knownCopy.data()}});
    if (voice == Voice::page) {
        addLines(message, original ? "success.original" : "success.download", voice, fills);
    } else if (original) {
        addLines(message, report.archive ? "original.archive" : "original.rom", voice, fills);
    } else if (report.archive) {
        addLines(message, "success.archive", voice, fills);
    }
    // Only the window has an OK button to press.
    if (voice == Voice::window) addLines(message, "success.next", voice, fills);
    return message;
}

core::string wordPatchMissing(Voice voice) {
    core::string message = say("patchMissing", voice);
    addLines(message, nextKey("patchMissing").data(), voice, {});
    return message;
}

core::string wordStage(JobStage stage, Voice voice) {
    switch (stage) {
    case JobStage::starting:
    case JobStage::finished: break;
    case JobStage::reading: return say("progress.reading", voice);
    case JobStage::unpacking: return say("progress.unpacking", voice);
    case JobStage::patching: return say("progress.patching", voice);
    case JobStage::writing: return say("progress.writing", voice);
    }
    return core::string();
}
