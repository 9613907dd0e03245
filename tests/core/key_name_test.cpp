/*
 * Pins the numbering of input keys against their names in both directions. Fixed codes 0 to 123
 * come first; joypads follow from 124 in blocks of 109 slots, so a joypad code is 124 + 109 *
 * joypad + slot. Tables fix single values, then two sweeps over the whole range check that a name
 * leads back to its code and that codes share no name but "none". The last tests cover the buffer
 * that joypad names share and the mapping from virtual keys.
 */
#include "core/key_name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// An unknown name gives 0, the code of "none", so the result alone does not tell the two apart. An
// axis or button number needs both digits, so "axis1" fails, while text after a complete number,
// as in "axis07xyz", is ignored. A direction allows no such tail: "upx" gives 0.
TEST(KeyName, CodesOfNames) {
    struct Case {
        const char* name;
        uint16_t code;
    } cases[] = {
        {"none", 0},
        {"escape", 1},
        {"f1", 2},
        {"f12", 13},
        {"num_1", 18},
        {"num_0", 27},
        {"a", 37},
        {"z", 62},
        {"pad_1", 71},
        {"pad_0", 80},
        {"up", 89},
        {"right", 92},
        {"tab", 93},
        {"return", 94},
        {"spacebar", 95},
        {"menu", 104},
        {"keyboard.limit", 105},
        {"mouse.x", 106},
        {"mouse.button00", 108},
        {"mouse.button15", 123},
        {"Escape", 0},
        {"mouse.limit", 0},
        {"", 0},
        {"joypad00.up", 125},
        {"joypad00.down", 126},
        {"joypad00.left", 127},
        {"joypad00.right", 128},
        {"joypad00.axis00", 129},
        {"joypad00.axis07", 136},
        {"joypad00.button00", 137},
        {"joypad15.button95", 1867},
        {"joypad16.up", 0},
        {"joypad00.axis08", 0},
        {"joypad00.button96", 0},
        {"joypad01.upx", 0},
        {"joypad01.", 0},
        {"joypad01.axis", 0},
        {"joypad01.axis1", 0},
        {"joypad01.button9", 0},
        {"joypad00.axis07xyz", 136},
        {"joypad5", 0},
        {"joypad", 0},
        {"joypad0:.up", 1215},  // the two characters need not be digits: joypad 10
        {"Joypad00.up", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(core::key_code(c.name), c.code);
    }
    EXPECT_EQ(core::key_code(nullptr), 0);
}

TEST(KeyName, NamesOfCodes) {
    struct Case {
        // Wider than the 16 bits of a code, so that rows can go past 65535.
        uint32_t code;
        const char* name;
    } cases[] = {
        {0, "none"},
        {1, "escape"},
        {36, "page_down"},
        {104, "menu"},
        {105, "keyboard.limit"},
        {123, "mouse.button15"},
        {124, "none"},  // slot 0 of joypad 0
        {125, "joypad00.up"},
        {128, "joypad00.right"},
        {129, "joypad00.axis00"},
        {136, "joypad00.axis07"},
        {137, "joypad00.button00"},
        {232, "joypad00.button95"},
        {233, "none"},  // slot 0 of joypad 1
        {234, "joypad01.up"},
        {1215, "joypad10.up"},
        {1867, "joypad15.button95"},
        {1868, "none"},
        {65535, "none"},
        {65536, "none"},
        {65537, "escape"},  // taken modulo 65536
        {65536 + 125, "joypad00.up"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_STREQ(core::key_name(c.code), c.name);
    }
}

TEST(KeyName, JoypadCodes) {
    EXPECT_EQ(core::joypad_code(0, 0), 124);
    EXPECT_EQ(core::joypad_code(0, 1), 125);
    EXPECT_EQ(core::joypad_code(1, 0), 233);
    // The highest code: 124 + 109 * 15 + 108 = 1867.
    EXPECT_EQ(core::joypad_code(15, 108), 1867);
    EXPECT_EQ(core::joypad_code(16, 1), 0);
    // Without the range check, 109 * 0xFFFFFFFF would wrap in 32 bits to -109, and 124 - 109 + 1 =
    // 16 is the code of a keyboard key.
    EXPECT_EQ(core::joypad_code(0xFFFFFFFF, 1), 0);
    EXPECT_EQ(core::joypad_code(0, 65536), 124);  // the slot is not checked; cut to 16 bits
}

TEST(KeyName, EveryNamedCodeComesBackThroughItsName) {
    for (uint32_t code = 0; code < 124; code++) {
        SCOPED_TRACE(code);
        EXPECT_EQ(core::key_code(core::key_name(code)), code);
    }
    for (uint32_t joypad = 0; joypad < 16; joypad++) {
        // Slot 0 is left out because its code reads "none", which comes back as 0 and not as, say,
        // 233.
        for (uint32_t slot = 1; slot <= 108; slot++) {
            uint16_t code = core::joypad_code(joypad, slot);
            SCOPED_TRACE(code);
            char name[core::key_name_size];
            core::copy_key_name(name, code);
            EXPECT_EQ(core::key_code(name), code) << name;
        }
    }
}

TEST(KeyName, EveryCodeHasAnUnambiguousName) {
    // Distinct codes never share a name, except the unassigned ones that all read "none".
    std::string seen[1868];
    for (uint32_t code = 0; code < 1868; code++) {
        // The copy is needed: the next joypad name overwrites the buffer that this one is read
        // from.
        seen[code] = core::key_name(code);
        // Strictly less, since the terminator takes one byte of key_name_size.
        ASSERT_LT(seen[code].size(), core::key_name_size);
        if (seen[code] == "none") continue;
        for (uint32_t other = 0; other < code; other++) ASSERT_NE(seen[other], seen[code]) << code;
    }
}

TEST(KeyName, JoypadNamesShareOneBuffer) {
    const char* first = core::key_name(125);
    char copy[core::key_name_size];
    EXPECT_EQ(core::copy_key_name(copy, 125), copy);
    const char* second = core::key_name(234);
    EXPECT_EQ(first, second);  // the next joypad name overwrote the first
    EXPECT_STREQ(second, "joypad01.up");
    EXPECT_STREQ(copy, "joypad00.up");

    // The longest name fits the documented buffer size exactly.
    char exact[core::key_name_size];
    // The filler holds no zero, so the length measured below depends on the terminator that
    // copy_key_name writes. "joypad15.button95" has 17 characters, which makes key_name_size 18.
    memset(exact, 'x', sizeof exact);
    core::copy_key_name(exact, 1867);
    EXPECT_EQ(strlen(exact), core::key_name_size - 1);
}

// Digits lead to the num_ keys, whose codes run from 1 to 9 and then 0: '1' is 18, '9' is 26 and
// '0' is 27. The value is judged at its full width, so 0x10041 gives 0 although its low byte is
// 'A'.
TEST(KeyName, VirtualKeys) {
    struct Case {
        uintptr_t vk;
        uint16_t code;
    } cases[] = {
        {'0', 27}, {'1', 18}, {'9', 26}, {'A', 37}, {'Z', 62}, {112, 2},  // F1
        {123, 13},                                                        // F12
        {124, 0},                                                         // F13
        {9, 93},   {13, 94},  {27, 1},   {32, 95},  {33, 35},  {34, 36}, {35, 34},     {36, 33},
        {37, 91},  {38, 89},  {39, 92},  {40, 90},  {45, 31},  {46, 32}, {8, 0},  // backspace
        {16, 0},                                                                  // shift
        {'a', 0},  // lower-case letters are not virtual keys
        {0, 0},    {47, 0},   {58, 0},   {64, 0},   {91, 0},   {255, 0}, {0x10041, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vk);
        EXPECT_EQ(core::virtual_key_code(c.vk), c.code);
    }
    // Every mapped virtual key lands on the key whose name it carries.
    for (char letter = 'A'; letter <= 'Z'; letter++) {
        // Key names use lower-case letters, so 'Q' is looked up as "q".
        char name[2] = {static_cast<char>(letter - 'A' + 'a'), 0};
        EXPECT_EQ(core::virtual_key_code(static_cast<uintptr_t>(letter)), core::key_code(name));
    }
    for (char digit = '0'; digit <= '9'; digit++) {
        char name[6] = {'n', 'u', 'm', '_', digit, 0};
        EXPECT_EQ(core::virtual_key_code(static_cast<uintptr_t>(digit)), core::key_code(name));
    }
}
