/*
 * Turns byte counts into text, whole mebibytes as MB and other sizes as rounded KB, and groups a
 * number's digits in threes.
 */
#include "job/rom_size.h"

core::string romSizeText(uint32_t size) {
    constexpr uint32_t mebibyte = 1 << 20, kibibyte = 1 << 10;
    if (size % mebibyte == 0 && size > 0)
        return core::string(static_cast<int32_t>(size / mebibyte)).append("MB");
    // Rounds to nearest, so 1536 gives 2; the 64-bit sum keeps sizes near UINT32_MAX from wrapping
    // round to 0.
    uint32_t kilobytes = static_cast<uint32_t>((uint64_t{size} + kibibyte / 2) / kibibyte);
    if (kilobytes == 0 && size > 0) kilobytes = 1;
    return core::string(static_cast<int32_t>(kilobytes)).append("KB");
}

core::string groupedNumber(uint64_t number) {
    // Twenty digits and six commas at most, written from the end.
    char text[27];
    char* at = text + sizeof text - 1;
    *at = 0;
    for (int digits = 0;; digits++) {
        // A comma waits for a further digit: 999 gets none, 1000 becomes 1,000.
        if (digits > 0 && digits % 3 == 0) *--at = ',';
        *--at = static_cast<char>('0' + number % 10);
        number /= 10;
        // Tested after a digit is written, so zero still yields "0".
        if (number == 0) break;
    }
    return core::string(at);
}
