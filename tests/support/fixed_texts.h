#pragma once

#include <string>

// The texts whose every word is fixed, as the patcher has always shown them in its
// message window, in one table: the tests that pin this wording take it from here. Other
// tests take their texts from the catalogue's keys (job/messages.h). Each is paragraphs
// with "\n" between them; where the window breaks their lines is its own choice.
namespace fixed_text {

inline constexpr char success[] = "Boing! Patching successful!\nPlease press OK to exit.";
inline constexpr char romWrite[] = "Unable to write to ROM file.";
inline constexpr char backupWrite[] = "Unable to write backup file.\nPatching aborted.";
inline constexpr char corrupted[] = "Error: UPS patch is corrupted.\nPlease re-download.";
// {size} stands for the original's size as the message gives it (see sized).
inline constexpr char wrongRom[] =
    "Error: this is not the original ZARVONA ROM file.\nPlease make sure you have the original, unmodified "
    "Japanese ZARVONA ROM, and run this program again.\nThe ZARVONA ROM is {size} in size.";
inline constexpr char patchMissing[] =
    "Error: ZARVONA patch file (zarvona.ups) not found!\nPlease re-download.";

}  // namespace fixed_text

// The message with the file's name in place of {file}.
inline std::string naming(const std::string& message, const std::string& file) {
    std::string text = message;
    size_t at = text.find("{file}");
    if (at != std::string::npos) text.replace(at, 6, file);
    return text;
}

// The message with the size in place of {size}.
inline std::string sized(const std::string& message, const std::string& size) {
    std::string text = message;
    size_t at = text.find("{size}");
    if (at != std::string::npos) text.replace(at, 6, size);
    return text;
}
