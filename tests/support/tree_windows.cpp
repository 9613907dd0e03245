/*
 * Lists and deletes folders through the wide Win32 calls. Both public functions first turn their
 * path into its extended form, and the helpers below then only append names to it, so deeper paths
 * keep the prefix.
 */
#include <windows.h>

#include <algorithm>

#include "core/utf.h"
#include "tests/support/tree.h"

namespace {

// The "\\?\" form of a path, which Windows takes beyond 260 characters.
std::wstring extended(const std::string& path) {
    core::utf16_copy given(path.c_str());
    // Asked with no buffer, the call returns the size including the final null; the second call
    // returns the length without it. For "C:\a" that is 5, then 4.
    DWORD room = GetFullPathNameW(given, 0, nullptr, nullptr);
    if (room == 0) return given.data();
    std::wstring full(room, L'\0');
    DWORD length = GetFullPathNameW(given, room, &full[0], nullptr);
    if (length == 0 || length >= room) return given.data();
    // Stopping at 3 characters keeps the separator of a drive root such as "C:\".
    full.resize(length);
    // "\\?\" paths are taken literally: a doubled separator would name nothing.
    while (full.size() > 3 && full.back() == L'\\') full.pop_back();
    if (full.compare(0, 4, L"\\\\?\\") == 0 || full.compare(0, 4, L"\\\\.\\") == 0) return full;
    // A network path "\\server\share" becomes "\\?\UNC\server\share".
    if (full.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::vector<std::wstring> names_in(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        std::wstring name = found.cFileName;
        // Keeping these two would make remove_extended recurse into the same folder or its parent.
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

void remove_extended(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        // names_in has closed its search before the first deletion, and the folder must be empty
        // before RemoveDirectoryW takes it.
        for (const std::wstring& name : names_in(path)) remove_extended(path + L"\\" + name);
        RemoveDirectoryW(path.c_str());
    } else {
        DeleteFileW(path.c_str());
    }
}

}  // namespace

std::vector<std::string> folder_names(const std::string& folder) {
    std::vector<std::string> names;
    for (const std::wstring& name : names_in(extended(folder)))
        names.push_back(core::utf8_copy(name.c_str()).data());
    std::sort(names.begin(), names.end());
    return names;
}

void remove_tree(const std::string& path) {
    remove_extended(extended(path));
}
