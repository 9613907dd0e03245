// The baseline that the benchmark measures the page's job against, in its own build of
// the module only: the least any page must do with a chosen file. Pointers are offsets
// into the module's memory.

#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstring>

#include "core/memory.h"
#include "patch/crc32.h"

namespace {
uint8_t* file = nullptr;  // the chosen file's bytes, until the run
uint8_t* copy = nullptr;  // the run's output
uint32_t fileLength = 0;
}  // namespace

extern "C" {

// A block for a file of length bytes to be read into (0 when there is no memory for it),
// then page_baseline_run. An earlier baseline's blocks go.
EMSCRIPTEN_KEEPALIVE uint8_t* page_baseline_begin(uint32_t length) {
    delete[] file;
    delete[] copy;
    copy = nullptr;
    file = core::allocate(length);
    fileLength = file ? length : 0;
    return file;
}

// One CRC-32 over the file, its copy as the output (page_baseline_output) and one CRC-32
// over that, as the engine makes one pass over each image; the file's block goes.
// Returns both checksums combined, so that nothing of it can be left out.
EMSCRIPTEN_KEEPALIVE uint32_t page_baseline_run() {
    uint32_t sum = patch::crc32(file, fileLength);
    copy = core::allocate(fileLength);
    if (copy) {
        memcpy(copy, file, fileLength);
        sum ^= patch::crc32(copy, fileLength);
    }
    delete[] file;
    file = nullptr;
    return sum;
}

// The run's output, 0 when there was no memory for it; page_baseline_release frees it.
EMSCRIPTEN_KEEPALIVE const uint8_t* page_baseline_output() {
    return copy;
}

EMSCRIPTEN_KEEPALIVE uint32_t page_baseline_output_length() {
    return copy ? fileLength : 0;
}

EMSCRIPTEN_KEEPALIVE void page_baseline_release() {
    delete[] copy;
    copy = nullptr;
}

}  // extern "C"
