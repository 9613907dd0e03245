#pragma once

#include <cstdint>

#include "archive/archive.h"

namespace core {

// Inflates the raw deflate stream that starts at `at` in source, of at most
// compressed_size bytes, into sink, a chunk of 64 KiB read at a time. The stream must end
// exactly when size bytes have come out: one that would give more is refused as soon as
// it does, not inflated further. *crc receives the CRC-32 of what went to the sink,
// *consumed how many of the compressed bytes the stream took.
//
// ok when the stream ended with size bytes; declined when the sink asked for no more;
// truncated when the compressed bytes ran out before the stream ended; damaged when it
// ended short of size, gave more, or is no deflate stream; unreadable or out_of_memory.
archive_result inflate_into(archive_source& source, uint64_t at, uint64_t compressed_size, uint32_t size,
                            archive_sink& sink, uint32_t* crc, uint64_t* consumed);

}  // namespace core
