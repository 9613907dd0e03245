#pragma once

#include <cstdint>
#include <cstdlib>
#include <new>

namespace core {

// Grows a block of raw slots to exactly n of them, moving what it held bytewise.
// Aborts when the memory cannot be had: containers have no way to report it.
void* reallocate_slots(void* block, uint32_t n, uint32_t slot_size);

// A growable sequence of objects with constructors and destructors. Slots below
// size() hold constructed elements; the block grows to exactly the requested count and
// is moved bytewise, so T must tolerate a bytewise move.
template <typename T>
class vector {
public:
    vector() = default;
    ~vector() { reset(); }
    vector(const vector&) = delete;
    vector& operator=(const vector&) = delete;

    // Destroys every element in ascending order and releases the block.
    void reset() {
        destroy(0, count);
        free(storage);
        storage = nullptr;
        slots = 0;
        count = 0;
    }

    uint32_t size() const { return count; }
    uint32_t capacity() const { return slots; }

    // Sets the slot count to exactly n, destroying the elements that no longer fit.
    void reserve(uint32_t n) {
        if (n == slots) return;
        if (n < count) {
            destroy(n, count);
            count = n;
        }
        storage = static_cast<T*>(reallocate_slots(storage, n, sizeof(T)));
        slots = n;
    }

    // Makes exactly n live elements: new ones are default-constructed, surplus ones
    // destroyed in ascending order.
    void resize(uint32_t n) {
        if (n == count) return;
        if (n > slots) reserve(n);
        if (n < count) {
            destroy(n, count);
        } else {
            for (uint32_t i = count; i < n; i++) new (storage + i) T();
        }
        count = n;
    }

    // Grows to index + 1 elements first when index is at or past the end. Throws the
    // text "vector[] out of bounds" for the one index growth cannot reach, 0xFFFFFFFF.
    T& operator[](uint32_t index) {
        if (index == UINT32_MAX) throw "vector[] out of bounds";
        if (index >= count) resize(index + 1);
        return storage[index];
    }

private:
    void destroy(uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to; i++) storage[i].~T();
    }

    T* storage = nullptr;
    uint32_t slots = 0;
    uint32_t count = 0;
};

}  // namespace core
