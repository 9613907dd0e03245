// The file type list and the start folder of the file dialogs, without Windows.

#include "toolkit/dialog_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The list as the dialog reads it: the tabs become the zeros that end each text.
std::string list(const char* filter) {
    std::string text = vexa::fileDialogFilter(filter).data();
    for (char& c : text) {
        if (c == '\t') c = '\0';
    }
    return text;
}

}  // namespace

TEST(FileDialogFilter, TheApplicationsFilter) {
    using namespace std::string_literals;
    EXPECT_EQ(list("Gameboy Advance ROMs\t*.gba\nAll Files\t*.*"),
              "Gameboy Advance ROMs (*.gba)\0*.gba\0All Files (*.*)\0*.*\0"s);
}

TEST(FileDialogFilter, Lines) {
    using namespace std::string_literals;
    struct Case {
        const char* filter;
        std::string list;
    } cases[] = {
        // Commas stay in the description and become semicolons in the patterns.
        {"Images\t*.png,*.bmp", "Images (*.png,*.bmp)\0*.png;*.bmp\0"s},
        // A line with two tabs is skipped; the lines around it keep their order.
        {"A\t*.a\nB\t*.b\t*.c\nC\t*.c", "A (*.a)\0*.a\0C (*.c)\0*.c\0"s},
        // One line without a tab: an empty list.
        {"Just a description", ""},
        {"", ""},
        {nullptr, ""},
        {"\n\nA\t*.a\n", "A (*.a)\0*.a\0"s},
        // Only LF separates lines: a CR stays in the text.
        {"A\t*.a\r\nB\t*.b", "A (*.a\r)\0*.a\r\0B (*.b)\0*.b\0"s},
        {"\xE6\x97\xA5\xE6\x9C\xAC\t*.txt", "\xE6\x97\xA5\xE6\x9C\xAC (*.txt)\0*.txt\0"s},
    };
    for (const Case& c : cases) EXPECT_EQ(list(c.filter), c.list) << (c.filter ? c.filter : "(null)");
}

TEST(FileDialogFolder, SlashesBecomeBackslashes) {
    EXPECT_STREQ(vexa::fileDialogFolder("C:/Games/GBA/").data(), "C:\\Games\\GBA\\");
    EXPECT_STREQ(vexa::fileDialogFolder("C:\\mixed/path").data(), "C:\\mixed\\path");
    EXPECT_STREQ(vexa::fileDialogFolder("").data(), "");
    EXPECT_STREQ(vexa::fileDialogFolder(nullptr).data(), "");
}
