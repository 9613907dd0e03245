// zarvona-ups: applies and makes UPS patches from the command line, for the team that
// ships the patch and for scripts. "apply" runs the patcher's own job, with its checks,
// messages and care for the ROM; "create" makes a patch that works in both directions.

#include <cstdio>
#include <cstring>
#include <memory>

#include "app/patcher.h"
#include "core/file.h"
#include "core/string.h"
#include "core/utf.h"
#include "patch/ups_writer.h"

namespace {

const char usage[] =
    "Usage:\n"
    "  zarvona-ups apply PATCH ROM [--backup]\n"
    "      Applies PATCH to ROM and rewrites ROM with the result; with --backup, first\n"
    "      keeps the ROM as it was before this run as ROM.original. Applied to a ROM\n"
    "      it has already patched, a patch gives back the unpatched ROM. Exits with 0\n"
    "      only when ROM was rewritten.\n"
    "  zarvona-ups create ORIGINAL MODIFIED PATCH\n"
    "      Writes PATCH, which turns ORIGINAL into MODIFIED and MODIFIED back into\n"
    "      ORIGINAL.\n"
    "  zarvona-ups --help\n"
    "Exit codes: 0 done, 1 failed, 2 wrong usage.\n";

int usageError(const char* problem) {
    fprintf(stderr, "zarvona-ups: %s\n%s", problem, usage);
    return 2;
}

int failure(const char* text, const char* path = nullptr) {
    if (path) {
        fprintf(stderr, "%s: %s\n", text, path);
    } else {
        fprintf(stderr, "%s\n", text);
    }
    return 1;
}

int apply(int argc, const char* const* argv) {
    const char* paths[2] = {};
    int count = 0;
    bool backup = false;
    for (int i = 0; i < argc; i++) {
        if (strcmp(argv[i], "--backup") == 0) {
            backup = true;
        } else if (argv[i][0] == '-' && argv[i][1] == '-') {
            return usageError("unknown option for apply");
        } else if (count < 2) {
            paths[count++] = argv[i];
        } else {
            return usageError("apply takes a patch and a ROM");
        }
    }
    if (count < 2) return usageError("apply takes a patch and a ROM");

    Patcher patcher;
    patcher.patchPath = core::full_path(paths[0]);
    patcher.romPath = core::full_path(paths[1]);
    if (!core::file_exists(patcher.patchPath.data())) {
        return failure("Patch file not found", paths[0]);
    }
    if (!patcher.romPathValid()) return failure("Not a ROM file that can be patched", paths[1]);
    patcher.chooseBackup(backup);

    core::string message;
    bool patched = patcher.applyPatch(message);
    fprintf(patched ? stdout : stderr, "%s\n", message.data());
    return patched ? 0 : 1;
}

int create(int argc, const char* const* argv) {
    if (argc != 3) return usageError("create takes an original, a modified image and a patch");
    for (int i = 0; i < 3; i++) {
        if (argv[i][0] == '-' && argv[i][1] == '-') return usageError("create takes no options");
    }
    uint32_t originalLength = 0, modifiedLength = 0, patchLength = 0;
    std::unique_ptr<uint8_t[]> original(core::read_whole_file(argv[0], &originalLength));
    if (!original) return failure("Unable to read", argv[0]);
    std::unique_ptr<uint8_t[]> modified(core::read_whole_file(argv[1], &modifiedLength));
    if (!modified) return failure("Unable to read", argv[1]);
    std::unique_ptr<uint8_t[]> patch(
        patch::ups_create(original.get(), originalLength, modified.get(), modifiedLength, &patchLength));
    if (!patch) return failure("Not enough memory to make the patch.");
    if (!core::rewrite_file(argv[2], patch.get(), patchLength)) return failure("Unable to write", argv[2]);
    printf("Patch written: %s (%u bytes).\n", argv[2], static_cast<unsigned>(patchLength));
    return 0;
}

// Arguments are UTF-8 texts.
int runTool(int argc, const char* const* argv) {
    if (argc < 2) return usageError("no command given");
    const char* command = argv[1];
    if (strcmp(command, "--help") == 0 || strcmp(command, "-h") == 0 || strcmp(command, "help") == 0) {
        if (argc > 2) return usageError("--help takes nothing more");
        fputs(usage, stdout);
        return 0;
    }
    if (strcmp(command, "apply") == 0) return apply(argc - 2, argv + 2);
    if (strcmp(command, "create") == 0) return create(argc - 2, argv + 2);
    return usageError("unknown command");
}

}  // namespace

#if defined(_WIN32)
// The console hands its arguments over in UTF-16; every text inside is UTF-8.
int wmain(int argc, wchar_t** argv) {
    std::unique_ptr<std::unique_ptr<core::utf8_copy>[]> texts(new std::unique_ptr<core::utf8_copy>[argc]);
    std::unique_ptr<const char*[]> arguments(new const char*[argc + 1]);
    for (int i = 0; i < argc; i++) {
        texts[i].reset(new core::utf8_copy(argv[i]));
        arguments[i] = texts[i]->data();
    }
    arguments[argc] = nullptr;
    return runTool(argc, arguments.get());
}
#else
int main(int argc, char** argv) {
    return runTool(argc, argv);
}
#endif
