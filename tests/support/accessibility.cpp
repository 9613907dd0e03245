/*
 * Reads a window's MSAA object into plain strings and numbers, and records the WinEvents of one
 * process. The hook's callback gets no pointer of the caller's, so it finds the recorder through
 * recording, which the constructor sets and the destructor clears. Events reach received only
 * while this thread handles messages, as wait_for does.
 */
#include "tests/support/accessibility.h"

#include <oleacc.h>

#include <chrono>

#include "core/utf.h"

namespace driver {

namespace {

// IID_IAccessible: mingw's static libraries give it as an import of oleacc.dll, which
// holds no such data.
const IID accessible_iid = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

win_events* recording = nullptr;

// Takes over text and frees it; null gives an empty string, and SysFreeString accepts null.
std::string taken(BSTR text) {
    std::string utf8 = text ? core::utf8_copy(text).data() : "";
    SysFreeString(text);
    return utf8;
}

void CALLBACK record(HWINEVENTHOOK, DWORD type, HWND window, LONG object, LONG child, DWORD, DWORD) {
    if (recording) recording->received.push_back({type, window, object, child});
}

}  // namespace

accessible_object accessible_of(HWND window) {
    // The object of another program comes through COM, on this thread once and for all.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    accessible_object found;
    IAccessible* object = nullptr;
    if (FAILED(AccessibleObjectFromWindow(window, DWORD(OBJID_CLIENT), accessible_iid,
                                          reinterpret_cast<void**>(&object))) ||
        !object)
        return found;
    found.found = true;
    VARIANT self = {};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR text = nullptr;
    if (SUCCEEDED(object->get_accName(self, &text))) found.name = taken(text);
    // taken has freed the old string; a call that succeeds without setting text would otherwise
    // get it freed twice.
    text = nullptr;
    if (SUCCEEDED(object->get_accValue(self, &text))) found.value = taken(text);
    text = nullptr;
    if (SUCCEEDED(object->get_accDescription(self, &text))) found.description = taken(text);
    VARIANT result;
    VariantInit(&result);
    // A role may also come as a string: role then stays 0, and VariantClear frees the string
    // before result is used again.
    if (SUCCEEDED(object->get_accRole(self, &result)) && result.vt == VT_I4) found.role = result.lVal;
    VariantClear(&result);
    if (SUCCEEDED(object->get_accState(self, &result)) && result.vt == VT_I4) found.state = result.lVal;
    VariantClear(&result);
    object->Release();
    return found;
}

win_events::win_events(DWORD process_id) {
    recording = this;
    hook = SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, record, process_id, 0, WINEVENT_OUTOFCONTEXT);
}

win_events::~win_events() {
    if (hook) UnhookWinEvent(hook);
    recording = nullptr;
}

bool win_events::wait_for(DWORD type, HWND window, milliseconds timeout) {
    auto seen = [&] {
        // Searches everything since construction, so an event that came before the call counts
        // too.
        for (const event& e : received)
            if (e.type == type && e.window == window && e.object == OBJID_CLIENT && e.child == CHILDID_SELF)
                return true;
        return false;
    };
    auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        if (seen()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        // Wakes for a message or after 10 ms, so that the deadline is checked even when nothing
        // arrives.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

}  // namespace driver
