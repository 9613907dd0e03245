// Feeds arbitrary texts to the expression evaluator and the integer literal reader.
// Besides the sanitizers' findings, it stops on a broken promise of the interface.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/expression.h"

namespace {

void require(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The evaluator reads up to the first zero byte, as it would from any text.
    std::string text(reinterpret_cast<const char*>(data), size);
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));

    int32_t value = 12345;
    bool valid = core::evaluate_expression(text.c_str(), value);
    require(valid || value == 0);

    // White space around the whole text changes nothing.
    int32_t padded = 12345;
    require(core::evaluate_expression((" \t" + text + "\t ").c_str(), padded) == valid);
    require(padded == value);

    // A group has the value of what it holds; it may fail only by nesting one level deeper.
    int32_t grouped = 12345;
    if (core::evaluate_expression(("(" + text + ")").c_str(), grouped)) {
        if (valid) require(grouped == value);
    } else {
        require(grouped == 0);
    }

    int32_t literal = 12345;
    if (!core::evaluate_integer(text.c_str(), literal)) require(literal == 0);
    return 0;
}
