// The Toolkit's dialogs.

#include "toolkit/toolkit.h"
#include "toolkit/window.h"
#include "toolkit/windows/toolkit.h"
#include "toolkit/windows/window.h"

namespace vexa {

namespace {

// A null owner becomes a null handle rather than being dereferenced, so the dialogs below can be
// requested without a window.
HWND ownerWindow(Window* owner) {
    return owner ? owner->p.hwnd : nullptr;
}

}  // namespace

// The owner is the one argument translated here; the rest, with the size of the result block,
// reach the platform part unchanged.
bool Toolkit::fileOpen(Window* owner, char* result, uint32_t resultSize, const char* start,
                       const char* filter) {
    return p->fileOpen(ownerWindow(owner), result, resultSize, start, filter);
}

bool Toolkit::fileSave(Window* owner, char* result, uint32_t resultSize, const char* start,
                       const char* filter) {
    return p->fileSave(ownerWindow(owner), result, resultSize, start, filter);
}

// The last argument is accepted but not passed on: the platform part gets the owner, the result
// block and its size.
bool Toolkit::folderSelect(Window* owner, char* result, uint32_t resultSize, const char*) {
    return p->folderSelect(ownerWindow(owner), result, resultSize);
}

}  // namespace vexa
