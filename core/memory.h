#pragma once

#include <cstdint>

namespace core {

// Returns n bytes from new[], every one zero. The caller owns the block and releases
// it with delete[]. Null when the memory cannot be had.
uint8_t* allocate_zeroed(uint32_t n);

}  // namespace core
