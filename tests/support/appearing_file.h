#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/file.h"
#include "core/file_system.h"

// Another program's file that appears at a path while a write is under way: made right
// before the system call that would give the written file that very name as a new name
// (core::disk_io.name), after every test the writer made of the path. One at a time; the
// usual call is in place again when it goes.
class appearing_file {
public:
    appearing_file(std::string path, std::vector<uint8_t> bytes) : saved(core::disk_io.name) {
        where = std::move(path);
        content = std::move(bytes);
        made = false;
        real = saved;
        core::disk_io.name = name;
    }
    ~appearing_file() { core::disk_io.name = saved; }
    appearing_file(const appearing_file&) = delete;
    appearing_file& operator=(const appearing_file&) = delete;
    // True once the file was made, with all of its bytes.
    static bool appeared() { return made; }

private:
    static int name(int descriptor, const char* from, const char* to, core::naming how) {
        if (!made && how == core::naming::new_name && where == to) {
            core::file f;
            made = f.open(where.c_str(), core::file_mode::write);
            f.write(content.data(), static_cast<uint32_t>(content.size()));
            made = f.close() && made;
        }
        return real(descriptor, from, to, how);
    }
    static inline std::string where;
    static inline std::vector<uint8_t> content;
    static inline bool made = false;
    static inline int (*real)(int, const char*, const char*, core::naming) = nullptr;
    int (*saved)(int, const char*, const char*, core::naming);
};
