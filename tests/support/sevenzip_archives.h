#pragma once

// The .7z archives that Debian's 7-Zip makes at build time for the tests
// (tests/archive/sevenzip_archive/make_archives, into ZARVONA_SEVENZIP_ARCHIVES, which
// zarvona_use_sevenzip_archives gives a test program), beside the files they pack; and,
// under AddressSanitizer, the most memory a piece of code holds at once.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// A file's bytes, its path in UTF-8; empty, with a failure, when it does not read.
inline std::vector<uint8_t> read_test_file(const std::string& path) {
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

#if defined(ZARVONA_SEVENZIP_ARCHIVES)
// A made archive, by its name in the folder ("lzma2.7z").
inline std::vector<uint8_t> sevenzip_archive_file(const std::string& name) {
    return read_test_file(std::string(ZARVONA_SEVENZIP_ARCHIVES "/") + name);
}

// A file that the archives pack, by its path among them ("many/20 ZARVONA (Japan).gba").
inline std::vector<uint8_t> sevenzip_content(const std::string& name) {
    return read_test_file(std::string(ZARVONA_SEVENZIP_ARCHIVES "/content/") + name);
}
#endif

// Under AddressSanitizer its allocator tells each block taken and given back, with its
// size; g++ has no header for that.
#if defined(__SANITIZE_ADDRESS__)
#define ZARVONA_MEASURES_MEMORY 1
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* block);
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*on_malloc)(const volatile void*, size_t),
                                                         void (*on_free)(const volatile void*));

// The bytes taken from start() until stop(), and the most held at any moment between:
// blocks given back then that were taken before count against it.
class memory_peak {
public:
    void start() {
        now() = highest() = 0;
        __sanitizer_install_malloc_and_free_hooks(taken, given_back);
    }
    // The most held at once since start.
    size_t stop() {
        __sanitizer_install_malloc_and_free_hooks(nullptr, nullptr);
        return highest();
    }

private:
    static size_t& now() {
        static size_t bytes = 0;
        return bytes;
    }
    static size_t& highest() {
        static size_t bytes = 0;
        return bytes;
    }
    static void taken(const volatile void*, size_t size) {
        now() += size;
        if (now() > highest()) highest() = now();
    }
    static void given_back(const volatile void* block) { now() -= __sanitizer_get_allocated_size(block); }
};
#endif
