// zarvona-ups: applies and makes UPS patches from the command line, for the team that
// ships the patch and for scripts. "apply" runs the patcher's own job, with its checks
// and care for the ROM, also on a ROM inside an archive, and words it as a console
// program; "create" makes a patch that works in both directions; "info" tells what a
// patch records and whether a ROM is one of its two images; "messages" lists every text
// of the catalogue (job/messages.h), which the release's README explains.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "archive/archive.h"
#include "core/arguments.h"
#include "core/file.h"
#include "core/memory.h"
#include "core/string.h"
#include "job/archive_rom.h"
#include "job/chosen_file.h"
#include "job/file_facts.h"
#include "job/file_job.h"
#include "job/job_progress.h"
#include "job/known_copies.h"
#include "job/messages.h"
#include "job/patch_job.h"
#include "job/rom_size.h"
#include "job/version.h"
#include "patch/crc32.h"
#include "patch/ups.h"
#include "patch/ups_writer.h"

namespace {

// The command's documentation; {kinds} is the archive kinds it reads, from their list.
const char usageTemplate[] =
    "Usage:\n"
    "  zarvona-ups apply PATCH ROM [--backup]\n"
    "      Applies PATCH to ROM and rewrites ROM with the result; with --backup,\n"
    "      keeps the ROM as it was before this run as ROM.original. Nothing is\n"
    "      written unless the patch applies: a refused run leaves ROM and\n"
    "      ROM.original as they were. Applied to a ROM it has already patched, a\n"
    "      patch gives back the unpatched ROM. Exits with 0 only when ROM was\n"
    "      rewritten.\n"
    "  zarvona-ups apply PATCH ARCHIVE\n"
    "      Given a {kinds} file, applies PATCH to the .gba file inside it\n"
    "      that PATCH was made for (by the size and CRC-32 the archive records) and\n"
    "      writes the result beside the archive under that file's name, never over\n"
    "      a file that exists; the archive is not changed (and --backup makes no\n"
    "      copy). Prints the path of the new file last. Exits with 0 only when it\n"
    "      was written.\n"
    "      What was done goes to standard output; why nothing was, to standard error.\n"
    "  zarvona-ups create ORIGINAL MODIFIED PATCH\n"
    "      Writes PATCH, which turns ORIGINAL into MODIFIED and MODIFIED back into\n"
    "      ORIGINAL.\n"
    "      The other copies that PATCH's known copies file (PATCH's name ending in\n"
    "      .copies instead, beside it) lists are turned into the original first.\n"
    "  zarvona-ups copies ORIGINAL OUTPUT [LABEL=BRIDGE]...\n"
    "      Writes OUTPUT, the known copies file: ORIGINAL's header facts and, for\n"
    "      each BRIDGE (a patch made by create from a copy to ORIGINAL), the copy's\n"
    "      size and CRC-32 under LABEL, the words a player is told (at most 16).\n"
    "  zarvona-ups info [--json] PATCH [ROM]\n"
    "      Prints what PATCH records: the size and CRC-32 of the original and of the\n"
    "      patched image, its own CRC-32 and its number of hunks; with ROM, whether\n"
    "      ROM is the original image, the patched image or neither, and why. A ROM\n"
    "      given as a {kinds} file is the .gba file inside that apply takes. Exits\n"
    "      with 0 only when PATCH is whole and ROM, if given, is one of its images.\n"
    "      A ROM that is neither image, or a single FILE that is no UPS patch, is\n"
    "      told by its bytes: another game or console, a patch, an archive, a web\n"
    "      page, a save, a picture, a PDF, a program; its size and CRC-32 beside the\n"
    "      ones PATCH needs (a very large file without its CRC-32).\n"
    "      The known copies beside PATCH are listed, and a ROM that is one is told.\n"
    "      With --json, the same facts as one JSON object, for scripts.\n"
    "  zarvona-ups messages --json\n"
    "      Prints every text that the patcher, zarvona-ups and the web page show,\n"
    "      with its key and its voice (window, console or page), and the kinds of\n"
    "      archive they read, as one JSON object.\n"
    "  zarvona-ups --version\n"
    "  zarvona-ups --help\n"
    "Exit codes:\n"
    "  0  done: apply wrote the patched ROM, create the patch, copies the file;\n"
    "     info found the patch\n"
    "     whole and ROM one of its images\n"
    "  1  refused or failed: nothing was written (a wrong ROM, a damaged patch or\n"
    "     archive, a file that could not be read or written); the reason is on\n"
    "     standard error\n"
    "  2  wrong usage: an unknown command or option, or a missing or extra argument\n";

core::string usage() {
    return core::string(usageTemplate).replace("{kinds}", wordArchiveEndings(Voice::console).data());
}

int usageError(const char* problem) {
    fprintf(stderr, "zarvona-ups: %s\n%s", problem, usage().data());
    return 2;
}

// Says the catalogue's console text of key on standard error, {file} being path.
int failure(const char* key, const char* path = "") {
    fprintf(stderr, "%s\n", say(key, Voice::console, {{"{file}", path}}).data());
    return 1;
}

// A command's arguments: at most two paths and the one option the command knows.
struct CommandArguments {
    // Pointers into argv, not copies; entries from count on stay null.
    const char* paths[2] = {};
    int count = 0;
    bool option = false;
    const char* error = nullptr;  // the usage error when an argument is neither
};

// argc and argv start after the command's name. The option may stand before, between or after the
// paths. Reading stops at the first error, so that one is reported. Too few paths are not an error
// here: each caller checks count against its own minimum.
CommandArguments readArguments(int argc, const char* const* argv, const char* option,
                               const char* unknownOption, const char* tooMany) {
    CommandArguments read;
    for (int i = 0; i < argc && !read.error; i++) {
        if (strcmp(argv[i], option) == 0) {
            read.option = true;
        } else if (argv[i][0] == '-' && argv[i][1] == '-') {
            // Only two dashes mark an option; an argument such as "-a" is taken as a path.
            read.error = unknownOption;
        } else if (read.count < 2) {
            read.paths[read.count++] = argv[i];
        } else {
            read.error = tooMany;
        }
    }
    return read;
}

// A line on a terminal that says how far a long job is: drawn once the job has run half a
// second, redrawn in place at most ten times a second, cleared when the job ends, so that
// the job's own words follow on a clean line. On the job's thread, through its moves.
class ProgressLine : public JobProgress {
public:
    ~ProgressLine() override {
        if (width > 0) fprintf(stderr, "\r%*s\r", width, "");
    }

protected:
    void moved() override {
        using clock = std::chrono::steady_clock;
        const clock::time_point now = clock::now();
        if (now - started < after || now - drawn < std::chrono::milliseconds(100)) return;
        if (stage() == JobStage::finished) return;
        drawn = now;
        core::string words = wordStage(stage(), Voice::console);
        char line[160];
        int length =
            snprintf(line, sizeof line, "%s %3u%%", words.data(), share() * 100 / JobProgress::shareWhole);
        if (length < 0) return;
        fprintf(stderr, "\r%s%*s", line, width > length ? width - length : 0, "");
        fflush(stderr);
        if (length > width) width = length;
    }

private:
    // How long a job runs before the line is drawn: half a second, unless the tests ask
    // for it sooner (ZARVONA_PROGRESS_AFTER, in milliseconds), so that no test needs a job
    // of seconds.
    static std::chrono::milliseconds delay() {
        const char* asked = getenv("ZARVONA_PROGRESS_AFTER");
        return std::chrono::milliseconds(asked ? atoi(asked) : 500);
    }

    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now(), drawn;
    std::chrono::milliseconds after = delay();
    int width = 0;  // of the longest line drawn
};

int apply(int argc, const char* const* argv) {
    const char* const wrongCount = "apply takes a patch and a ROM";
    CommandArguments arguments =
        readArguments(argc, argv, "--backup", "unknown option for apply", wrongCount);
    if (arguments.error) return usageError(arguments.error);
    if (arguments.count < 2) return usageError(wrongCount);
    const char* const* paths = arguments.paths;
    const bool backup = arguments.option;

    core::string patchPath = core::full_path(paths[0]);
    core::string romPath = core::full_path(paths[1]);
    if (!core::file_exists(patchPath.data())) return failure("console.patchNotFound", paths[0]);
    if (!romPathPatchable(romPath.data(), patchPath.data())) return failure("console.notPatchable", paths[1]);
    core::string backupPath = backup ? backupPathOf(romPath.data()) : core::string("");

    JobReport report;
    bool patched = false;
    if (isatty(fileno(stderr))) {
        ProgressLine line;
        patched = patchFiles(patchPath.data(), romPath.data(), backupPath.data(), report, &line);
    } else {
        // Into a pipe or a file only the job's words go, as they always did.
        patched = patchFiles(patchPath.data(), romPath.data(), backupPath.data(), report);
    }
    fprintf(patched ? stdout : stderr, "%s\n", wordReport(report, Voice::console).data());
    // For scripts, the new file beside an archive is the last line.
    if (patched && report.archive) printf("%s\n", report.placedAt.data());
    return patched ? 0 : 1;
}

int create(int argc, const char* const* argv) {
    if (argc != 3) return usageError("create takes an original, a modified image and a patch");
    for (int i = 0; i < 3; i++) {
        if (argv[i][0] == '-' && argv[i][1] == '-') return usageError("create takes no options");
    }
    uint32_t originalLength = 0, modifiedLength = 0, patchLength = 0;
    std::unique_ptr<uint8_t[]> original(core::read_whole_file(argv[0], &originalLength));
    if (!original) return failure("console.unreadable", argv[0]);
    std::unique_ptr<uint8_t[]> modified(core::read_whole_file(argv[1], &modifiedLength));
    if (!modified) return failure("console.unreadable", argv[1]);
    std::unique_ptr<uint8_t[]> patch(
        patch::ups_create(original.get(), originalLength, modified.get(), modifiedLength, &patchLength));
    if (!patch) return failure("console.createMemory");
    if (!core::rewrite_file(argv[2], patch.get(), patchLength)) return failure("console.unwritable", argv[2]);
    char bytes[16];
    snprintf(bytes, sizeof bytes, "%u", static_cast<unsigned>(patchLength));
    printf("%s\n",
           say("console.patchWritten", Voice::console, {{"{file}", argv[2]}, {"{bytes}", bytes}}).data());
    return 0;
}

// The known copies file for ORIGINAL and the bridges from each copy to it.
int copies(int argc, const char* const* argv) {
    if (argc < 2) return usageError("copies takes the original, the file to write and the copies");
    if (argc - 2 > static_cast<int>(knownCopiesMost)) return failure("console.copies.tooMany");
    uint32_t originalLength = 0;
    std::unique_ptr<uint8_t[]> original(core::read_whole_file(argv[0], &originalLength));
    if (!original) return failure("console.unreadable", argv[0]);
    ExpectedRom expected;
    if (!readExpectedRom(original.get(), originalLength, &expected))
        return failure("console.copies.notGba", argv[0]);
    expected.size = originalLength;
    const uint32_t originalCrc = patch::crc32(original.get(), originalLength);
    KnownCopy listed[knownCopiesMost];
    std::unique_ptr<uint8_t[]> bridges[knownCopiesMost];
    const uint32_t count = static_cast<uint32_t>(argc - 2);
    for (uint32_t i = 0; i < count; i++) {
        const char* given = argv[i + 2];
        const char* equals = strchr(given, '=');
        uint32_t labelLength = equals ? static_cast<uint32_t>(equals - given) : 0;
        if (!equals || labelLength == 0 || labelLength > knownCopyLabelLongest)
            return failure("console.copies.label", given);
        memcpy(listed[i].label, given, labelLength);
        listed[i].label[labelLength] = 0;
        const char* path = equals + 1;
        bridges[i].reset(core::read_whole_file(path, &listed[i].bridgeLength));
        if (!bridges[i]) return failure("console.unreadable", path);
        patch::ups_summary bridge;
        if (patch::ups().describe(bridges[i].get(), listed[i].bridgeLength, &bridge) !=
                patch::ups_result::success ||
            bridge.b.size != originalLength || bridge.b.crc32 != originalCrc)
            return failure("console.copies.notBridge", path);
        listed[i].bridge = bridges[i].get();
        listed[i].size = bridge.a.size;
        listed[i].crc = bridge.a.crc32;
    }
    uint32_t length = 0;
    std::unique_ptr<uint8_t[]> file(writeKnownCopies(expected, listed, count, &length));
    // Each copy has been checked but its label's characters: one of them is what failed.
    if (!file) {
        for (uint32_t i = 0; i < count; i++) {
            if (!writeKnownCopies(expected, &listed[i], 1, &length))
                return failure("console.copies.label", argv[i + 2]);
        }
        return failure("console.copies.tooLarge", argv[1]);
    }
    if (!core::rewrite_file(argv[1], file.get(), length)) return failure("console.unwritable", argv[1]);
    char bytes[16];
    snprintf(bytes, sizeof bytes, "%u", static_cast<unsigned>(length));
    printf("%s\n",
           say("console.copies.written", Voice::console, {{"{file}", argv[1]}, {"{bytes}", bytes}}).data());
    return 0;
}

// Which of the patch's images a ROM is, by its size and CRC-32.
enum class Image { original, patched, neither };

Image judgeRom(const patch::ups_summary& recorded, uint32_t size, uint32_t checksum) {
    if (size == recorded.a.size && checksum == recorded.a.crc32) return Image::original;
    if (size == recorded.b.size && checksum == recorded.b.crc32) return Image::patched;
    return Image::neither;
}

// A number as info gives it: decimal, or a CRC-32 in eight hex digits.
struct Number {
    explicit Number(uint32_t value, bool hex = false) {
        snprintf(text, sizeof text, hex ? "%08X" : "%u", static_cast<unsigned>(value));
    }
    const char* operator*() const { return text; }
    char text[12];
};

// Prints the catalogue's console text of key as one line, with its placeholders filled.
void line(const char* key, std::initializer_list<Fill> fills = {}) {
    printf("%s\n", say(key, Voice::console, fills).data());
}

// Says what the ROM is, and why when it is neither image.
void describeRom(const patch::ups_summary& recorded, uint32_t size, uint32_t checksum, Image image) {
    if (image != Image::neither) {
        line(image == Image::original ? "console.info.isOriginal" : "console.info.isPatched");
        return;
    }
    bool sizeA = size == recorded.a.size, sizeB = size == recorded.b.size;
    Number crc(checksum, true), crcA(recorded.a.crc32, true), crcB(recorded.b.crc32, true);
    Number bytes(size), bytesA(recorded.a.size), bytesB(recorded.b.size);
    const char* key = sizeA && sizeB ? "console.info.neitherCrc"
                      : sizeA        ? "console.info.neitherOriginalCrc"
                      : sizeB        ? "console.info.neitherPatchedCrc"
                                     : "console.info.neitherSize";
    line(key, {{"{crc}", *crc},
               {"{crc_a}", *crcA},
               {"{crc_b}", *crcB},
               {"{bytes}", *bytes},
               {"{bytes_a}", *bytesA},
               {"{bytes_b}", *bytesB}});
}

// One image as --json gives it: its size in bytes, as players read it and as the
// messages give it, and its CRC-32.
void printJsonImage(const char* name, uint32_t size, uint32_t crc) {
    // The line ends in a comma, so another member must follow it in the object; info closes with
    // "ok", which has none.
    printf(
        "  \"%s\": {\"bytes\": %u, \"bytes_grouped\": \"%s\", \"size_text\": \"%s\", \"crc32\": \"%08X\"},\n",
        name, size, groupedNumber(size).data(), romSizeText(size).data(), crc);
}

// Where info's job puts its output: nowhere. It keeps a copy of the ROM that the job
// took, as the chosen file holds it, for info to judge.
class RomCopy : public JobOutput {
public:
    Placement reserve(const JobReport&) override { return Placement::placed; }
    void fileRead(PatchJob& job) override {
        length = job.romBytesLength();
        rom.reset(core::allocate(length ? length : 1));
        if (rom) memcpy(rom.get(), job.romBytes(), length);
    }
    Placement place(PatchJob&, const JobReport&, core::string*, core::write_failure*) override {
        return Placement::placed;
    }

