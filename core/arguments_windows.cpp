/*
 * Splits the process's UTF-16 command line and keeps a UTF-8 copy of each argument in owned, with
 * list pointing into those copies.
 */
#include "core/arguments.h"

#include <windows.h>

#include <shellapi.h>

#include <cstring>

#include "core/utf.h"

namespace core {

arguments::arguments(int argc, char** argv) {
    int wideCount = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &wideCount);
    // The fallback leaves owned empty, so list then borrows main's pointers.
    if (!wide || wideCount < 1) {
        if (wide) LocalFree(wide);
        size = argc;
        list.reset(new const char*[argc + 1]);
        for (int i = 0; i < argc; i++) list[i] = argv[i];
        list[argc] = nullptr;
        return;
    }
    size = wideCount;
    list.reset(new const char*[wideCount + 1]);
    owned.reset(new std::unique_ptr<char[]>[wideCount]);
    for (int i = 0; i < wideCount; i++) {
        utf8_copy text(wide[i]);
        owned[i].reset(new char[text.length() + 1]);
        memcpy(owned[i].get(), text.data(), text.length() + 1);
        list[i] = owned[i].get();
    }
    list[wideCount] = nullptr;
    // The strings share the one block CommandLineToArgvW returned, so this waits until the last is
    // converted.
    LocalFree(wide);
}

arguments::~arguments() = default;

}  // namespace core
