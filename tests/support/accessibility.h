#pragma once

// What a screen reader learns about the windows of another program: the MSAA object of a
// window's client area (what it reads when the window or control has the focus), and the
// WinEvents the program raises (focus changes, alerts). Windows only.
//
// Under Wine, oleacc derives names as Windows does (a button's text without its "&", an
// edit field's label), but reports most standard controls with the role of a plain
// client area and few states: tests check the window styles that Windows derives those
// from instead, and the roles and descriptions a program gives its windows itself.
#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/driver.h"

namespace driver {

// The client area's MSAA object as a screen reader reads it. Texts are UTF-8, empty
// where the object has none; found is false when the window gave no object, answers
// false when it failed to give its name, role or state.
struct accessible_object {
    bool found = false;
    bool answers = false;
    std::string name, value, description;
    long role = 0;   // ROLE_SYSTEM_...
    long state = 0;  // STATE_SYSTEM_... bits
};

accessible_object accessible_of(HWND window);

// The children of the window's client object as a screen reader walks them
// (AccessibleChildren), in its order: each child object, or each element the object
// answers for by number. Empty when the window gave no object.
std::vector<accessible_object> accessible_children(HWND window);

// The WinEvents of one program, recorded from construction to destruction (an
// out-of-context hook, SetWinEventHook). One recorder at a time. The events arrive
// through this thread's messages, which wait_for handles while it waits.
class win_events {
public:
    struct event {
        DWORD type;  // EVENT_...
        HWND window;
        LONG object;
        LONG child;
    };

    explicit win_events(DWORD process_id);
    ~win_events();
    win_events(const win_events&) = delete;
    win_events& operator=(const win_events&) = delete;

    // Waits until an event of type for the client area of window (CHILDID_SELF) has
    // come; true when it has.
    bool wait_for(DWORD type, HWND window, milliseconds timeout = default_timeout);

    std::vector<event> received;

private:
    HWINEVENTHOOK hook = nullptr;
};

}  // namespace driver
