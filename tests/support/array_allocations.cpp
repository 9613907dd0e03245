/*
 * Replaces the program's array new and delete with malloc and free, the throwing form built on the
 * nothrow one so that both are noted and filled alike.
 */
#include "tests/support/array_allocations.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

size_t largest_array_allocation = 0;
int array_allocation_fill = -1;

void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    largest_array_allocation = std::max(largest_array_allocation, size);
    // malloc(0) may return null, which would pass for a failed allocation.
    void* block = malloc(size ? size : 1);
    if (block && array_allocation_fill >= 0) memset(block, array_allocation_fill, size);
    return block;
}

void* operator new[](size_t size) {
    void* block = operator new[](size, std::nothrow);
    if (!block) throw std::bad_alloc();
    return block;
}

void operator delete[](void* block) noexcept {
    free(block);
}

void operator delete[](void* block, size_t) noexcept {
    free(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept {
    free(block);
}
