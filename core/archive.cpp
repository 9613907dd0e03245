/*
 * Copies bytes from a source into whatever room a sink offers, and finds an archive's kind by name
 * ending or leading bytes, where the first match in the archive_kinds list wins.
 */
#include "core/archive.h"

#include <cstring>

#include "core/string.h"

namespace core {

bool archive_memory::read(uint64_t offset, uint8_t* destination, uint32_t count) {
    // Subtracting after the first test avoids a sum that could wrap: with length 10 and offset 8,
    // a count of 3 exceeds the 2 left and is refused.
    if (offset > length || count > length - offset) return false;
    memcpy(destination, data + offset, count);
    return true;
}

bool pour(archive_source& source, archive_sink& sink) {
    uint64_t total = source.size();
    for (uint64_t at = 0; at < total;) {
        uint32_t room_length = 0;
        uint8_t* room = sink.room(&room_length);
        // A sink without room ends the copy early as a success, so true does not prove that the
        // whole source was copied.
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
           result == archive_result::too_large;
}

const archive_kind* archive_kind_named(const char* name) {
    uint32_t count = 0;
    const archive_kind* kinds = archive_kinds(&count);
    for (uint32_t i = 0; i < count; i++) {
        if (ends_with_nocase(name, kinds[i].ending)) return &kinds[i];
    }
    return nullptr;
}

const archive_kind* archive_kind_of(const uint8_t* data, uint32_t length) {
    uint32_t count = 0;
    const archive_kind* kinds = archive_kinds(&count);
    for (uint32_t i = 0; i < count; i++) {
        const archive_kind& kind = kinds[i];
        // The length test comes first so that memcmp never reads past data shorter than the
        // signature.
        if (length >= kind.signature_length && memcmp(data, kind.signature, kind.signature_length) == 0)
            return &kind;
    }
    return nullptr;
}

}  // namespace core
