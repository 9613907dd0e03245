#include "tests/support/driver.h"

#include <shlobj.h>

#include <cstring>
#include <thread>

#include "core/utf.h"

namespace driver {

namespace {

using clock = std::chrono::steady_clock;

// How long a single message to another program may take before it counts as hung.
constexpr UINT message_timeout_ms = 5000;

std::wstring wide(const std::string& text) {
    core::utf16_copy copy(text.c_str());
    return std::wstring(copy.data(), copy.length());
}

std::string narrow(const wchar_t* text) {
    core::utf8_copy copy(text);
    return std::string(copy.data(), copy.length());
}

LRESULT send(HWND window, UINT message, WPARAM w = 0, LPARAM l = 0) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, message, w, l, SMTO_ABORTIFHUNG, message_timeout_ms, &result)) return 0;
    return static_cast<LRESULT>(result);
}

struct top_level_search {
    DWORD process_id;
    std::vector<HWND> found;
};

std::vector<HWND> top_level_windows(DWORD process_id) {
    top_level_search search{process_id, {}};
    EnumWindows(
        [](HWND window, LPARAM l) -> BOOL {
            auto* s = reinterpret_cast<top_level_search*>(l);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == s->process_id) s->found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool send_inputs(std::vector<INPUT> inputs) {
    UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    return sent == inputs.size();
}

INPUT key_input(WORD key, bool up) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

INPUT mouse_input(int x, int y, DWORD button) {
    // Absolute coordinates run from 0 to 65535 across the primary screen.
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = MulDiv(x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = MulDiv(y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | button;
    return input;
}

bool closed(HWND window) {
    return wait_until([&] { return !IsWindow(window) || !IsWindowVisible(window); });
}

}  // namespace

bool wait_until(const std::function<bool()>& condition, milliseconds timeout) {
    auto end = clock::now() + timeout;
    while (clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(milliseconds(10));
    }
    return condition();
}

std::string quote_argument(const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) return argument;
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            backslashes++;
            continue;
        }
        // Backslashes double only in front of a quote, which itself takes one more.
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        quoted += c;
        backslashes = 0;
    }
    quoted.append(backslashes * 2, '\\');  // before the closing quote
    return quoted + "\"";
}

process::~process() {
    if (!info.hProcess) return;
    if (running()) kill();
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
}

bool process::start(const std::string& program, const std::vector<std::string>& arguments,
                    const std::string& directory) {
    if (info.hProcess) return false;
    // Argument 0 follows simpler rules: quotes delimit it and nothing is escaped.
    std::string line = "\"" + program + "\"";
    for (auto& argument : arguments) line += " " + quote_argument(argument);
    std::wstring command = wide(line);
    std::wstring application = wide(program);
    std::wstring folder = wide(directory);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    if (!CreateProcessW(application.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        directory.empty() ? nullptr : folder.c_str(), &startup, &started))
        return false;
    info = started;
    return true;
}

bool process::running() const {
    return info.hProcess && WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT;
}

bool process::wait_exit(DWORD* code, milliseconds timeout) {
    if (!info.hProcess) return false;
    if (WaitForSingleObject(info.hProcess, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0)
        return false;
    return GetExitCodeProcess(info.hProcess, code) != 0;
}

void process::kill() {
    if (!info.hProcess) return;
    TerminateProcess(info.hProcess, 0xDEAD);
    WaitForSingleObject(info.hProcess, static_cast<DWORD>(default_timeout.count()));
}

std::vector<HWND> process::windows(const std::string& title) const {
    std::vector<HWND> titled;
    if (!info.hProcess) return titled;
    for (HWND window : top_level_windows(info.dwProcessId))
        if (name_of(window) == title) titled.push_back(window);
    return titled;
}

HWND process::wait_window(const std::string& title, milliseconds timeout) const {
    HWND found = nullptr;
    wait_until(
        [&] {
            for (HWND window : windows(title))
                if (IsWindowVisible(window)) return (found = window) != nullptr;
            return false;
        },
        timeout);
    return found;
}

std::string text_of(HWND window) {
    auto length = static_cast<size_t>(send(window, WM_GETTEXTLENGTH));
    std::wstring text(length + 1, L'\0');
    auto copied =
        static_cast<size_t>(send(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data())));
    text.resize(copied < length ? copied : length);
    return narrow(text.c_str());
}

std::string name_of(HWND window) {
    std::wstring text(256, L'\0');
    for (;;) {
        int copied = InternalGetWindowText(window, text.data(), int(text.size()));
        // A text that fills the buffer may have been cut.
        if (copied < int(text.size()) - 1) {
            text.resize(size_t(copied > 0 ? copied : 0));
            return narrow(text.c_str());
        }
        text.resize(text.size() * 2);
    }
}

std::string class_of(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return narrow(name);
}

