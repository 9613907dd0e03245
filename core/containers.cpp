#include <cstdlib>

#include "core/array.h"
#include "core/vector.h"

namespace core {

void* reallocate_slots(void* block, uint32_t n, uint32_t slot_size) {
    if (n == 0) {
        free(block);
        return nullptr;
    }
    uint64_t bytes = uint64_t(n) * slot_size;
    void* grown = bytes <= SIZE_MAX ? realloc(block, static_cast<size_t>(bytes)) : nullptr;
    if (!grown) abort();
    return grown;
}

uint32_t array_growth(uint32_t n) {
    if (n <= 256) return 256;
    uint32_t step = 1024;
    while (step <= 1048576) {
        if (n <= step) return step;
        step *= 4;
    }
    uint64_t grown = (uint64_t(n) + 1048576) & ~uint64_t(0xFFFFF);
    // Past the last step of the 32-bit range, the request itself is all there is room for.
    return grown > UINT32_MAX ? n : static_cast<uint32_t>(grown);
}

}  // namespace core
