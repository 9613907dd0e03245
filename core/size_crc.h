#pragma once

#include <cstdint>

namespace core {

// A file's or an image's length in bytes and the CRC-32 of those bytes, either of which
// may be unknown: a record that leaves it out, a file that was not read whole.
struct size_crc {
    uint64_t size = 0;   // bytes, meaningful when size_known
    uint32_t crc32 = 0;  // CRC-32 of those bytes, meaningful when crc_known
    bool size_known = false;
    bool crc_known = false;
};

}  // namespace core
