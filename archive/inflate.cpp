/*
 * Runs zlib between a source read in chunks and a sink that lends its own buffers, so output goes
 * straight into the sink's memory. Each pass of the loop refills the input if it is used up, finds
 * somewhere to write if there is no room, calls inflate once and hands over what came out. The
 * result starts as damaged, and only exits that know better replace it.
 */
#include "archive/inflate.h"

#include <zlib.h>

#include <cstring>
#include <memory>
#include <new>

namespace core {

namespace {

// The chunks in which deflated data is read from the source.
constexpr uint32_t chunk_size = 64 * 1024;

}  // namespace

archive_result inflate_into(archive_source& source, uint64_t at, uint64_t compressed_size, uint32_t size,
                            archive_sink& sink, uint32_t* crc, uint64_t* consumed) {
    *crc = 0;
    *consumed = 0;
    std::unique_ptr<uint8_t[]> chunk(new (std::nothrow) uint8_t[chunk_size]);
    if (!chunk) return archive_result::out_of_memory;
    z_stream stream;
    memset(&stream, 0, sizeof stream);
    // Negative window bits select raw deflate: zlib expects no header and checks no checksum, so
    // the CRC is kept here.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return archive_result::out_of_memory;
    uint8_t beyond;  // one byte past the recorded size: any output landing here is too much
    uint64_t left = compressed_size;
    archive_result result = archive_result::damaged;
    for (;;) {
        if (stream.avail_in == 0 && left > 0) {
            uint32_t n = left < chunk_size ? static_cast<uint32_t>(left) : chunk_size;
            if (!source.read(at, chunk.get(), n)) {
                result = archive_result::unreadable;
                break;
            }
            at += n;
            // With 70000 compressed bytes, the first read leaves 4464; a stream ending with 36
            // bytes untaken has consumed 70000 - 4464 - 36 = 65500.
            left -= n;
            stream.next_in = chunk.get();
            stream.avail_in = n;
        }
        if (stream.avail_out == 0) {
            if (stream.total_out < size) {
                uint32_t room_length = 0;
                uint8_t* room = sink.room(&room_length);
                if (!room) {
                    result = archive_result::declined;
                    break;
                }
                uint32_t wanted = static_cast<uint32_t>(size - stream.total_out);
                stream.next_out = room;
                stream.avail_out = room_length < wanted ? room_length : wanted;
            } else {
                // After the last byte the end code may still be unread, and this spare byte lets
                // inflate go on to it. A size of 0 comes here at once, without asking for a room.
                stream.next_out = &beyond;
                stream.avail_out = 1;
            }
        }
        uint8_t* before = stream.next_out;
        int status = inflate(&stream, Z_NO_FLUSH);
        if (before == &beyond) {
            // Leaving here keeps the extra byte out of both the CRC and the sink.
            if (stream.next_out != &beyond) break;  // more than the recorded size
        } else if (stream.next_out != before) {
            uint32_t produced = static_cast<uint32_t>(stream.next_out - before);
            *crc = static_cast<uint32_t>(crc32(*crc, before, produced));
            sink.filled(produced);
            stream.avail_out = 0;  // the sink says where the next bytes go
        }
        if (status == Z_STREAM_END) {
            // Ending after 90 of 100 bytes stays damaged.
            if (stream.total_out == size) result = archive_result::ok;
            break;
        }
        if (status == Z_MEM_ERROR) {
            result = archive_result::out_of_memory;
            break;
        }
        // No progress left to make: out of data before the end, or no deflate stream.
        if (status != Z_OK) {
            if (status == Z_BUF_ERROR && left == 0 && stream.avail_in == 0)
                result = archive_result::truncated;
            break;
        }
    }
    *consumed = compressed_size - left - stream.avail_in;
    inflateEnd(&stream);
    return result;
}

}  // namespace core
