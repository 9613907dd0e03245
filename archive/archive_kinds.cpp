// The one list of the archive kinds this program reads. A new kind is its reader's
// file pair and one line here: the job, the file dialog, the drop rule, the page and the
// messages all take their kinds from this list.
#include <cstring>
#include <new>

#include "archive/archive.h"
#include "archive/sevenzip_archive.h"
#include "archive/zip_archive.h"
#include "core/string.h"

namespace core {

namespace {

const uint8_t zip_signature[] = {'P', 'K', 3, 4};
const uint8_t sevenzip_signature[] = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C};

archive* make_zip() {
    return new (std::nothrow) zip_reader;
}

archive* make_sevenzip() {
    return new (std::nothrow) sevenzip_reader;
}

const archive_kind kinds[] = {
    {".zip", "application/zip", zip_signature, sizeof zip_signature, make_zip, nullptr},
    {".7z", "application/x-7z-compressed", sevenzip_signature, sizeof sevenzip_signature, make_sevenzip,
     sevenzip_volume_name},
};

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
        if (length >= kind.signature_length && memcmp(data, kind.signature, kind.signature_length) == 0)
            return &kind;
    }
    return nullptr;
}

archive_result open_archive(archive& archive, archive_source& source, const archive_kind& kind,
                            const char* name) {
    archive_result opened = archive.open(source);
    // One part alone is cut short, or (past the first) no archive at all: the player is
    // to join the parts, not to download the file again.
    bool part = kind.part_name && kind.part_name(name);
    if (part && (opened == archive_result::damaged || opened == archive_result::truncated ||
                 opened == archive_result::unsupported))
        return archive_result::split;
    return opened;
}

}  // namespace core
