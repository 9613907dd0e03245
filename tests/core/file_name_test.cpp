// The rules of file names: where a path's own name starts, which names Windows takes as
// exactly that file, and which archive entries may become a file in a folder.

#include "core/file_name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/scratch.h"

// Holds three functions of core to tables of names: one finds where the last part of a path
// begins, one gives that part of an archive entry only when the whole entry is acceptable, and one
// judges a single name. Each row is run under SCOPED_TRACE, so a failure tells which name caused
// it. The last test goes to the disk: it takes names the judging function accepts, creates them in
// a scratch folder and compares the folder's listing. The tests share no state and can run in any
// order.
TEST(FileName, TheNameOfAPathStartsAfterItsLastSeparator) {
    struct {
        const char* name;
        // Both slashes separate, even mixed: the last one in "a\\b/c\\Zarvona.GbA" is a backslash.
        // A path that ends in a separator has an empty name, not the name of its last folder.
        const char* base;
    } cases[] = {
        {"ZARVONA (Japan).gba", "ZARVONA (Japan).gba"},
        {"roms/Zarvona.GBA", "Zarvona.GBA"},
        {"a\\b/c\\Zarvona.GbA", "Zarvona.GbA"},
        {".gba", ".gba"},
        {"roms.gba/", ""},
        {"Zarvona.gba.zip", "Zarvona.gba.zip"},
        {"Zarvona.gb", "Zarvona.gb"},
        {"Zarvona.gbax", "Zarvona.gbax"},
        {"Zarvona gba", "Zarvona gba"},
        {"gba", "gba"},
        {"C:\\roms\\Zarvona.gba", "Zarvona.gba"},
        {"\\\\server\\share\\Zarvona.gba", "Zarvona.gba"},
        {"/home/player/roms/", ""},
        {"", ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Equal text would also pass for a copy, so the address is compared next:
        // "roms/Zarvona.GBA" has 16 characters and its name 11, which puts the result at offset 5.
        // For an empty name that is the terminating zero.
        EXPECT_STREQ(core::file_name_part(c.name), c.base);
        // Inside the text itself.
        EXPECT_EQ(core::file_name_part(c.name), c.name + strlen(c.name) - strlen(c.base));
    }
}

// The folders count as well as the name: ".." is refused as a whole part of the path, wherever it
// stands and after either slash, while "a..b" and "...c" are ordinary folders. The last part must
// also pass as a name, which refuses "roms/CON.gba".
TEST(FileName, GivesTheFileNameOfAnEntryThatStaysInItsFolders) {
    struct {
        // One literal below is split after \xAE because a hex escape takes in every hex digit that
        // follows it, here the "ab" of "abg".
        std::string name;
        const char* file;  // null: refused
    } cases[] = {
        {"ZARVONA (Japan).gba", "ZARVONA (Japan).gba"},
        {"roms/ZARVONA (Japan).gba", "ZARVONA (Japan).gba"},
        {"roms\\old\\Zarvona.gba", "Zarvona.gba"},  // written on Windows by older archivers
        {"./roms/Zarvona.gba", "Zarvona.gba"},
        {"a..b/...c/Zarvona.gba", "Zarvona.gba"},
        {"\xE3\x83\xAD\xE3\x83\xA0/\xE3\x82\xBC.gba", "\xE3\x82\xBC.gba"},
        {"../Zarvona.gba", nullptr},
        {"roms/../../Zarvona.gba", nullptr},
        {"a/b\\..\\c.gba", nullptr},
        {"..\\Zarvona.gba", nullptr},
        {"roms/..", nullptr},
        {"/etc/Zarvona.gba", nullptr},
        {"\\\\server\\share\\Zarvona.gba", nullptr},
        {"C:/Zarvona.gba", nullptr},
        {"C:\\Zarvona.gba", nullptr},
        {"C:Zarvona.gba", nullptr},
        {"roms/Zarvona.gba:stream", nullptr},
        {"roms/CON.gba", nullptr},
        {"roms/Zarvona.gba.", nullptr},
        {"roms/ROM\xE2\x80\xAE"
         "abg.txt.gba",
         nullptr},  // shows as "ROMgba.txt"
        {"roms/", nullptr},
        {"", nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The result points into the row's own string, so it is good only while that string lives
        // unchanged.
        const char* file = core::entry_file_name(c.name.c_str());
        if (c.file) {
            // A wrong refusal ends the whole test here, later rows included; a wrong text is
            // recorded and the loop goes on.
            ASSERT_NE(file, nullptr);
            EXPECT_STREQ(file, c.file);
            // Inside the name itself.
            EXPECT_EQ(file, c.name.c_str() + c.name.size() - strlen(c.file));
        } else {
            EXPECT_EQ(file, nullptr);
        }
    }
    // Stands outside the table because a std::string cannot be made from a null pointer.
    EXPECT_EQ(core::entry_file_name(nullptr), nullptr);
}

// Device names are refused in any letter case, with any extension and with a space before the dot,
// but only as the whole stem: "con.gba" is refused, "CONSOLE.gba" and "COM10.gba" are not. For
// length, 255 letters pass and 256 do not; 254 letters and one emoji make 258 bytes or 256 UTF-16
// units, too long by either count.
TEST(FileName, TellsWhichNamesAreSafeToCreateInAFolder) {
    struct {
        std::string name;
        bool safe;
    } cases[] = {
        {"ZARVONA (Japan).gba", true},
        {"\xE3\x82\xBC\xE3\x83\xAB\xE3\x83\x9C\xE3\x83\x8A.gba", true},
        {"\xF0\x9F\x8E\xAE game.gba", true},
        {".gba", true},
        {"a..gba", true},
        {" leading space.gba", true},
        {"CONSOLE.gba", true},
        {"COM10.gba", true},
        {"LPT.gba", true},
        {"NULL.gba", true},
        {"con-game.gba", true},
        {"\xEF\xBF\xBD.gba", true},  // U+FFFD spelled out
        {std::string(255, 'a'), true},
        {"", false},
        {".", false},
        {"..", false},
        {"...", false},
        {"../Zarvona.gba", false},
        {"..\\Zarvona.gba", false},
        {"roms/Zarvona.gba", false},
        {"C:Zarvona.gba", false},
        {"Zarvona.gba:stream", false},
        {"Zarvona.gba.", false},
        {"Zarvona.gba ", false},
        {"Zar<vona.gba", false},
        {"Zar>vona.gba", false},
        {"Zar\"vona.gba", false},
        {"Zar|vona.gba", false},
        {"Zar?vona.gba", false},
        {"Zar*vona.gba", false},
        {"Zar\tvona.gba", false},
        {"Zar\x1Fvona.gba", false},
        {"Zar\x7Fvona.gba", false},
        // Bidirectional controls, which show a name as another: each end of each range.
        {"ROM\xE2\x80\xAE"
         "abg.txt.gba",
         false},                         // U+202E, the override
        {"ROM\xE2\x80\xAA.gba", false},  // U+202A
        {"ROM\xE2\x81\xA6.gba", false},  // U+2066
        {"ROM\xE2\x81\xA9.gba", false},  // U+2069
        {"ROM\xE2\x80\x8E.gba", false},  // U+200E
        {"ROM\xE2\x80\x8F.gba", false},  // U+200F
        {"ROM\xD8\x9C.gba", false},      // U+061C
        // Their neighbours are letters and spaces of their own.
        {"ROM\xE2\x80\xA9.gba", true},  // U+2029
        {"ROM\xE2\x80\xAF.gba", true},  // U+202F
        {"ROM\xE2\x81\xA5.gba", true},  // U+2065
        {"ROM\xE2\x81\xAA.gba", true},  // U+206A
        {"ROM\xE2\x80\x8D.gba", true},  // U+200D
        {"ROM\xE2\x80\x90.gba", true},  // U+2010
        {"ROM\xD8\x9B.gba", true},      // U+061B
        {"CON", false},
        {"con.gba", false},
        {"Nul.tar.gba", false},
        {"PRN.gba", false},
        {"aux", false},
        {"COM1.gba", false},
        {"com9", false},
        {"COM0.gba", false},
        {"LPT1.gba", false},
        {"lpt9.gba", false},
        {"COM\xC2\xB9.gba", false},
        {"LPT\xC2\xB3", false},
        {"CONIN$.gba", false},
        {"conout$", false},
        {"NUL .gba", false},
        {"Zar\xFFvona.gba", false},  // not UTF-8
        {"Zar\xC3vona.gba", false},
        {std::string(256, 'a'), false},
        {std::string(127, 'a') + "\xF0\x9F\x8E\xAE", true},  // 129 UTF-16 units
        {std::string(254, 'a') + "\xF0\x9F\x8E\xAE", false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(core::is_safe_file_name(c.name.c_str()), c.safe);
    }
    EXPECT_FALSE(core::is_safe_file_name(nullptr));
}

TEST(FileName, ASafeNameCreatesExactlyThatFileInItsFolder) {
    scratch_directory scratch;
    // Accepted names that lie close to refused ones: two dots in a row, a device name as the
    // beginning of a longer word, and text beyond ASCII with a space in it.
    const char* names[] = {"ZARVONA (Japan).gba", "\xE3\x83\xAD\xE3\x83\xA0 \xC3\xA9t\xC3\xA9.gba", "a..gba",
                           "CONSOLE.gba"};
    for (const char* name : names) {
        ASSERT_TRUE(core::is_safe_file_name(name));
        scratch.write(name, {1, 2, 3});
        std::vector<std::string> found;
        // Listing the folder, instead of asking for the file by name, also shows a name that was
        // changed on the way or a second file.
        for (auto& entry : std::filesystem::directory_iterator(scratch.native())) {
            auto text = entry.path().filename().u8string();
            // Copied character by character because u8string gives a std::string in C++17 but a
            // std::u8string from C++20 on.
            found.emplace_back(text.begin(), text.end());
        }
        EXPECT_EQ(found, std::vector<std::string>{name});
        // The next name needs an empty folder: with this file left, its listing would have two
        // entries and the comparison would fail.
        std::filesystem::remove(scratch.native(name));
    }
}
