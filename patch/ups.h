#pragma once

#include <cstdint>

#include "core/file.h"
#include "core/size_crc.h"

namespace patch {

// What ups::apply found. The patch job reports patch_invalid and
// patch_checksum_mismatch as a damaged patch and the other failures as a wrong input.
enum class ups_result : uint32_t {
    success = 0,                   // output built, all three checksums match
    patch_invalid = 3,             // 17 bytes or shorter, no "UPS1" signature, or an output
                                   // longer than a file can be (core::largest_file_size)
    input_size_mismatch = 4,       // the input's length is neither recorded size
    patch_checksum_mismatch = 6,   // the patch's bytes are not what its checksum says
    input_checksum_mismatch = 7,   // the input's CRC-32 is not the one recorded for its length
    output_checksum_mismatch = 8,  // the output's CRC-32 is not the one recorded for its length
    out_of_memory = 9,             // the output block could not be allocated
};

// Which of the two images a patch records an input was taken for.
enum class ups_image : uint32_t {
    a,  // the image the patch was made from: the output is the patched image
    b,  // the patched image: the patch was applied backwards and the output is image A
};

// What a patch records about the two images and about itself, read without applying it.
struct ups_summary {
    // The image the patch was made from (a) and the one it makes from that one (b): the
    // length in bytes and the CRC-32 it records for each, known once describe has read
    // them (sizes of at most 4 GiB - 1: a longer one makes the patch invalid).
    core::size_crc a, b;
    uint32_t stored_checksum = 0;    // the patch's own CRC-32, as its last four bytes hold it
    uint32_t computed_checksum = 0;  // the CRC-32 of every patch byte before those four
    uint32_t hunks = 0;              // runs of changed bytes
    bool hunks_overrun = false;      // the last hunk ran into the checksums or past the end
};

// Applies UPS patches held in memory. A patch records two images, A and B, by length
// and CRC-32; an input of A's length and checksum gives B, one of B's gives A back.
// The file handle that the object begins with is never opened by apply.
class ups : private core::file {
public:
    ups();

    // Applies the patch block to the input block; both stay the caller's and are
    // only read, never beyond their lengths. Once the input's length and CRC-32
    // match a recorded image and the output's CRC-32, told from the input and the hunks
    // before any block is taken, matches the other, *output and *output_length receive a
    // block from core::allocate (the input's bytes, zero where the input ends, changed by
    // the hunks) that the caller owns and releases with delete[]: for success and
    // patch_checksum_mismatch. For every other result they keep the values the caller
    // gave: no block of the output's recorded size is taken, nor any pass made over one,
    // for a patch whose checksums do not both allow it (hunks that write one byte twice,
    // their position having wrapped around, are the one case where the output is built
    // before its checksum is known). A patch whose hunks run into its last twelve bytes
    // (the checksums) or past its end is damaged: its result is never success, and at
    // best patch_checksum_mismatch. Whenever the output is handed over, *input_image
    // (when not null) receives which recorded image the input is, as its length and
    // CRC-32 told: with both images of one length, by the checksum alone; with both of
    // one length and one checksum, a. The front ends need no pass of their own over the
    // output to tell the direction.
    ups_result apply(const uint8_t* patch, uint32_t patch_length, const uint8_t* input, uint32_t input_length,
                     uint8_t** output, uint32_t* output_length, ups_image* input_image = nullptr);

    // Reads the patch block, only read and never beyond its length, without applying
    // it: success when it is whole; patch_checksum_mismatch when a hunk runs into the
    // checksums or the patch's own checksum does not match; with either, every field
    // of *summary is filled in. patch_invalid, with *summary untouched, when it is too
    // short, lacks the signature or ends inside its sizes.
    ups_result describe(const uint8_t* patch, uint32_t patch_length, ups_summary* summary);

private:
    uint8_t read_byte();
    uint64_t read_number();
    bool read_header(const uint8_t* patch, uint32_t patch_length, uint32_t* size_a, uint32_t* size_b);
    template <typename Visit>
    uint32_t walk_hunks(Visit visit);
    uint32_t read_hunks(uint8_t* output, uint32_t output_length, const uint8_t* input, uint32_t input_length);
    bool hunks_checksum(uint32_t output_length, uint32_t input_length, uint32_t base_prefix,
                        uint32_t* output_checksum);
    void read_checksums(const uint8_t* patch, uint32_t patch_length, ups_summary* checksums);

    uint32_t crc;           // running CRC-32 register over the patch bytes read
    const uint8_t* cursor;  // next patch byte; not owned
    const uint8_t* limit;   // reads stop here; not owned
    bool overrun;           // a read was refused at limit
};

}  // namespace patch
