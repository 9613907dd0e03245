#include "core/long_path.h"

#include <gtest/gtest.h>

#include <string>

TEST(LongPath, ExtendedLengthForms) {
    struct Case {
        const char* path;
        const char* extended;
    } cases[] = {
        // A drive path, whatever its letter's case.
        {"C:\\roms\\zarvona.gba", "\\\\?\\C:\\roms\\zarvona.gba"},
        {"d:\\\xE3\x83\xAD\\a.gba", "\\\\?\\d:\\\xE3\x83\xAD\\a.gba"},
        {"Z:\\", "\\\\?\\Z:\\"},
        // A network path: the server and share follow "UNC\".
        {"\\\\server\\share\\roms\\a.gba", "\\\\?\\UNC\\server\\share\\roms\\a.gba"},
        // Already extended, or a device: the path names what Windows is to use.
        {"\\\\?\\C:\\roms\\a.gba", "\\\\?\\C:\\roms\\a.gba"},
        {"\\\\?\\UNC\\server\\share\\a.gba", "\\\\?\\UNC\\server\\share\\a.gba"},
        {"\\\\.\\NUL", "\\\\.\\NUL"},
        {"\\\\.\\C:\\roms\\a.gba", "\\\\.\\C:\\roms\\a.gba"},
        // Not absolute in the form Windows makes: left to Windows as it is.
        {"roms\\a.gba", "roms\\a.gba"},
        {"C:roms\\a.gba", "C:roms\\a.gba"},
        {"C:/roms/a.gba", "C:/roms/a.gba"},
        {"\\roms\\a.gba", "\\roms\\a.gba"},
        {"\\\\", "\\\\"},
        {"\\\\\\share", "\\\\\\share"},
        {"/home/roms/a.gba", "/home/roms/a.gba"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_STREQ(core::extended_length_path(c.path).data(), c.extended);
    }
    EXPECT_STREQ(core::extended_length_path(nullptr).data(), "");
}

TEST(LongPath, LongPathsKeepEveryCharacter) {
    std::string path = "C:\\";
    for (int i = 0; i < 40; i++) path += "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\\";  // 日本語
    path += "rom.gba";
    EXPECT_EQ(std::string(core::extended_length_path(path.c_str()).data()), "\\\\?\\" + path);
}
