#pragma once

#include <string>

// The patcher's messages about a ROM inside a .zip archive, as the tests expect them;
// {file} stands for the name of the ROM's file beside the archive.

inline const char archiveSuccessMessage[] =
    "Boing! Patching successful!\nThe patched ROM was saved beside the .zip file as\n{file}\n"
    "The .zip file was not changed.\nPlease press OK to exit.";
inline const char fileExistsMessage[] =
    "Error: a file named\n{file}\nalready exists beside the .zip file.\n"
    "Nothing was written. Move or rename that file\nand run this program again.";
inline const char noRomMessage[] =
    "Error: this .zip file holds no Game Boy Advance\nROM (no file ending in .gba).\n"
    "Please choose the .zip file that holds the\nJapanese ZARVONA ROM, or the ROM itself.";
inline const char severalRomsMessage[] =
    "Error: this .zip file holds more than one Game\nBoy Advance ROM (files ending in .gba).\n"
    "Please unpack the Japanese ZARVONA ROM from it\nand choose that file.";
inline const char damagedArchiveMessage[] =
    "Error: this .zip file is damaged.\nPlease download it again, or unpack the ROM\n"
    "with another program and choose that file.";
inline const char unsupportedArchiveMessage[] =
    "Error: this program cannot unpack the ROM from\nthis .zip file (it may be encrypted, split into\n"
    "parts, or made in an unusual way).\nPlease unpack the ROM with another program\nand choose that file.";

// {size} stands for the original's size as the message gives it.
inline const char wrongArchiveRomMessage[] =
    "Error: no file in this .zip file is the original\nZARVONA ROM that this patch needs.\n"
    "Please make sure you have the original, unmodified\nJapanese ZARVONA ROM, and run this program again.\n"
    "The ZARVONA ROM is {size} in size.";
inline const char unusableNameMessage[] =
    "Error: the ROM in this .zip file has a name that\ncannot be a file name on Windows, so it cannot\n"
    "be saved beside the .zip file.\nPlease unpack the ROM with another program\nand choose that file.";

// The message with the file's name in place of {file}.
inline std::string naming(const char* message, const std::string& file) {
    std::string text = message;
    size_t at = text.find("{file}");
    if (at != std::string::npos) text.replace(at, 6, file);
    return text;
}

// The message with the size in place of {size}.
inline std::string sized(const char* message, const std::string& size) {
    std::string text = message;
    size_t at = text.find("{size}");
    if (at != std::string::npos) text.replace(at, 6, size);
    return text;
}
