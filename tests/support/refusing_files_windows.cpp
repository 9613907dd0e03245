/*
 * Puts files and folders into states where Windows refuses a write, and undoes them when the
 * object goes. Each constructor tries to bring about its state and, when it can't, leaves the
 * reason in why_not instead of throwing, so that text has to be looked at before the state is
 * relied on.
 */
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "core/utf.h"
#include "tests/support/refusing_files.h"

tiny_disk::tiny_disk() {
    const wchar_t* root = _wgetenv(L"ZARVONA_TINY_DISK");
    if (!root || !*root) {
        why_not = "no small disk was mounted for this run (ZARVONA_TINY_DISK is not set)";
        return;
    }
    ULARGE_INTEGER available, total, free;
    // The size limit keeps a variable that names an ordinary disk from being accepted, since a
    // test may fill this one.
    if (!GetDiskFreeSpaceExW(root, &available, &total, &free) || total.QuadPart > 4 * capacity) {
        why_not = "ZARVONA_TINY_DISK does not name a small disk";
        return;
    }
    std::random_device random;
    std::filesystem::path fresh = std::filesystem::path(root) / ("test-" + std::to_string(random()));
    std::error_code failed;
    // A folder that already exists also gives false, so the destructor's remove_all can't take one
    // made elsewhere.
    if (!std::filesystem::create_directory(fresh, failed)) {
        why_not = "no directory on the small disk";
        return;
    }
    core::utf8_copy text(fresh.wstring().c_str());
    directory = text.data();
}

tiny_disk::~tiny_disk() {
    if (directory.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::u8path(directory), ignored);
}

std::string tiny_disk::path(const std::string& name) const {
    return name.empty() ? directory : directory + "\\" + name;
}

read_only_file::read_only_file(const std::string& path_) : path(path_) {
    core::utf16_copy wide(path.c_str());
    if (!SetFileAttributesW(wide, FILE_ATTRIBUTE_READONLY)) {
        why_not = "SetFileAttributesW failed";
        return;
    }
    // The attribute alone proves nothing, so a real open for writing is tried; OPEN_EXISTING
    // leaves the content as it is.
    HANDLE handle = CreateFileW(wide, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
        why_not = "the read-only file still opens for writing (Wine running as root lets it)";
    }
}

read_only_file::~read_only_file() {
    // Windows won't delete a read-only file through DeleteFileW, so the attribute must go before
    // cleanup.
    SetFileAttributesW(core::utf16_copy(path.c_str()), FILE_ATTRIBUTE_NORMAL);
}

locked_file::locked_file(const std::string& path) {
    // Sharing only reading makes other opens for writing or deletion fail while this handle lives.
    HANDLE opened = CreateFileW(core::utf16_copy(path.c_str()), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        why_not = "the file did not open";
        return;
    }
    handle.reset(opened, CloseHandle);
}

closed_folder::closed_folder(const std::string& path_) : path(path_) {
    why_not = "Wine keeps no folder that refuses new files while its files take writes";
}

closed_folder::~closed_folder() {}
