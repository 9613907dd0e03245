#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// A fresh directory under the system's temporary directory, removed with everything
// in it when the object goes. Paths are handed out as UTF-8 texts.
class scratch_directory {
public:
    scratch_directory();
    ~scratch_directory();
    scratch_directory(const scratch_directory&) = delete;
    scratch_directory& operator=(const scratch_directory&) = delete;

    // UTF-8 path of name inside the directory.
    std::string path(const std::string& name = "") const;
    std::filesystem::path native(const std::string& name = "") const;

    // A path inside the directory, of a file not made yet, whose absolute form is
    // exactly `units` UTF-16 units long: Japanese folder names, made here, and a name
    // ending in ".gba". Empty when the directory's own path leaves no room.
    std::string long_path(uint32_t units) const;
    // The names in the directory itself, sorted, in UTF-8.
    std::vector<std::string> names() const;

    void write(const std::string& name, const std::vector<uint8_t>& bytes) const;
    std::vector<uint8_t> read(const std::string& name) const;
    bool exists(const std::string& name) const;

private:
    std::filesystem::path root;
};

// Bytes of a pattern that differs from block to block, for files of any length.
std::vector<uint8_t> pattern_bytes(size_t length, uint32_t seed = 1);