control describe(HWND window) {
    control c;
    c.handle = window;
    c.class_name = class_of(window);
    c.text = text_of(window);
    c.id = GetDlgCtrlID(window);
    RECT bounds = {};
    GetWindowRect(window, &bounds);
    HWND parent = GetAncestor(window, GA_PARENT);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&bounds), 2);
    c.x = bounds.left;
    c.y = bounds.top;
    c.width = bounds.right - bounds.left;
    c.height = bounds.bottom - bounds.top;
    c.enabled = IsWindowEnabled(window) != 0;
    c.visible = IsWindowVisible(window) != 0;
    c.style = static_cast<uint32_t>(GetWindowLongW(window, GWL_STYLE));
    c.ex_style = static_cast<uint32_t>(GetWindowLongW(window, GWL_EXSTYLE));
    if (c.class_name == "Button") c.check = static_cast<int>(send(window, BM_GETCHECK));
    return c;
}

std::vector<control> children(HWND parent) {
    std::vector<control> found;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        found.push_back(describe(child));
    return found;
}

HWND find_child(HWND parent, const std::string& class_name, const std::string& text) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (class_of(child) == class_name && name_of(child) == text) return child;
    return nullptr;
}

bool is_visible(HWND window) {
    return IsWindowVisible(window) != 0;
}

SIZE client_size(HWND window) {
    RECT client = {};
    GetClientRect(window, &client);
    return SIZE{client.right, client.bottom};
}

HWND focused_window(HWND window) {
    GUITHREADINFO state = {};
    state.cbSize = sizeof state;
    DWORD thread = GetWindowThreadProcessId(window, nullptr);
    if (!thread || !GetGUIThreadInfo(thread, &state)) return nullptr;
    return state.hwndFocus;
}

bool bring_to_front(HWND top) {
    if (!IsWindow(top)) return false;
    if (GetForegroundWindow() == top) return true;
    SetForegroundWindow(top);
    return wait_until([&] { return GetForegroundWindow() == top; });
}

bool click(HWND window) {
    if (!bring_to_front(GetAncestor(window, GA_ROOT))) return false;
    RECT bounds = {};
    GetWindowRect(window, &bounds);
    int x = (bounds.left + bounds.right) / 2, y = (bounds.top + bounds.bottom) / 2;
    return send_inputs({mouse_input(x, y, 0), mouse_input(x, y, MOUSEEVENTF_LEFTDOWN),
                        mouse_input(x, y, MOUSEEVENTF_LEFTUP)});
}

bool press_key(HWND top, WORD key, bool shift) {
    if (!bring_to_front(top)) return false;
    std::vector<INPUT> inputs;
    if (shift) inputs.push_back(key_input(VK_SHIFT, false));
    inputs.push_back(key_input(key, false));
    inputs.push_back(key_input(key, true));
    if (shift) inputs.push_back(key_input(VK_SHIFT, true));
    return send_inputs(inputs);
}

bool press_keys(HWND top, const std::vector<WORD>& keys) {
    if (keys.empty() || !bring_to_front(top)) return false;
    std::vector<INPUT> inputs;
    for (WORD key : keys) inputs.push_back(key_input(key, false));
    for (size_t i = keys.size(); i-- > 0;) inputs.push_back(key_input(keys[i], true));
    return send_inputs(inputs);
}

bool type_text(HWND top, const std::string& text) {
    if (!bring_to_front(top)) return false;
    std::vector<INPUT> inputs;
    for (wchar_t unit : wide(text)) {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wScan = static_cast<WORD>(unit);
        input.ki.dwFlags = KEYEVENTF_UNICODE;
        inputs.push_back(input);
        input.ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
        inputs.push_back(input);
    }
    return send_inputs(inputs);
}

