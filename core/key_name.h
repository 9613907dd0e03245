#pragma once

#include <cstdint>

// One flat numbering of every input the program can name: 1 to 104 keyboard keys,
// 105 the end of the keyboard range, 106 and 107 the mouse axes, 108 to 123 mouse
// buttons 0 to 15, then 16 joypads of 109 codes each from 124 on (slot 0 unassigned,
// 1 to 4 up, down, left, right, 5 to 12 axes 0 to 7, 13 to 108 buttons 0 to 95).
// Code 0 and every code without a name read as "none".

namespace core {

// 124 + 109 * joypad + slot, cut to 16 bits, for joypads 0 to 15; 0 for any other
// joypad. The slot is not checked.
uint16_t joypad_code(uint32_t joypad, uint32_t slot);

// The code of a canonical name, compared byte for byte; 0 when the name is not one
// (or is null). Joypad names take the joypad and axis or button numbers as two
// characters each; characters after an axis or button number are ignored.
uint16_t key_code(const char* name);

// The canonical name of code modulo 65536. Joypad names are formatted into one
// buffer shared by every call, which the next call for a joypad code overwrites:
// copy the text (copy_key_name) before asking again. For the GUI thread only.
const char* key_name(uint32_t code);

// The longest name, "joypad15.button95", with its terminator.
constexpr uint32_t key_name_size = 18;

// Copies key_name(code) into buffer, which has room for key_name_size bytes, and
// returns buffer.
char* copy_key_name(char* buffer, uint32_t code);

// The code of a Windows virtual-key code: digits, letters, F1 to F12, Tab, Enter,
// Escape, Space, the page, arrow, Home, End, Insert and Delete keys; 0 for the rest.
uint16_t virtual_key_code(uintptr_t vk);

}  // namespace core
