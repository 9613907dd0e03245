// The one list of the archive kinds this program reads. A new kind is its reader's
// file pair and one line here: the job, the file dialog, the drop rule, the page and the
// messages all take their kinds from this list.
#include <new>

#include "core/archive.h"
#include "core/zip_archive.h"

namespace core {

namespace {

const uint8_t zip_signature[] = {'P', 'K', 3, 4};

archive* make_zip() {
    return new (std::nothrow) zip_reader;
}

const archive_kind kinds[] = {
    {".zip", "application/zip", zip_signature, sizeof zip_signature, make_zip},
};

}  // namespace

const archive_kind* archive_kinds(uint32_t* count) {
    *count = sizeof kinds / sizeof kinds[0];
    return kinds;
}

}  // namespace core
