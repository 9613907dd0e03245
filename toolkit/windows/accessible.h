#pragma once

#include <windows.h>

#include "core/string.h"

namespace libvexa {

// What screen readers are told about a native window beyond what Windows derives from
// it (its text, its class, the label before it): a name, a role and a description, and
// for a window of controls its children. A platform object that overrides any of them
// keeps one of these. From the first override on, the window answers WM_GETOBJECT for
// its client area with the standard accessible object of its class, wrapped so that
// the overrides take its place.
class Accessible {
public:
    Accessible() = default;
    Accessible(const Accessible&) = delete;
    Accessible& operator=(const Accessible&) = delete;
    // Stops answering for the window, which outlives this object.
    ~Accessible();

    // hwnd is the native window the object answers for; null changes nothing. Texts
    // are UTF-8; null or empty gives back the one Windows derives.
    void setName(HWND hwnd, const char* name);
    void setDescription(HWND hwnd, const char* description);
    // An MSAA role (ROLE_SYSTEM_...); 0 gives back the one Windows derives. A check
    // box's or radio button's role also reports the button's check (BM_GETCHECK) among
    // the states.
    void setRole(HWND hwnd, long role);
    // Makes hwnd, a window that holds controls, answer for its child windows: child i
    // (from 1, in the order of Tab) is the client object of the i-th child window,
    // which answers name, role and state as that window does when it has the focus.
    // The standard object of a plain window gives them as objects that answer nothing.
    // Controls with items of their own (a list's rows) keep the standard's children.
    void answerForChildWindows(HWND hwnd);

private:
    // Starts answering WM_GETOBJECT for hwnd, once.
    void answerFor(HWND hwnd);
    static LRESULT CALLBACK procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                      DWORD_PTR self);

    HWND answered = nullptr;
    core::string name;
    core::string description;
    long role = 0;
    bool childWindows = false;
};

}  // namespace libvexa
