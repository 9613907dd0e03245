#pragma once

#include <string>
#include <vector>

// Folders seen and removed whatever the length of their paths. The standard library's
// folder listing under mingw stops at 260 characters; these go as far as the system does.

// The names in a folder (a UTF-8 path), sorted, in UTF-8; empty when it cannot be read.
std::vector<std::string> folder_names(const std::string& folder);

// Deletes a file, or a folder with everything in it, clearing what keeps things from
// being deleted (read-only attributes, missing write permissions) first. Errors are
// ignored: what cannot be deleted stays.
void remove_tree(const std::string& path);
