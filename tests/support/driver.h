#pragma once

// Drives another Windows program as a user would, for end-to-end tests: starts it,
// finds its windows and controls, reads them back, and gives it real keyboard and
// mouse input through the system's input queue. Windows only.
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace driver {

using milliseconds = std::chrono::milliseconds;

// Long enough for a cold program start under Wine on a busy machine.
constexpr milliseconds default_timeout{20000};

// Checks condition every 10 ms until it holds or timeout has passed, and once more at
// the end. True when it held.
bool wait_until(const std::function<bool()>& condition, milliseconds timeout = default_timeout);

// The argument as it must stand on a command line so that CommandLineToArgvW and the C
// runtime read it back unchanged (quotes and backslashes escaped as they expect).
std::string quote_argument(const std::string& argument);

// One started program. Destroying it kills the program if it is still running, so a
// failed test leaves nothing behind.
class process {
public:
    process() = default;
    ~process();
    process(const process&) = delete;
    process& operator=(const process&) = delete;

    // Starts program (UTF-8 path, also argument 0) with the arguments, in directory
    // (empty: this process's own). False when it did not start or this object already
    // holds a program.
    bool start(const std::string& program, const std::vector<std::string>& arguments = {},
               const std::string& directory = "");

    bool running() const;
    DWORD id() const { return info.dwProcessId; }

    // Waits until the program has ended. True with its exit code in *code; false when it
    // still runs after timeout.
    bool wait_exit(DWORD* code, milliseconds timeout = default_timeout);

    // Ends the program at once and waits until it is gone.
    void kill();

    // Top-level windows of this program titled exactly title (UTF-8), shown or hidden.
    std::vector<HWND> windows(const std::string& title) const;

    // The first shown top-level window of this program titled exactly title; waits for it
    // and gives null after timeout.
    HWND wait_window(const std::string& title, milliseconds timeout = default_timeout) const;

private:
    PROCESS_INFORMATION info{};
};

// A control as a test sees it. Positions are relative to the parent's client area.
struct control {
    HWND handle = nullptr;
    std::string class_name;  // as registered: "Button", "Edit", "Static" ...
    std::string text;
    int id = 0;
    int x = 0, y = 0, width = 0, height = 0;
    bool enabled = false;
    bool visible = false;  // the control and every window above it are shown
    int check = 0;         // BM_GETCHECK for buttons (BST_CHECKED ...), 0 for other classes
    uint32_t style = 0;
    uint32_t ex_style = 0;

    bool has_style(uint32_t bits) const { return (style & bits) == bits; }
};

// Texts of any window, also one of another program (WM_GETTEXT), as UTF-8.
std::string text_of(HWND window);
// The text the system keeps for a window, as UTF-8, read without a message to its
// program (which answers only when its loop next looks): a top-level window's title, a
// button's or a label's text. Not an edit field's, which keeps its own: text_of reads it.
std::string name_of(HWND window);
std::string class_of(HWND window);

control describe(HWND window);

// The direct children of parent, in Z order, which is the order of creation unless the
// program moved them, and also the Tab order.
std::vector<control> children(HWND parent);

// The direct child of parent with exactly this class and name (name_of); null when
// there is none.
HWND find_child(HWND parent, const std::string& class_name, const std::string& text);

// The window and every window above it are shown.
bool is_visible(HWND window);

// The size of the window's client area, in pixels.
SIZE client_size(HWND window);

// The window with the keyboard focus in the thread that owns window, also in another
// process; null when no window of that thread has it.
HWND focused_window(HWND window);

// Makes top (a top-level window) the foreground window, and waits until it is.
bool bring_to_front(HWND top);

// Clicks the left mouse button at the centre of window, as a user would: brings its
// top-level window to the front, moves the pointer there and presses and releases. False
// when the window could not be brought to the front or the input was not accepted.
bool click(HWND window);

// Presses and releases one key (a virtual-key code) with top in front; shift holds the
// Shift key around it.
bool press_key(HWND top, WORD key, bool shift = false);

// Holds each key but the last down, presses and releases the last, then releases the
// others in reverse order, with top in front: {VK_MENU, 'B'} is Alt+B.
bool press_keys(HWND top, const std::vector<WORD>& keys);

// Types a UTF-8 text into the window with the focus, top in front, as Unicode key input.
bool type_text(HWND top, const std::string& text);

// Drops files on a window of another program at where (in the window's client area),
// as the shell does when the user drags files there: the window at that point that
// takes files (the one under the point or the nearest one above it with
// WS_EX_ACCEPTFILES) receives WM_DROPFILES. Its drop handle is memory of the receiving
// program, so the DROPFILES block and its list of UTF-16 paths are written into that
// program (VirtualAllocEx, WriteProcessMemory) before the message is posted with their
// address. The receiver's DragFinish cannot free that block (Wine's heap refuses it
// and leaves it), so every drop leaves a few kilobytes behind until the program ends.
// False when no window there takes files or the memory could not be written.
bool drop_files(HWND window, const std::vector<std::string>& paths, POINT where);

// Asks a top-level window to close as its close box does (WM_SYSCOMMAND, SC_CLOSE).
bool close_window(HWND top);

// Clicks the close box in the caption of a top-level window with the mouse. False when
// the window has none that the pointer can reach (a window manager's frame, say).
bool click_close_box(HWND top);

// The standard file dialog of GetOpenFileNameW or GetSaveFileNameW open in the program;
// waits for it and gives null after timeout.
HWND wait_file_dialog(const process& program, milliseconds timeout = default_timeout);

// The edit in which an open file dialog takes the file name: cmb13 itself, the edit
// inside that combo box (or inside the combo box of a ComboBoxEx), or the older
// dialog's edt1; null when it has none.
HWND file_name_field(HWND dialog);

// In an open file dialog: types path into the file-name field and confirms with Enter.
// True when the dialog closed.
bool choose_file(HWND dialog, const std::string& path);

// Closes an open file dialog with its Cancel button. True when the dialog closed.
bool cancel_file_dialog(HWND dialog);

}  // namespace driver
