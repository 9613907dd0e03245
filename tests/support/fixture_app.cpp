// A plain Win32 program for the driver's own tests: two top-level windows with the same
// title, the usual controls, a file dialog and an exit code chosen on the command line.
//
//   fixture_app [--exit-code N] [ARGUMENTS...]
//
// The read-only text lists the working directory and every argument, one per line,
// so a test can check how its command line arrived. The main window takes dropped
// files: the text then shows where they were dropped, their paths, and whether the
// program's heap is still sound after DragFinish released the drop.
#include <windows.h>

#include <commdlg.h>
#include <shellapi.h>

#include <string>

#include "tests/support/fixture_app.h"

namespace {

// Joining the empty wide literal with the narrow macro makes the whole title a wide string.
const wchar_t* const title = L"" FIXTURE_TITLE;

// Shared by the window procedures and the start-up code, all on one thread. The exit code stays 0
// when the command line sets none.
HWND main_window;
HWND report_window;
HFONT font;
int presses;
int exit_code;

// Needs font to be set already. For a child window the menu parameter carries the control
// identifier, which GetDlgItem and WM_COMMAND use later.
HWND add(HWND parent, const wchar_t* type, const wchar_t* text, DWORD style, int id, int x, int y, int width,
         int height) {
    HWND control = CreateWindowExW(0, type, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height, parent,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
}

// Blocks in the dialog's own message loop until it closes. A pick fills the path field and moves
// the focus to Report; a zero result, which Cancel gives, leaves the old path and changes the
// other label.
void browse() {
    wchar_t name[260] = {};
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof dialog;
    // Pairs of label and pattern, each ended by a null; the literal's own terminator adds the
    // second null that ends the list.
    dialog.lpstrFilter = L"Gameboy Advance ROMs (*.gba)\0*.gba\0All Files (*.*)\0*.*\0";
    dialog.lpstrFile = name;
    dialog.nMaxFile = 260;
    dialog.lpstrInitialDir = L"";
    dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    dialog.lpstrDefExt = L"";
    if (GetOpenFileNameW(&dialog)) {
        SetDlgItemTextW(main_window, path_id, name);
        SetFocus(GetDlgItem(main_window, report_id));
    } else {
        SetDlgItemTextW(main_window, presses_id, L"Cancelled");
    }
}

void show_drop(HWND window, HDROP drop) {
    POINT at = {};
    DragQueryPoint(drop, &at);
    std::wstring text = L"dropped at " + std::to_wstring(at.x) + L"," + std::to_wstring(at.y);
    // The index 0xFFFFFFFF asks for the number of files instead of a path.
    UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; i++) {
        // The length comes without the terminator, so one more is reserved and the resize below
        // drops it again: "D:\one.gba" has 10 characters, gets a buffer of 11 and ends at 10.
        // Sizing each path this way keeps those beyond MAX_PATH whole.
        std::wstring path(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        path.resize(DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
        text += L"\r\nfile: " + path;
    }
    // Ends the life of the handle, so every query stands before it; the heap is checked after it
    // because the release is what is being tested.
    DragFinish(drop);
    text += HeapValidate(GetProcessHeap(), 0, nullptr) ? L"\r\nheap: sound" : L"\r\nheap: damaged";
    SetDlgItemTextW(window, listing_id, text.c_str());
}

LRESULT CALLBACK main_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case WM_DROPFILES: show_drop(window, reinterpret_cast<HDROP>(w)); return 0;
    case WM_COMMAND:
        // Other notifications share WM_COMMAND, so without this test they could count as presses.
        if (HIWORD(w) != BN_CLICKED) break;
        switch (LOWORD(w)) {
        case count_id:
            SetDlgItemTextW(window, presses_id, (L"Presses: " + std::to_wstring(++presses)).c_str());
            return 0;
        case browse_id: browse(); return 0;
        case report_id:
            // Both windows exist from the start and only swap visibility, so their handles stay
            // valid throughout.
            ShowWindow(main_window, SW_HIDE);
            ShowWindow(report_window, SW_SHOW);
            SetForegroundWindow(report_window);
            SetFocus(GetDlgItem(report_window, IDOK));
            return 0;
        }
        break;
    // Returning without DefWindowProcW leaves the window undestroyed; the quit message alone ends
    // the loop.
    case WM_CLOSE: PostQuitMessage(exit_code); return 0;
    }
    return DefWindowProcW(window, message, w, l);
}

LRESULT CALLBACK report_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if ((message == WM_COMMAND && LOWORD(w) == IDOK && HIWORD(w) == BN_CLICKED) || message == WM_CLOSE) {
        ShowWindow(window, SW_HIDE);
        // One more than the main window's code, so the exit code tells which window ended the
        // program.
        PostQuitMessage(exit_code + 1);
        return 0;
    }
    return DefWindowProcW(window, message, w, l);
}

