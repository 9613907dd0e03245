#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/file.h"

// Another program's file that appears at a path while a write is under way: made when
// the write draws the number of its temporary file's name, which comes after any test
// the writer made of the path and before the write's last step. One at a time; the
// numbers of temporary names are the usual ones again when it goes.
class appearing_file {
public:
    appearing_file(std::string path, std::vector<uint8_t> bytes) : saved(core::temporary_name_number) {
        where = std::move(path);
        content = std::move(bytes);
        made = false;
        core::temporary_name_number = next;
    }
    ~appearing_file() { core::temporary_name_number = saved; }
    appearing_file(const appearing_file&) = delete;
    appearing_file& operator=(const appearing_file&) = delete;
    // True once the file was made, with all of its bytes.
    static bool appeared() { return made; }

private:
    static uint32_t next() {
        if (!made) {
            core::file f;
            made = f.open(where.c_str(), core::file_mode::write);
            f.write(content.data(), static_cast<uint32_t>(content.size()));
            made = f.close() && made;
        }
        return 0x5EED;
    }
    static inline std::string where;
    static inline std::vector<uint8_t> content;
    static inline bool made = false;
    uint32_t (*saved)();
};
