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

// What object answers for child (CHILDID_SELF for itself).
accessible_object read(IAccessible* object, const VARIANT& child) {
    accessible_object found;
    found.found = true;
    BSTR text = nullptr;
    HRESULT named = object->get_accName(child, &text);
    if (SUCCEEDED(named)) found.name = taken(text);
    text = nullptr;
    if (SUCCEEDED(object->get_accValue(child, &text))) found.value = taken(text);
    text = nullptr;
    if (SUCCEEDED(object->get_accDescription(child, &text))) found.description = taken(text);
    VARIANT result;
    VariantInit(&result);
    HRESULT role = object->get_accRole(child, &result);
    if (SUCCEEDED(role) && result.vt == VT_I4) found.role = result.lVal;
    VariantClear(&result);
    HRESULT state = object->get_accState(child, &result);
    if (SUCCEEDED(state) && result.vt == VT_I4) found.state = result.lVal;
    VariantClear(&result);
    found.answers = SUCCEEDED(named) && SUCCEEDED(role) && SUCCEEDED(state);
    return found;
}

VARIANT self_child() {
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    return self;
}

// The client object of window, through COM, or null; the caller releases it.
IAccessible* client_object(HWND window) {
    // The object of another program comes through COM, on this thread once and for all.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IAccessible* object = nullptr;
    if (FAILED(AccessibleObjectFromWindow(window, DWORD(OBJID_CLIENT), accessible_iid,
                                          reinterpret_cast<void**>(&object))))
        return nullptr;
    return object;
}

}  // namespace

accessible_object accessible_of(HWND window) {
    IAccessible* object = client_object(window);
    if (!object) return {};
    accessible_object found = read(object, self_child());
    object->Release();
    return found;
}

std::vector<accessible_object> accessible_children(HWND window) {
    std::vector<accessible_object> children;
    IAccessible* object = client_object(window);
    if (!object) return children;
    long count = 0;
    if (SUCCEEDED(object->get_accChildCount(&count)) && count > 0) {
        std::vector<VARIANT> found(static_cast<size_t>(count));
        long got = 0;
        if (SUCCEEDED(AccessibleChildren(object, 0, count, found.data(), &got))) {
            for (long i = 0; i < got; i++) {
                IAccessible* child = nullptr;
                if (found[i].vt == VT_DISPATCH && found[i].pdispVal &&
                    SUCCEEDED(found[i].pdispVal->QueryInterface(accessible_iid,
                                                                reinterpret_cast<void**>(&child)))) {
                    children.push_back(read(child, self_child()));
                    child->Release();
                } else if (found[i].vt == VT_I4) {
                    children.push_back(read(object, found[i]));
                } else {
                    children.push_back({});
                }
                VariantClear(&found[i]);
            }
        }
    }
    object->Release();
    return children;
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
