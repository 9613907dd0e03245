#include "archive/archive.h"

#include <cstring>

namespace core {

bool archive_memory::read(uint64_t offset, uint8_t* destination, uint32_t count) {
    if (offset > length || count > length - offset) return false;
    if (count) memcpy(destination, data + offset, count);
    return true;
}

bool pour(archive_source& source, archive_sink& sink) {
    uint64_t total = source.size();
    for (uint64_t at = 0; at < total;) {
        uint32_t room_length = 0;
        uint8_t* room = sink.room(&room_length);
        if (!room) return true;
        uint32_t n = total - at < room_length ? static_cast<uint32_t>(total - at) : room_length;
        if (!source.read(at, room, n)) return false;
        sink.filled(n);
        at += n;
    }
    return true;
}

bool archive_unsupported(archive_result result) {
    return result == archive_result::encrypted || result == archive_result::unsupported ||
           result == archive_result::too_large || result == archive_result::split;
}

}  // namespace core
