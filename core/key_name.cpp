/*
 * Turns input codes into names and back by two routes: codes below 124 index the names table, and
 * joypad codes are computed from a joypad number and a slot. key_code searches the table first and
 * then parses the joypad form, and key_name undoes the same arithmetic. virtual_key_code returns
 * table positions as plain numbers, so a change in the order of names must be carried over to it.
 * The text buffer that key_name fills for joypad codes is the only state that changes between
 * calls.
 */
#include "core/key_name.h"

#include <cstdio>
#include <cstring>

namespace core {

namespace {

constexpr uint32_t named_codes = 124;  // codes below this have a fixed name
constexpr uint32_t joypad_first = 124;
constexpr uint32_t joypad_codes = 109;
constexpr uint32_t joypads = 16;

// clang-format off
const char* const names[] = {
    "none",
    "escape", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12",
    "print_screen", "scroll_lock", "pause",
    "tilde", "num_1", "num_2", "num_3", "num_4", "num_5", "num_6", "num_7", "num_8", "num_9", "num_0",
    "dash", "equal", "backspace",
    "insert", "delete", "home", "end", "page_up", "page_down",
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
    "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z",
    "lbracket", "rbracket", "backslash", "semicolon", "apostrophe", "comma", "period", "slash",
    "pad_1", "pad_2", "pad_3", "pad_4", "pad_5", "pad_6", "pad_7", "pad_8", "pad_9", "pad_0",
    "point", "enter", "add", "subtract", "multiply", "divide",
    "num_lock", "caps_lock",
    "up", "down", "left", "right",
    "tab", "return", "spacebar",
    "lctrl", "rctrl", "lalt", "ralt", "lshift", "rshift", "lsuper", "rsuper", "menu",
    "keyboard.limit",
    "mouse.x", "mouse.y",
    "mouse.button00", "mouse.button01", "mouse.button02", "mouse.button03",
    "mouse.button04", "mouse.button05", "mouse.button06", "mouse.button07",
    "mouse.button08", "mouse.button09", "mouse.button10", "mouse.button11",
    "mouse.button12", "mouse.button13", "mouse.button14", "mouse.button15",
};
// clang-format on
static_assert(sizeof names / sizeof names[0] == named_codes, "one name for every named code");

// In slot order: slot 1 is directions[0], so both conversions shift by one.
const char* const directions[4] = {"up", "down", "left", "right"};

char formatted[key_name_size];

// Two characters read as a two-digit number, modulo 256; they need not be digits.
uint32_t two_digits(const char* text) {
    // A character below '0' wraps round in unsigned arithmetic, and the mask brings the result
    // back to 0 to 255. "1:" gives 10 * 1 + 10 = 20.
    uint32_t tens = static_cast<unsigned char>(text[0]) - uint32_t('0');
    uint32_t ones = static_cast<unsigned char>(text[1]) - uint32_t('0');
    return (10 * tens + ones) & 0xFF;
}

bool starts_with(const char* text, const char* prefix) {
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

// The slot named by what follows "joypadNN": 0 when it names none.
uint32_t joypad_slot(const char* rest) {
    for (uint32_t i = 0; i < 4; i++) {
        // strcmp also demands that the name ends here, so ".upper" is no direction.
        if (rest[0] == '.' && strcmp(rest + 1, directions[i]) == 0) return 1 + i;
    }
    if (starts_with(rest, ".axis")) {
        const char* number = rest + 5;
        // Tested in this order, so that a name cut off after ".axis" or after one digit is not
        // read beyond its terminator.
        if (!number[0] || !number[1]) return 0;
        uint32_t axis = two_digits(number);
        return axis < 8 ? axis + 5 : 0;
    }
    if (starts_with(rest, ".button")) {
        const char* number = rest + 7;
        if (!number[0] || !number[1]) return 0;
        uint32_t button = two_digits(number);
        // Button 95 gives 108, the last slot of a joypad; 96 would run into the codes of the next
        // one.
        return button < 96 ? button + 13 : 0;
    }
    return 0;
}

}  // namespace

uint16_t joypad_code(uint32_t joypad, uint32_t slot) {
    if (joypad >= joypads) return 0;
    // For slots below 109 the largest code is 124 + 109 * 15 + 108 = 1867, so the cast loses
    // nothing.
    return static_cast<uint16_t>(joypad_first + joypad_codes * joypad + slot);
}

uint16_t key_code(const char* name) {
    if (!name) return 0;
    for (uint32_t code = 0; code < named_codes; code++) {
        if (strcmp(name, names[code]) == 0) return static_cast<uint16_t>(code);
    }
    // The prefix must match before name[6] and name[7] are read, and both must be present for name
    // + 8 to lie within the text or on its terminator.
    if (!starts_with(name, "joypad") || !name[6] || !name[7]) return 0;
    uint32_t joypad = two_digits(name + 6);
    if (joypad >= joypads) return 0;
    uint32_t slot = joypad_slot(name + 8);
    // A name that names no slot is not recognised: 0, not the code of the joypad's
    // unassigned slot 0.
    return slot == 0 ? 0 : joypad_code(joypad, slot);
}

const char* key_name(uint32_t code) {
    code &= 0xFFFF;
    if (code < named_codes) return names[code];
    // The code is at least 124 here, so the subtraction cannot wrap. Code 249 gives offset 125,
    // joypad 1 and slot 16, which reads "joypad01.button03".
    uint32_t offset = code - joypad_first;
    if (offset >= joypads * joypad_codes) return "none";
    uint32_t joypad = offset / joypad_codes;
    uint32_t slot = offset % joypad_codes;
    if (slot == 0) return "none";
    if (slot <= 4) {
        snprintf(formatted, sizeof formatted, "joypad%02u.%s", joypad, directions[slot - 1]);
    } else if (slot < 13) {
        snprintf(formatted, sizeof formatted, "joypad%02u.axis%02u", joypad, slot - 5);
    } else {
        snprintf(formatted, sizeof formatted, "joypad%02u.button%02u", joypad, slot - 13);
    }
    return formatted;
}

char* copy_key_name(char* buffer, uint32_t code) {
    const char* name = key_name(code);
    memcpy(buffer, name, strlen(name) + 1);
    return buffer;
}

uint16_t virtual_key_code(uintptr_t vk) {
    // num_0 comes after num_9 in the table, while '0' comes before '1' among the virtual keys, so
    // it cannot join the range below.
    if (vk == '0') return 27;                                                   // num_0
    if (vk >= '1' && vk <= '9') return static_cast<uint16_t>(18 + (vk - '1'));  // num_1 to num_9
    if (vk >= 'A' && vk <= 'Z') return static_cast<uint16_t>(37 + (vk - 'A'));  // a to z
    if (vk >= 112 && vk <= 123) return static_cast<uint16_t>(2 + (vk - 112));   // f1 to f12
    switch (vk) {
    case 9: return 93;   // tab
    case 13: return 94;  // return
    case 27: return 1;   // escape
    case 32: return 95;  // spacebar
    case 33: return 35;  // page_up
    case 34: return 36;  // page_down
    case 35: return 34;  // end
    case 36: return 33;  // home
    case 37: return 91;  // left
    case 38: return 89;  // up
    case 39: return 92;  // right
    case 40: return 90;  // down
    case 45: return 31;  // insert
    case 46: return 32;  // delete
    default: return 0;
    }
}

}  // namespace core
