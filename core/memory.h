#pragma once

#include <cstdint>

namespace core {

// Returns n bytes from new[], every one zero. The caller owns the block and releases
// it with delete[]. Null when the memory cannot be had.
uint8_t* allocate_zeroed(uint32_t n);

// Returns n bytes from new[] whose values are unset, for a block whose every byte is
// written before anything reads it: filling it costs no pass of zeroes first. The
// caller owns the block and releases it with delete[]. Null when the memory cannot be had.
uint8_t* allocate(uint32_t n);

}  // namespace core
