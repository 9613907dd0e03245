#pragma once

#include <cstdint>

namespace patch {

// Makes a UPS patch between two images. Its XOR bytes cover the whole longer image,
// so the patch turns original into modified and modified back into original, whichever
// is longer. Returns a block from core::allocate_zeroed that the caller owns and
// releases with delete[], its length in *patch_length; null, with *patch_length
// untouched, when the memory cannot be had or the patch would be 4 GiB or longer.
uint8_t* ups_create(const uint8_t* original, uint32_t original_length, const uint8_t* modified,
                    uint32_t modified_length, uint32_t* patch_length);

}  // namespace patch
