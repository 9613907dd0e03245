/*
 * Lists and deletes folders through std::filesystem with error codes, so that a failing file
 * operation ends a loop or is passed over instead of throwing.
 */
#include <algorithm>
#include <filesystem>

#include "tests/support/tree.h"

namespace fs = std::filesystem;

std::vector<std::string> folder_names(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code failed;
    for (fs::directory_iterator entry(fs::u8path(folder), failed), end; !failed && entry != end;
         entry.increment(failed)) {
        auto name = entry->path().filename().u8string();
        names.emplace_back(name.begin(), name.end());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void remove_tree(const std::string& path) {
    fs::path root = fs::u8path(path);
    std::error_code ignored;
    // The root must be readable before the iterator opens it; likewise each folder below gets its
    // permissions before increment descends into it.
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (fs::recursive_directory_iterator entry(root, ignored), end; !ignored && entry != end;
         entry.increment(ignored))
        fs::permissions(entry->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root, ignored);
}