// Creates the window hidden, as the style lacks WS_VISIBLE, and centred on the screen. Width and
// height are those of the client area.
HWND make_window(const wchar_t* class_name, WNDPROC procedure, int width, int height) {
    WNDCLASSW type = {};
    type.lpfnWndProc = procedure;
    type.hInstance = GetModuleHandleW(nullptr);
    type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A system colour can stand in for a brush when 1 is added to its index.
    type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    type.lpszClassName = class_name;
    RegisterClassW(&type);
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT frame = {0, 0, width, height};
    // Grows the rectangle outwards from the client area, so left and top turn negative and the
    // outer size is the difference of the edges.
    AdjustWindowRect(&frame, style, FALSE);
    int outer_width = frame.right - frame.left, outer_height = frame.bottom - frame.top;
    return CreateWindowExW(0, class_name, title, style, (GetSystemMetrics(SM_CXSCREEN) - outer_width) / 2,
                           (GetSystemMetrics(SM_CYSCREEN) - outer_height) / 2, outer_width, outer_height,
                           nullptr, nullptr, type.hInstance, nullptr);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    wchar_t directory[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, directory);
    std::wstring listing = L"directory: " + std::wstring(directory);
    for (int i = 1; i < count; i++) {
        // As the last argument, with no number after it, the option is listed like any other.
        if (wcscmp(arguments[i], L"--exit-code") == 0 && i + 1 < count) {
            exit_code = _wtoi(arguments[++i]);
            continue;
        }
        listing += L"\r\nargument: " + std::wstring(arguments[i]);
    }
    // The array and its strings are one block, so a single call frees them all.
    LocalFree(arguments);

    font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    // The order of the add calls is also the Tab order and the order in which the tests expect the
    // controls.
    main_window = make_window(L"fixture_main", main_procedure, 400, 260);
    add(main_window, L"Button", L"Count", BS_PUSHBUTTON | WS_TABSTOP, count_id, 10, 10, 100, 25);
    add(main_window, L"Static", L"Presses: 0", 0, presses_id, 120, 14, 270, 18);
    HWND keep =
        add(main_window, L"Button", L"Keep a copy", BS_AUTOCHECKBOX | WS_TABSTOP, keep_id, 10, 45, 180, 18);
    SendMessageW(keep, BM_SETCHECK, BST_CHECKED, 0);
    HWND path = add(main_window, L"Edit", L"", WS_BORDER | ES_AUTOHSCROLL, path_id, 10, 75, 280, 25);
    // Disabled, it takes no focus or typing, yet browse can still set its text.
    EnableWindow(path, FALSE);
    add(main_window, L"Button", L"Browse ...", BS_PUSHBUTTON | WS_TABSTOP, browse_id, 295, 75, 95, 25);
    add(main_window, L"Edit", listing.c_str(), WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY,
        listing_id, 10, 110, 380, 100);
    add(main_window, L"Button", L"Report", BS_PUSHBUTTON | WS_TABSTOP, report_id, 10, 220, 100, 30);

    report_window = make_window(L"fixture_report", report_procedure, 300, 120);
    add(report_window, L"Edit", L"Done.\r\nSecond line", WS_BORDER | ES_MULTILINE | ES_READONLY, message_id,
        10, 10, 280, 60);
    add(report_window, L"Button", L"OK", BS_PUSHBUTTON | WS_TABSTOP, IDOK, 190, 80, 100, 30);

    // Sets WS_EX_ACCEPTFILES on this window alone; its controls and the report window take no
    // drops.
    DragAcceptFiles(main_window, TRUE);
    ShowWindow(main_window, SW_SHOW);
    SetFocus(GetDlgItem(main_window, count_id));

    MSG message;
    // Zero means WM_QUIT and -1 an error; both end the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        HWND top = GetAncestor(message.hwnd, GA_ROOT);
        // Enter presses the focused push button, as the Space bar does.
        if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN &&
            (SendMessageW(message.hwnd, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON)) {
            // Only push buttons that are not the default answer with this dialog code, so Enter on
            // the check box goes on to IsDialogMessageW.
            SendMessageW(message.hwnd, BM_CLICK, 0, 0);
            continue;
        }
        // Gives these plain windows the Tab key handling of a dialog. It has already dispatched
        // what it accepts, so dispatching again would deliver the message twice.
        if (top && IsDialogMessageW(top, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
