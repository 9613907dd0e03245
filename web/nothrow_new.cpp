// emscripten's C++ library is built without exceptions, and its new (std::nothrow) aborts
// the module when no memory is left instead of returning null. The page must say "not
// enough memory" and go on, so the nothrow forms are replaced here by ones that return
// null, as the standard has them; the library's delete releases what malloc gave.

#include <cstdlib>
#include <new>

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size ? size : 1);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size ? size : 1);
}
