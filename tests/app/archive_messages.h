#pragma once

#include <initializer_list>
#include <string>

#include "job/messages.h"
#include "tests/support/fixed_texts.h"

// The window's messages about a ROM inside a .zip archive, as the catalogue words them;
// {file} stands for the name of the ROM's file beside the archive, {size} for the
// original's size as the message gives it.
inline std::string windowWords(std::initializer_list<const char*> keys) {
    std::string text;
    for (const char* key : keys) {
        if (!text.empty()) text += "\n";
        text += say(key, Voice::window, {{"{kind}", ".zip"}, {"{original_size}", "{size}"}}).data();
    }
    return text;
}

inline const std::string archiveSuccessMessage = windowWords({"success", "success.archive", "success.next"});
// A ROM translated already, turned back into the Japanese original: over the ROM file, and
// from a .zip file beside it.
inline const std::string restoredMessage = windowWords({"original", "original.rom", "success.next"});
inline const std::string archiveRestoredMessage =
    windowWords({"original", "original.archive", "success.next"});
inline const std::string fileExistsMessage = windowWords({"nameTaken"});
inline const std::string noRomMessage = windowWords({"noRom"});
inline const std::string severalRomsMessage = windowWords({"severalRoms"});
inline const std::string damagedArchiveMessage = windowWords({"damagedArchive"});
inline const std::string unsupportedArchiveMessage = windowWords({"unsupportedArchive"});
inline const std::string encryptedArchiveMessage = windowWords({"encryptedArchive"});
inline const std::string wrongArchiveRomMessage = windowWords({"wrongArchiveRom", "wrongRom.next"});
inline const std::string unusableNameMessage = windowWords({"unusableEntryName"});
