/*
 * Allocates byte arrays through nothrow new, so exhaustion throws nothing.
 */
#include "core/memory.h"

#include <new>

namespace core {

uint8_t* allocate_zeroed(uint32_t n) {
    // The trailing parentheses zero the bytes.
    return new (std::nothrow) uint8_t[n]();
}

uint8_t* allocate(uint32_t n) {
    return new (std::nothrow) uint8_t[n];
}

}  // namespace core
