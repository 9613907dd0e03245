// The one list of the archive kinds this program reads. A new kind is its reader's
// file pair and one line here: the job, the file dialog, the drop rule, the page and the
// messages all take their kinds, their endings and their signatures from this list.
#include <cstring>
#include <new>

#include "archive/archive.h"
#include "archive/gzip_archive.h"
#include "archive/sevenzip_archive.h"
#include "archive/zip_archive.h"
#include "core/string.h"

namespace core {

namespace {

// A local header; an empty archive's end record; the marker that starts the first part
// of a spanned one.
const uint8_t zip_local[] = {'P', 'K', 3, 4};
const uint8_t zip_empty[] = {'P', 'K', 5, 6};
const uint8_t zip_spanned[] = {'P', 'K', 7, 8};
const archive_signature zip_signatures[] = {
    {zip_local, sizeof zip_local}, {zip_empty, sizeof zip_empty}, {zip_spanned, sizeof zip_spanned}};
const uint8_t sevenzip_start[] = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C};
const archive_signature sevenzip_signatures[] = {{sevenzip_start, sizeof sevenzip_start}};
const uint8_t gzip_start[] = {0x1F, 0x8B, 8};  // deflate, the one method gzip has
const archive_signature gzip_signatures[] = {{gzip_start, sizeof gzip_start}};

template <class Reader>
archive* make() {
    return new (std::nothrow) Reader;
}

const archive_kind kinds[] = {
    {".zip", "application/zip", zip_signatures, 3, true, make<zip_archive>, nullptr},
    {".7z", "application/x-7z-compressed", sevenzip_signatures, 1, false, make<sevenzip_reader>,
     sevenzip_volume_name},
    {".gz", "application/gzip", gzip_signatures, 1, false, make<gzip_archive>, nullptr},
};

bool starts_with(const archive_kind& kind, const uint8_t* data, uint32_t length) {
    for (uint32_t i = 0; i < kind.signature_count; i++) {
        const archive_signature& s = kind.signatures[i];
        if (length >= s.length && memcmp(data, s.bytes, s.length) == 0) return true;
    }
    return false;
}

}  // namespace

const archive_kind* archive_kinds(uint32_t* count) {
    *count = sizeof kinds / sizeof kinds[0];
    return kinds;
}

const archive_kind* archive_kind_named(const char* name) {
    for (const archive_kind& kind : kinds) {
        if (ends_with_nocase(name, kind.ending) || (kind.part_name && kind.part_name(name))) return &kind;
    }
    return nullptr;
}

const archive_kind* archive_kind_of(const uint8_t* data, uint32_t length) {
    for (const archive_kind& kind : kinds) {
        if (starts_with(kind, data, length)) return &kind;
    }
    return nullptr;
}

archive_result open_archive(archive& archive, archive_source& source, const archive_kind& kind,
                            const char* name) {
    // One part alone is cut short, or (past the first) starts inside the archive: the
    // player is to join the parts, not to download the file again.
    bool part = kind.part_name && kind.part_name(name);
    uint8_t start[longest_archive_signature];
    uint32_t length = source.size() < sizeof start ? static_cast<uint32_t>(source.size()) : sizeof start;
    if (!source.read(0, start, length)) return archive_result::unreadable;
    if (!starts_with(kind, start, length) && !kind.after_other_bytes)
        return part ? archive_result::split : archive_result::damaged;
    archive_result opened = archive.open(source, name);
    if (part && opened == archive_result::truncated) return archive_result::split;
    return opened;
}

}  // namespace core