bool drop_files(HWND window, const std::vector<std::string>& paths, POINT where) {
    POINT screen = where;
    ClientToScreen(window, &screen);
    HWND target = window;
    for (;;) {
        POINT inside = screen;
        ScreenToClient(target, &inside);
        HWND child = ChildWindowFromPointEx(target, inside,
                                            CWP_SKIPINVISIBLE | CWP_SKIPDISABLED | CWP_SKIPTRANSPARENT);
        if (!child || child == target) break;
        target = child;
    }
    while (target && !(GetWindowLongW(target, GWL_EXSTYLE) & WS_EX_ACCEPTFILES)) {
        target = GetWindowLongW(target, GWL_STYLE) & WS_CHILD ? GetParent(target) : nullptr;
    }
    if (!target) return false;

    // The paths follow the DROPFILES header, each ending in a zero, the list in one more.
    std::wstring list;
    for (const std::string& path : paths) list += wide(path) + L'\0';
    list += L'\0';
    DROPFILES header = {};
    header.pFiles = sizeof header;
    header.pt = screen;
    ScreenToClient(target, &header.pt);
    header.fNC = FALSE;
    header.fWide = TRUE;
    // DragFinish hands the address to GlobalFree, which Wine's heap refuses after looking
    // it up among its own blocks. Zeros lie in front of it all the same, so that a heap
    // reading a block header there before it looks finds no block rather than no memory.
    const size_t lead = 64;
    std::vector<uint8_t> block(lead + sizeof header + list.size() * sizeof(wchar_t));
    memcpy(block.data() + lead, &header, sizeof header);
    memcpy(block.data() + lead + sizeof header, list.data(), list.size() * sizeof(wchar_t));

    DWORD id = 0;
    GetWindowThreadProcessId(target, &id);
    HANDLE program = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, id);
    if (!program) return false;
    auto* remote = static_cast<uint8_t*>(
        VirtualAllocEx(program, nullptr, block.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    SIZE_T written = 0;
    bool copied = remote && WriteProcessMemory(program, remote, block.data(), block.size(), &written) &&
                  written == block.size();
    if (remote && !copied) VirtualFreeEx(program, remote, 0, MEM_RELEASE);
    CloseHandle(program);
    return copied && PostMessageW(target, WM_DROPFILES, reinterpret_cast<WPARAM>(remote + lead), 0) != 0;
}

bool close_window(HWND top) {
    return PostMessageW(top, WM_SYSCOMMAND, SC_CLOSE, 0) != 0;
}

bool click_close_box(HWND top) {
    if (!bring_to_front(top)) return false;
    // The window itself says where its close box is: scan the caption row from the right
    // to the box's right edge, and click the middle of the stretch that answers HTCLOSE.
    // Each question waits for the program's loop, so the box is taken to be as wide as
    // a caption button as long as its middle answers so; only otherwise is it scanned.
    RECT frame = {};
    GetWindowRect(top, &frame);
    POINT client = {0, 0};
    ClientToScreen(top, &client);
    int y = (frame.top + client.y) / 2;
    auto close_box = [&](int x) { return send(top, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE; };
    int right = frame.right - 1;
    while (right > client.x && !close_box(right)) right--;
    if (right <= client.x) return false;
    int x = right - (GetSystemMetrics(SM_CXSIZE) - 2) / 2;
    if (x <= client.x || !close_box(x)) {
        int left = right;
        while (left > client.x && close_box(left - 1)) left--;
        x = (left + right) / 2;
    }
    return send_inputs({mouse_input(x, y, 0), mouse_input(x, y, MOUSEEVENTF_LEFTDOWN),
                        mouse_input(x, y, MOUSEEVENTF_LEFTUP)});
}

HWND wait_file_dialog(const process& program, milliseconds timeout) {
    HWND found = nullptr;
    // Shown, and done with making itself: its thread answers messages again and has put
    // the keyboard focus inside it.
    wait_until(
        [&] {
            for (HWND window : top_level_windows(program.id()))
                if (class_of(window) == "#32770" && IsWindowVisible(window) && file_name_field(window) &&
                    IsChild(window, focused_window(window)))
                    return (found = window) != nullptr;
            return false;
        },
        timeout);
    return found;
}

HWND file_name_field(HWND dialog) {
    const int cmb13 = 0x47C, edt1 = 0x480;
    HWND combo = GetDlgItem(dialog, cmb13);
    if (combo) {
        if (class_of(combo) == "Edit") return combo;
        HWND inner = FindWindowExW(combo, nullptr, L"Edit", nullptr);
        if (inner) return inner;
        HWND box = FindWindowExW(combo, nullptr, L"ComboBox", nullptr);
        if (box && (inner = FindWindowExW(box, nullptr, L"Edit", nullptr))) return inner;
    }
    return GetDlgItem(dialog, edt1);
}

bool choose_file(HWND dialog, const std::string& path) {
    HWND field = file_name_field(dialog);
    if (!field) return false;
    // On a busy machine the keys take seconds to arrive, so every wait below takes the
    // driver's whole time rather than ending early in a new attempt. The path is typed
    // again only when the dialog took the focus away from the field or the field shows
    // what typing cannot lead to (the dialog filled it in). Keys are handled in order,
    // so a new attempt selects and replaces whatever the earlier keys left.
    for (int attempt = 0; attempt < 3; attempt++) {
        if (!click(field)) return false;
        if (!wait_until([&] { return focused_window(dialog) == field; })) continue;
        // Select whatever the field holds, so that the typed path replaces it.
        std::string before = text_of(field);
        if (!press_key(dialog, VK_END) || !press_key(dialog, VK_HOME, true) || !type_text(dialog, path))
            return false;
        // While the keys arrive, the field holds what it held, then longer and longer
        // beginnings of the path.
        std::string shown;
        wait_until([&] {
            shown = text_of(field);
            return shown == path || (shown != before && path.compare(0, shown.size(), shown) != 0);
        });
        if (shown != path) continue;
        if (!press_key(dialog, VK_RETURN)) return false;
        if (closed(dialog)) return true;
        if (text_of(field) == path) return false;  // refused, not disturbed
    }
    return false;
}

bool cancel_file_dialog(HWND dialog) {
    HWND cancel = GetDlgItem(dialog, IDCANCEL);
    return cancel && click(cancel) && closed(dialog);
}

}  // namespace driver
