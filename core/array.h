#pragma once

#include <cstdint>
#include <cstring>

#include "core/vector.h"

namespace core {

// The slot count an array grows to when n elements are asked for: 256, then factors
// of four up to 1,048,576, then the next multiple of 1,048,576 strictly above n.
uint32_t array_growth(uint32_t n);

// A growable sequence of plain values, copied bytewise and never constructed or
// destroyed. It grows in coarse steps (array_growth) and never shrinks its size
// through resize. It owns its block, not what its elements point to.
template <typename T>
class array {
public:
    array() = default;
    ~array() { reset(); }
    array(const array& source) { *this = source; }

    // Takes the source's size and capacity in a block of its own.
    array& operator=(const array& source) {
        if (this == &source) return *this;
        reset();
        storage = static_cast<T*>(reallocate_slots(nullptr, source.slots, sizeof(T)));
        slots = source.slots;
        count = source.count;
        if (count > 0) memcpy(static_cast<void*>(storage), source.storage, count * sizeof(T));
        return *this;
    }

    // Releases the block; the elements are not touched.
    void reset() {
        free(storage);
        storage = nullptr;
        slots = 0;
        count = 0;
    }

    uint32_t size() const { return count; }
    uint32_t capacity() const { return slots; }

    // Sets the slot count to exactly n; the size drops to n when it was larger.
    void reserve(uint32_t n) {
        if (n == slots) return;
        if (n < count) count = n;
        storage = static_cast<T*>(reallocate_slots(storage, n, sizeof(T)));
        slots = n;
    }

    // Grows only: the size becomes n when it was smaller. New slots are not written.
    void resize(uint32_t n) {
        if (slots < n) reserve(array_growth(n));
        if (count < n) count = n;
    }

    // Grows to index + 1 elements first when index is at or past the end. Throws the
    // text "array[] out of bounds" for the one index growth cannot reach, 0xFFFFFFFF.
    T& operator[](uint32_t index) {
        if (index == UINT32_MAX) throw "array[] out of bounds";
        if (index >= count) resize(index + 1);
        return storage[index];
    }

    // Stores value at the end and returns it.
    T append(T value) {
        (*this)[count] = value;
        return value;
    }

private:
    T* storage = nullptr;
    uint32_t slots = 0;
    uint32_t count = 0;
};

}  // namespace core