    std::unique_ptr<uint8_t[]> rom;  // null when the job took none, or without memory for it
    uint32_t length = 0;
};

// The ROM that the job takes from the file at path, as apply would: an archive's ROM entry
// that it chooses by what the patch records, or a ROM file too long to read whole, its
// bytes as the file holds them, in a block from new[] of *length bytes, which the caller
// owns; *entry receives the entry's name (empty for a ROM file). Null when the job takes
// none: the refusal is then said on standard error, in apply's words.
uint8_t* readChosenRom(const uint8_t* patch, uint32_t patchLength, const char* copiesPath, const char* path,
                       uint32_t* length, core::string* entry) {
    PatchJob job;
    uint8_t* patchCopy = core::allocate(patchLength ? patchLength : 1);
    if (patchCopy) memcpy(patchCopy, patch, patchLength);
    job.takePatch(patchCopy, patchLength);
    readKnownCopies(job, copiesPath);
    core::file_reader file;
    core::archive_file source(file);
    ChosenFile chosen;
    chosen.source = file.open(path) ? &source : nullptr;
    chosen.name = path;
    RomCopy copy;
    JobReport report;
    patchChosenFile(job, chosen, copy, report);
    if (!copy.rom) {
        fprintf(stderr, "%s\n", wordReport(report, Voice::console).data());
        return nullptr;
    }
    *length = copy.length;
    entry->assign(report.entryName);
    return copy.rom.release();
}

// A UTF-8 text as a JSON string, quotes included.
void printJsonText(const char* text) {
    putchar('"');
    for (const char* at = text; *at; at++) {
        unsigned char c = static_cast<unsigned char>(*at);
        if (c == '"' || c == '\\') {
            printf("\\%c", c);
        } else if (c == '\n') {
            fputs("\\n", stdout);
        } else if (c < 0x20) {
            printf("\\u%04x", c);
        } else {
            putchar(c);
        }
    }
    putchar('"');
}

// What a file is (job/file_facts.h), as --json gives it.
void printJsonFacts(const FileFacts& facts) {
    static const char* const kinds[] = {
        "unknown", "empty", "gba_rom", "ds_rom",          "gb_rom",       "nes_rom", "snes_rom",
        "n64_rom", "patch", "archive", "web_page",        "text",         "save",    "blank",
        "png",     "jpeg",  "pdf",     "windows_program", "linux_program"};
    static const char* const checks[] = {"none", "holds", "fails"};
    static const char* const comparisons[] = {"none",           "other_game", "other_region",
                                              "other_revision", "other_size", "other_bytes"};
    printf("{\"kind\": \"%s\", \"bytes\": %llu, \"crc32\": ", kinds[static_cast<uint32_t>(facts.kind)],
           static_cast<unsigned long long>(facts.whole.size));
    if (facts.whole.crc_known) {
        printf("\"%08X\"", static_cast<unsigned>(facts.whole.crc32));
    } else {
        printf("null");
    }
    printf(", \"looked\": %u", static_cast<unsigned>(facts.looked));
    const RomFacts& rom = facts.rom;
    if (facts.kind >= FileKind::gbaRom && facts.kind <= FileKind::n64Rom) {
        printf(", \"title\": ");
        printJsonText(rom.title);
        printf(", \"game_code\": ");
        printJsonText(rom.gameCode);
        printf(", \"maker\": ");
        printJsonText(rom.maker);
        printf(", \"region\": ");
        printJsonText(gameRegionName(rom.region));
        printf(", \"revision\": %u, \"header_check\": \"%s\"", static_cast<unsigned>(rom.revision),
               checks[static_cast<uint32_t>(rom.check)]);
        if (facts.kind == FileKind::gbaRom) {
            printf(", \"comparison\": \"%s\"", comparisons[static_cast<uint32_t>(facts.comparison)]);
        }
    }
    printf("}");
}

// The report that says what a file is that is no image of the patch: its facts from its
// bytes, read whole, beside the original image the patch records.
// With expected, a GBA ROM is compared with it.
JobReport factsReport(const uint8_t* file, uint32_t length, const patch::ups_summary* recorded,
                      const ExpectedRom* expected = nullptr) {
    JobReport report;
    report.outcome = JobOutcome::wrongRom;
    if (recorded) report.original = recorded->a;
    report.fileKnown = true;
    core::archive_memory source(file, length);
    ChosenFile chosen;
    chosen.source = &source;
    chosen.held = true;
    report.file = tellChosenFile(chosen, expected);
    report.expectedKnown = expected != nullptr;
    if (expected) report.expected = *expected;
    return report;
}

// Prints what a file is, in the console's words, as apply says it of a refused file.
void printFacts(const JobReport& report) {
    core::string words = wordFileFacts(report, Voice::console);
    if (words.length() > 0) printf("%s\n", words.data());
}

// What a file that info could not read whole is, as apply tells it: from its first bytes,
// with its size and no CRC-32 (none is computed of a file that long). False when it does
// not open.
bool factsOfStart(const char* path, JobReport* report) {
    core::file_reader file;
    if (!file.open(path)) return false;
    core::archive_file source(file);
    ChosenFile chosen;
    chosen.source = &source;
    chosen.name = path;
    report->outcome = JobOutcome::wrongRom;
    report->fileKnown = true;
    report->file = tellChosenFile(chosen, nullptr);
    return true;
}

// info on a file that is no UPS patch: what it is instead. An archive named as its own
// kind is told as such, with no advice about its name. Exits with 1.
int describeFile(const char* path, bool json) {
    uint32_t length = 0;
    std::unique_ptr<uint8_t[]> file(core::read_whole_file(path, &length));
    JobReport report;
    if (file) {
        report = factsReport(file.get(), length, nullptr);
    } else if (!factsOfStart(path, &report)) {
        return failure("console.unreadable", path);
    }
    report.archive = core::archive_kind_named(path);
    ExpectedRom expected;
    bool gba = file && readExpectedRom(file.get(), length, &expected);
    if (json) {
        printf("{\n  \"file\": ");
        printJsonFacts(report.file);
        printf(",\n");
        if (gba) {
            char text[expectedRomTextLength + 1];
            expectedRomText(expected, text);
            printf("  \"expected_rom\": \"%s\",\n", text);
        }
        printf("  \"ok\": false\n}\n");
    } else {
        failure("console.notUps", path);
        printFacts(report);
    }
    return 1;
}

int info(int argc, const char* const* argv) {
    const char* const wrongCount = "info takes a patch and maybe a ROM";
    CommandArguments arguments = readArguments(argc, argv, "--json", "unknown option for info", wrongCount);
    if (arguments.error) return usageError(arguments.error);
    if (arguments.count < 1) return usageError(wrongCount);
    const char* const* paths = arguments.paths;
    const int count = arguments.count;
    const bool json = arguments.option;
    uint32_t patchLength = 0;
    std::unique_ptr<uint8_t[]> patch(core::read_whole_file(paths[0], &patchLength));
    // A single file too long to read whole is no patch either.
    if (!patch) return count == 1 ? describeFile(paths[0], json) : failure("console.unreadable", paths[0]);
    patch::ups_summary recorded;
    patch::ups_result described = patch::ups().describe(patch.get(), patchLength, &recorded);
    if (described == patch::ups_result::patch_invalid) {
        // A single file that is no patch: what it is instead.
        return count == 1 ? describeFile(paths[0], json) : failure("console.notUps", paths[0]);
    }
    bool whole = described == patch::ups_result::success;
    // The known copies beside the patch, as apply reads them.
    const core::string copiesPath = knownCopiesPathOf(core::full_path(paths[0]).data());
    PatchJob listing;
    const CopiesRead copiesRead = readKnownCopies(listing, copiesPath.data());
    const KnownCopies& known = listing.knownCopies();
    if (!json) {
        Number bytes(patchLength), hunks(recorded.hunks);
        line(recorded.hunks == 1 ? "console.info.patchOneHunk" : "console.info.patch",
             {{"{file}", paths[0]}, {"{bytes}", *bytes}, {"{hunks}", *hunks}});
        Number stored(recorded.stored_checksum, true), computed(recorded.computed_checksum, true);
        line(recorded.computed_checksum == recorded.stored_checksum ? "console.info.patchCrc"
                                                                    : "console.info.patchCrcWrong",
             {{"{crc}", *stored}, {"{computed}", *computed}});
        Number sizeA(recorded.a.size), crcA(recorded.a.crc32, true);
        Number sizeB(recorded.b.size), crcB(recorded.b.crc32, true);
        line("console.info.original", {{"{bytes}", *sizeA}, {"{crc}", *crcA}});
        line("console.info.patched", {{"{bytes}", *sizeB}, {"{crc}", *crcB}});
        if (recorded.hunks_overrun) line("console.info.overrun");
        if (!whole) line("console.info.damaged");
        for (uint32_t i = 0; i < known.count(); i++) {
            Number bytes(known.copy(i).size), crc(known.copy(i).crc, true);
            line("console.info.copy",
                 {{"{copy}", known.copy(i).label}, {"{bytes}", *bytes}, {"{crc}", *crc}});
        }
        if (copiesRead == CopiesRead::damaged)
            line("console.info.copiesDamaged", {{"{file}", copiesPath.data()}});
    }

    std::unique_ptr<uint8_t[]> rom;
    uint32_t romLength = 0, romChecksum = 0;
    Image image = Image::neither;
    bool makesOther = false;
    core::string romLabel(count == 2 ? paths[1] : "");
    if (count == 2 && isArchiveName(paths[1])) {
        core::string entry;
        rom.reset(readChosenRom(patch.get(), patchLength, copiesPath.data(), paths[1], &romLength, &entry));
        if (!rom) return 1;
        romLabel.append(": ").append(entry);
    }
    if (count == 2) {
        if (!rom) rom.reset(core::read_whole_file(paths[1], &romLength));
        // A file that does not read whole (longer than any ROM) is told as apply tells it.
        core::string entry;
        if (!rom && core::file_exists(paths[1])) {
            rom.reset(
                readChosenRom(patch.get(), patchLength, copiesPath.data(), paths[1], &romLength, &entry));
            if (!rom) return 1;
        }
        if (!rom) return failure("console.unreadable", paths[1]);
        romChecksum = patch::crc32(rom.get(), romLength);
        image = judgeRom(recorded, romLength, romChecksum);
    }
    // Neither image as it is: it may be a trimmed or over-dumped copy of one, which the
    // job would patch.
    RomFit fit = RomFit::exact;
    core::string knownCopy;  // the known copy the ROM is, which the job turns into the original
    if (count == 2 && whole && image == Image::neither) {
        PatchJob job;
        uint8_t* patchCopy = new uint8_t[patchLength ? patchLength : 1];
        memcpy(patchCopy, patch.get(), patchLength);
        core::archive_memory source(rom.get(), romLength);
        job.takePatch(patchCopy, patchLength);
        readKnownCopies(job, copiesPath.data());
        if (job.patchWhole() && takeRom(job, source)) {
            if (job.apply()) {
                if (job.bridgedCopy()) knownCopy = job.bridgedCopy()->label;
                fit = job.fit();
                image = job.outcome() == JobOutcome::translated ? Image::original : Image::patched;
                makesOther = true;
            }
        }
        if (job.outcome() == JobOutcome::outOfMemory) return failure("console.applyMemory");
    }
    // The recorded values fit; the patch must also make the other image from it.
    if (count == 2 && whole && image != Image::neither && fit == RomFit::exact && knownCopy.length() == 0) {
        uint8_t* outputBlock = nullptr;
        uint32_t outputLength = 0;
        patch::ups_result applied =
            patch::ups().apply(patch.get(), patchLength, rom.get(), romLength, &outputBlock, &outputLength);
        delete[] outputBlock;
        if (applied == patch::ups_result::out_of_memory) return failure("console.applyMemory");
        makesOther = applied == patch::ups_result::success;
    }
    int status = whole && (count == 1 || makesOther) ? 0 : 1;

    if (json) {
        static const char* const images[] = {"original", "patched", "neither"};
        static const char* const fits[] = {"exact", "trimmed", "padded", "mirrored"};
        printf("{\n  \"patch\": {\"bytes\": %u, \"hunks\": %u, \"crc32\": \"%08X\", \"whole\": %s},\n",
               patchLength, recorded.hunks, recorded.stored_checksum, whole ? "true" : "false");
        printJsonImage("original", recorded.a.size, recorded.a.crc32);
        printJsonImage("patched", recorded.b.size, recorded.b.crc32);
        if (count == 2) {
            printf(
                "  \"rom\": {\"bytes\": %u, \"crc32\": \"%08X\", \"image\": \"%s\", \"fit\": \"%s\", "
                "\"patch_makes_other\": %s, ",
                romLength, romChecksum, images[static_cast<int>(image)], fits[static_cast<int>(fit)],
                makesOther ? "true" : "false");
            // Beside a known copies file only: without one, info says what it always said.
            if (copiesRead != CopiesRead::none) {
                printf("\"known_copy\": ");
                if (knownCopy.length() > 0) {
                    printJsonText(knownCopy.data());
                } else {
                    printf("null");
                }
                printf(", ");
            }
            printf("\"facts\": ");
            printJsonFacts(factsReport(rom.get(), romLength, &recorded, listing.expectedRom()).file);
            printf("},\n");
            // The header of a GBA ROM as the page and README.txt carry it (the release's original).
            ExpectedRom expected;
            if (readExpectedRom(rom.get(), romLength, &expected)) {
                char text[expectedRomTextLength + 1];
                expectedRomText(expected, text);
                printf("  \"expected_rom\": \"%s\",\n", text);
            }
        }
        // The copies README.txt lists beside the original.
        if (copiesRead != CopiesRead::none) {
            printf("  \"known_copies\": [");
            for (uint32_t i = 0; i < known.count(); i++) {
                const KnownCopy& copy = known.copy(i);
                printf("%s{\"label\": ", i ? ", " : "");
                printJsonText(copy.label);
                printf(", \"bytes\": %u, \"bytes_grouped\": \"%s\", \"crc32\": \"%08X\"}", copy.size,
                       groupedNumber(copy.size).data(), copy.crc);
            }
            printf("],\n  \"known_copies_damaged\": %s,\n",
                   copiesRead == CopiesRead::damaged ? "true" : "false");
        }
        printf("  \"ok\": %s\n}\n", status == 0 ? "true" : "false");
        return status;
    }
    if (count < 2) return status;
    Number romBytes(romLength), romCrc(romChecksum, true);
    line("console.info.rom", {{"{file}", romLabel.data()}, {"{bytes}", *romBytes}, {"{crc}", *romCrc}});
    if (knownCopy.length() > 0) {
        line("console.info.isKnownCopy", {{"{copy}", knownCopy.data()}});
    } else if (fit == RomFit::exact) {
        describeRom(recorded, romLength, romChecksum, image);
        // Neither image: what it is instead, as apply says it.
        if (image == Image::neither)
            printFacts(factsReport(rom.get(), romLength, &recorded, listing.expectedRom()));
    } else {
        const char* copy = fit == RomFit::trimmed  ? "console.info.trimmed"
                           : fit == RomFit::padded ? "console.info.padded"
                                                   : "console.info.mirrored";
        line(image == Image::original ? "console.info.copyOfOriginal" : "console.info.copyOfPatched",
             {{"{copy}", say(copy, Voice::console).data()}});
    }
    if (whole && image != Image::neither && !makesOther) {
        line(image == Image::original ? "console.info.faultyForOriginal" : "console.info.faultyForPatched");
    }
    return status;
}

int messages(int argc, const char* const* argv) {
    if (argc != 1 || strcmp(argv[0], "--json") != 0) return usageError("messages takes --json");
    uint32_t kindCount = 0, count = 0;
    const core::archive_kind* kinds = core::archive_kinds(&kindCount);
    const CatalogueText* texts = catalogue(&count);
    printf("{\n  \"archive_kinds\": [");
    for (uint32_t i = 0; i < kindCount; i++) {
        printf("%s{\"ending\": ", i ? ", " : "");
        printJsonText(kinds[i].ending);
        printf(", \"media_type\": ");
        printJsonText(kinds[i].media_type);
        printf("}");
    }
    printf("],\n  \"messages\": [\n");
    for (uint32_t i = 0; i < count; i++) {
        printf("    {\"key\": ");
        printJsonText(texts[i].key);
        printf(", \"voice\": \"%s\", \"text\": ", voiceName(texts[i].voice));
        printJsonText(texts[i].text);
        printf("}%s\n", i + 1 < count ? "," : "");
    }
    printf("  ]\n}\n");
    return 0;
}

// Arguments are UTF-8 texts.
int runTool(int argc, const char* const* argv) {
    if (argc < 2) return usageError("no command given");
    const char* command = argv[1];
    if (strcmp(command, "--help") == 0 || strcmp(command, "-h") == 0 || strcmp(command, "help") == 0) {
        if (argc > 2) return usageError("--help takes nothing more");
        fputs(usage().data(), stdout);
        return 0;
    }
    if (strcmp(command, "--version") == 0) {
        if (argc > 2) return usageError("--version takes nothing more");
        printf("zarvona-ups %s\n", ZARVONA_VERSION);
        return 0;
    }
    if (strcmp(command, "apply") == 0) return apply(argc - 2, argv + 2);
    if (strcmp(command, "info") == 0) return info(argc - 2, argv + 2);
    if (strcmp(command, "create") == 0) return create(argc - 2, argv + 2);
    if (strcmp(command, "copies") == 0) return copies(argc - 2, argv + 2);
    if (strcmp(command, "messages") == 0) return messages(argc - 2, argv + 2);
    return usageError("unknown command");
}

}  // namespace

int main(int argc, char** argv) {
    // Windows hands main its arguments in the ANSI code page: they are read again as UTF-8.
    core::arguments arguments(argc, argv);
    // The object must live until runTool returns, since the commands keep pointers to the texts
    // and do not copy them.
    return runTool(arguments.count(), arguments.texts());
}
