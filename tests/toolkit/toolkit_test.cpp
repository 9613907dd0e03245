// The toolkit's start-up, message loop and window procedure, on real windows.
// Each test case runs in a process of its own (ctest runs them one by one), so the
// process-wide identifier counter starts afresh in every case.

#include "toolkit/toolkit.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/gui.h"
#include "toolkit/form_control.h"
#include "toolkit/menu_control.h"
#include "toolkit/window.h"
#include "toolkit/windows/form_control.h"
#include "toolkit/windows/menu_control.h"
#include "toolkit/windows/toolkit.h"
#include "toolkit/windows/window.h"

namespace {

// Gives the tests the platform object behind the toolkit, whose handles, font and lookup they read
// directly.
libvexa::pToolkit& platform() {
    return *vexa::toolkit().p;
}

// Keeps every event a slot receives.
struct Recorder {
    uintptr_t record(vexa::Event event) {
        events.push_back(event);
        return result;
    }
    // The callback is bound to this object's address, so the recorder must stay in place while
    // events can still reach it.
    vexa::Callback slot() { return core::make_callback(&Recorder::record, this); }
    std::vector<vexa::Event> events;
    uintptr_t result = 0;
};

// Counts the system commands that reach default processing: DefWindowProcW asks the
// computer-based-training hook before carrying one out, and this hook refuses it.
std::vector<WPARAM> defaultSystemCommands;

// The hook is set for the test's own thread and runs on it, so the shared vector needs no lock.
// Returning 1 stops the command, which keeps the tests from really starting the screen saver or
// switching the display off.
LRESULT CALLBACK systemCommandHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_SYSCOMMAND) {
        defaultSystemCommands.push_back(wParam);
        return 1;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// init runs before the first test body, because the window class, default parent, font and brush
// that the tests inspect are made there.
class Toolkit : public testing::Test {
protected:
    static void SetUpTestSuite() { vexa::toolkit().init(); }
};

}  // namespace

TEST_F(Toolkit, InitRegistersTheWindowClass) {
    WNDCLASSW info = {};
    ASSERT_TRUE(GetClassInfoW(GetModuleHandleW(nullptr), L"vexa_window", &info));
    EXPECT_EQ(info.style, UINT(CS_HREDRAW | CS_VREDRAW));
    EXPECT_EQ(info.cbClsExtra, 0);
    EXPECT_EQ(info.cbWndExtra, 0);
    // A class background may be a system colour index plus one in place of a brush handle, so it
    // is compared as a number.
    EXPECT_EQ(reinterpret_cast<intptr_t>(info.hbrBackground), COLOR_BTNFACE + 1);
    // The system's cursors and icons are shared: loading one again gives the same handle, so
    // comparing handles is enough here.
    EXPECT_EQ(info.hCursor, LoadCursorW(nullptr, IDC_ARROW));
    EXPECT_EQ(info.hIcon, LoadIconW(nullptr, IDI_APPLICATION));
    EXPECT_EQ(info.lpszMenuName, nullptr);
}

TEST_F(Toolkit, InitMakesAHiddenDefaultParentWithoutUserData) {
    HWND parent = platform().defaultParent;
    ASSERT_TRUE(IsWindow(parent));
    wchar_t name[32] = {};
    GetClassNameW(parent, name, 32);
    EXPECT_STREQ(name, L"vexa_window");
    // WS_CLIPSIBLINGS is masked out because Windows adds it to a popup window by itself.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(parent, GWL_STYLE)) & ~WS_CLIPSIBLINGS, DWORD(WS_POPUP));
    EXPECT_FALSE(IsWindowVisible(parent));
    RECT rect = windowRect(parent);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 640);
    EXPECT_EQ(rect.bottom, 480);
    EXPECT_EQ(GetWindowLongPtrW(parent, GWLP_USERDATA), 0);
    // For a popup window GetParent returns the owner, so this shows that the default parent has
    // none.
    EXPECT_EQ(GetParent(parent), nullptr);
}

TEST_F(Toolkit, InitMakesTheDefaultFontAndTheBlackBrush) {
    LOGFONTW font = {};
    // GetObjectW returns the number of bytes it stored, so a full LOGFONTW also proves that the
    // handle is a font.
    ASSERT_EQ(GetObjectW(platform().font, sizeof font, &font), int(sizeof font));
    EXPECT_EQ(font.lfHeight, -11);
    EXPECT_EQ(font.lfWidth, 0);
    EXPECT_EQ(font.lfWeight, FW_DONTCARE);
    EXPECT_EQ(font.lfCharSet, ANSI_CHARSET);
    EXPECT_EQ(font.lfQuality, DEFAULT_QUALITY);
    EXPECT_STREQ(font.lfFaceName, L"Tahoma");

    LOGBRUSH brush = {};
    ASSERT_EQ(GetObjectW(platform().blackBrush, sizeof brush, &brush), int(sizeof brush));
    EXPECT_EQ(brush.lbStyle, UINT(BS_SOLID));
    EXPECT_EQ(brush.lbColor, RGB(0, 0, 0));
}

TEST_F(Toolkit, InitReadsTheSystemVersion) {
    const OSVERSIONINFOW& version = platform().osVersion;
    // The size of OSVERSIONINFOW: five 4-byte numbers and 128 wide characters of 2 bytes, 20 +
    // 256.
    EXPECT_EQ(version.dwOSVersionInfoSize, 276u);
    OSVERSIONINFOW expected = {};
    // GetVersionExW fails unless the structure states its size beforehand.
    expected.dwOSVersionInfoSize = sizeof expected;
    // The answer can depend on the program's manifest, so the test asks the same function again
    // instead of expecting fixed numbers.
    GetVersionExW(&expected);
    EXPECT_GE(version.dwMajorVersion, 5u);
    EXPECT_EQ(version.dwMajorVersion, expected.dwMajorVersion);
    EXPECT_EQ(version.dwMinorVersion, expected.dwMinorVersion);
    EXPECT_EQ(version.dwBuildNumber, expected.dwBuildNumber);
}

TEST_F(Toolkit, FontsAreMadeForNinetySixDotsPerInchWithTheFaceInUtf16) {
    // A height is points * 96 / 72, rounded to the nearest pixel: 8 points give 10.67 and so 11, 9
    // give 12, 10 give 13.33 and so 13. The minus sign asks for the height of the characters
    // without the internal leading of the cell.
    struct Case {
        const char* face;
        uint32_t points;
        int32_t height;
        const wchar_t* wide;
    } cases[] = {
        {"Tahoma", 9, -12, L"Tahoma"},
        {"Tahoma", 10, -13, L"Tahoma"},
        {"MS \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF", 8, -11, L"MS \x30B4\x30B7\x30C3\x30AF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        HFONT made = platform().createFont(c.face, c.points);
        LOGFONTW font = {};
        ASSERT_EQ(GetObjectW(made, sizeof font, &font), int(sizeof font));
        EXPECT_EQ(font.lfHeight, c.height);
        // The Japanese face goes in with twelve UTF-8 bytes after the space and has to come out as
        // four UTF-16 units.
        EXPECT_STREQ(font.lfFaceName, c.wide);
        DeleteObject(made);
    }
}

TEST_F(Toolkit, TheScreenSizeIsThePrimaryScreens) {
    EXPECT_EQ(vexa::toolkit().screenWidth(), uint32_t(GetSystemMetrics(SM_CXSCREEN)));
    EXPECT_EQ(vexa::toolkit().screenHeight(), uint32_t(GetSystemMetrics(SM_CYSCREEN)));
    EXPECT_GT(vexa::toolkit().screenWidth(), 0u);
}

TEST_F(Toolkit, PendingAndRunReturnFalseAtOnceOnAnEmptyQueue) {
    // Messages left over from start-up are handled first, so the calls below really meet an empty
    // queue.
    ASSERT_TRUE(pumpUntil([] { return !vexa::toolkit().pending(); }));
    DWORD start = GetTickCount();
    EXPECT_FALSE(vexa::toolkit().pending());
    EXPECT_FALSE(vexa::toolkit().run());
    // A call that waited for a message would not return in time. The unsigned difference stays
    // right even when the tick count wraps around.
    EXPECT_LT(GetTickCount() - start, 1000u);
}

TEST_F(Toolkit, RunTakesOneMessageAtATime) {
    vexa::Window window;
    window.create(0, 100, 100, "queue");
    std::vector<UINT> seen;
    // The window's own messages arrive through the window procedure; count them
    // with a message hook.
    static std::vector<UINT>* record = &seen;
    // Only a lambda without captures converts to a hook procedure, so it reaches the vector
    // through the static pointer above.
    HHOOK hook = SetWindowsHookExW(
        WH_GETMESSAGE,
        [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
            auto* msg = reinterpret_cast<MSG*>(lParam);
            // The hook also sees messages that are merely peeked at. PM_REMOVE keeps those really
            // taken from the queue, and the WM_APP limit leaves out the system's own messages.
            if (code == HC_ACTION && wParam == PM_REMOVE && msg->message >= WM_APP)
                record->push_back(msg->message);
            return CallNextHookEx(nullptr, code, wParam, lParam);
        },
        nullptr, GetCurrentThreadId());
    // Emptied before posting, so that the two messages below are the next ones run takes.
    ASSERT_TRUE(pumpUntil([] { return !vexa::toolkit().pending(); }));
    PostMessageW(window.p.hwnd, WM_APP + 1, 0, 0);
    PostMessageW(window.p.hwnd, WM_APP + 2, 0, 0);
    EXPECT_TRUE(vexa::toolkit().pending());
    EXPECT_TRUE(seen.empty());  // pending leaves the message in the queue
    // run tells whether more messages wait: true here because the second is still queued, false
    // after that one.
    EXPECT_TRUE(vexa::toolkit().run());
    EXPECT_EQ(seen, std::vector<UINT>{WM_APP + 1});
    EXPECT_FALSE(vexa::toolkit().run());
    EXPECT_EQ(seen, (std::vector<UINT>{WM_APP + 1, WM_APP + 2}));
    EXPECT_FALSE(vexa::toolkit().pending());
    // The hook has to go before seen does, or record would point to a dead vector.
    UnhookWindowsHookEx(hook);
}

TEST_F(Toolkit, TheScreenSaverIsRefusedOnlyWhileDisabled) {
    vexa::Window window;
    window.create(0, 200, 100, "screen saver");
    HWND hwnd = window.p.hwnd;
    HHOOK hook = SetWindowsHookExW(WH_CBT, systemCommandHook, nullptr, GetCurrentThreadId());

    vexa::toolkit().disableScreensaver();
    // SendMessageW to a window of the same thread calls its procedure directly, so the hook's
    // record is complete when the call returns. An answer of 0 with nothing recorded means that
    // the window procedure refused the command itself.
    EXPECT_EQ(SendMessageW(hwnd, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
    EXPECT_EQ(SendMessageW(hwnd, WM_SYSCOMMAND, SC_MONITORPOWER, 2), 0);
    EXPECT_TRUE(defaultSystemCommands.empty());
    // Other system commands still go to default processing.
    SendMessageW(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    // This also proves that the hook records at all; without it, the empty list above would mean
    // little.
    EXPECT_EQ(defaultSystemCommands, std::vector<WPARAM>{SC_RESTORE});

    defaultSystemCommands.clear();
    vexa::toolkit().enableScreensaver();
    SendMessageW(hwnd, WM_SYSCOMMAND, SC_SCREENSAVE, 0);
    SendMessageW(hwnd, WM_SYSCOMMAND, SC_MONITORPOWER, 2);
    EXPECT_EQ(defaultSystemCommands, (std::vector<WPARAM>{SC_SCREENSAVE, SC_MONITORPOWER}));
    UnhookWindowsHookEx(hook);
}

TEST_F(Toolkit, KeysOnAFocusedWindowRaiseInputWithThePressBit) {
    vexa::Window window;
    window.create(vexa::Window::Centered, 300, 150, "keys");
    Recorder recorder;
    window.onInput = recorder.slot();
    window.focus();
    ASSERT_TRUE(pumpUntil([&] { return window.focused() && GetFocus() == window.p.hwnd; }));

    keyDown('A');
    ASSERT_TRUE(pumpUntil([&] { return recorder.events.size() == 1; }));
    keyUp('A');
    ASSERT_TRUE(pumpUntil([&] { return recorder.events.size() == 2; }));
    EXPECT_EQ(recorder.events[0].type, vexa::EventType::Input);
    // A translates to 37, which is 0x25. The press adds bit 0x10000 and the release raises the
    // bare number.
    EXPECT_EQ(recorder.events[0].param, 0x10025u);
    EXPECT_EQ(recorder.events[0].widget, &window);
    EXPECT_EQ(recorder.events[1].type, vexa::EventType::Input);
    EXPECT_EQ(recorder.events[1].param, 0x25u);

    // A key without a name raises the bare press bit, then 0.
    tapKey(VK_BACK);
    ASSERT_TRUE(pumpUntil([&] { return recorder.events.size() == 4; }));
    EXPECT_EQ(recorder.events[2].param, 0x10000u);
    EXPECT_EQ(recorder.events[3].param, 0u);

    // F5 and an arrow key, which the dialog navigation leaves alone on a window
    // without controls.
    tapKey(VK_F5);
    ASSERT_TRUE(pumpUntil([&] { return recorder.events.size() == 6; }));
    EXPECT_EQ(recorder.events[4].param, 0x10006u);
    EXPECT_EQ(recorder.events[5].param, 6u);
}

TEST_F(Toolkit, TabMovesTheFocusToAControlAndRaisesNoPress) {
    vexa::Window window;
    window.create(vexa::Window::Centered, 300, 150, "tab");
    TestButton button;
    button.create("OK", 80, 24);
    window.attach(button, 10, 10);
    Recorder recorder;
    window.onInput = recorder.slot();
    window.focus();
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == window.p.hwnd; }));
    tapKey(VK_TAB);
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == button.p.hwnd; }));
    // IsDialogMessageW on the window took the key: neither press nor release reached
    // it. The thread's key state shows the release once it has been handled.
    ASSERT_TRUE(pumpUntil([] { return (GetKeyState(VK_TAB) & 0x8000) == 0; }));
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(Toolkit, AnEmptyInputSlotIsNotCalledAndASlotBoundLaterGetsTheNextKey) {
    vexa::Window window;
    window.create(0, 200, 100, "silent");
    window.focus();
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == window.p.hwnd; }));
    keyDown('C');
    // The thread's key state changes as the key message is taken from the queue, so
    // the press has been handled, with the slot empty, once C reads as down.
    ASSERT_TRUE(pumpUntil([] { return (GetKeyState('C') & 0x8000) != 0; }));
    Recorder recorder;
    window.onInput = recorder.slot();
    keyUp('C');
    tapKey('D');
    // C's release and D's press and release. The letters count on from A at 37, so C is 39 (0x27)
    // and D is 40 (0x28).
    ASSERT_TRUE(pumpUntil([&] { return recorder.events.size() == 3; }));
    // The press of C reached nobody and was not kept for later.
    EXPECT_EQ(recorder.events[0].param, 0x27u);
    EXPECT_EQ(recorder.events[1].param, 0x10028u);
    EXPECT_EQ(recorder.events[2].param, 0x28u);
}

TEST_F(Toolkit, TheMenuLoopRaisesMenuEnter) {
    vexa::Window window;
    window.create(vexa::Window::Centered, 300, 150, "menu loop");
    AppendMenuW(window.p.hmenu, MF_STRING, 1000, L"&File");
    window.menu.setVisible(true);
    Recorder recorder;
    window.onMenuEnter = recorder.slot();
    window.focus();
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == window.p.hwnd; }));
    // Alt alone opens the menu bar's keyboard loop; Escape twice leaves it.
    tapKey(VK_MENU);
    // Windows runs the menu loop inside the handling of the Alt key, and the pump below does not
    // get control back until that loop ends. Both Escapes therefore have to be sent before pumping
    // starts.
    tapKey(VK_ESCAPE);
    tapKey(VK_ESCAPE);
    ASSERT_TRUE(pumpUntil([&] { return !recorder.events.empty(); }));
    EXPECT_EQ(recorder.events[0].type, vexa::EventType::MenuEnter);
    EXPECT_EQ(recorder.events[0].param, 0u);
    EXPECT_EQ(recorder.events[0].widget, &window);
}

TEST_F(Toolkit, TranslateKeyUsesTheKeyTable) {
    EXPECT_EQ(platform().translateKey('A'), 37);
    EXPECT_EQ(platform().translateKey('0'), 27);
    // 0 is the answer for a key without a name, which is why Backspace raised the bare press bit
    // in the key test above.
    EXPECT_EQ(platform().translateKey(VK_BACK), 0);
    EXPECT_EQ(platform().translateKey(VK_SHIFT), 0);
    EXPECT_EQ(platform().translateKey(VK_RETURN), 94);
}

TEST_F(Toolkit, WidgetsOfEveryKindDrawFromOneCounterFrom100) {
    vexa::FormControl first, second;
    vexa::Window window;
    vexa::MenuControl entry;
    // None of these widgets has a native window yet: the constructors draw the numbers, in the
    // order of declaration. The default parent made by init has used none.
    EXPECT_EQ(first.p.id, 100u);
    EXPECT_EQ(second.p.id, 101u);
    EXPECT_EQ(window.p.id, 102u);  // a window after two controls
    EXPECT_EQ(entry.p.id, 103u);
    EXPECT_EQ(first.type, vexa::WidgetType::FormControl);
    EXPECT_EQ(window.type, vexa::WidgetType::Window);
    EXPECT_EQ(entry.type, vexa::WidgetType::MenuControl);
}

TEST_F(Toolkit, LookupFindsTheWidgetPartOfEveryKind) {
    vexa::Window window;
    vexa::FormControl control;
    vexa::MenuControl entry;
    // The registry has to hold the address of the Widget part, which C++ does not promise to be
    // the address of the whole object.
    EXPECT_EQ(platform().lookup(window.p.id), static_cast<vexa::Widget*>(&window));
    EXPECT_EQ(platform().lookup(control.p.id), static_cast<vexa::Widget*>(&control));
    EXPECT_EQ(platform().lookup(entry.p.id), static_cast<vexa::Widget*>(&entry));
    EXPECT_EQ(platform().lookup(99), nullptr);
    // Every layer refers to the one platform object, and it back to its layers.
    EXPECT_EQ(static_cast<libvexa::pWidget*>(&window.p), &static_cast<vexa::Widget&>(window).p);
    EXPECT_EQ(window.p.self, &window);
    EXPECT_EQ(control.p.self, &control);
    EXPECT_EQ(entry.p.self, &entry);
    // The cast reads self as the pWidget layer sees it, and that has to lead to the same entry.
    EXPECT_EQ(static_cast<libvexa::pWidget&>(entry.p).self, &entry);
}

TEST_F(Toolkit, AMenuEntryHasNoNativeWindow) {
    vexa::MenuControl entry;
    entry.setVisible(false);
    entry.hide();
    // Without a native window to ask, visible and enabled go on answering true whatever was set
    // before.
    EXPECT_TRUE(entry.visible());
    EXPECT_EQ(entry.handle(), 0u);
    entry.disable();
    EXPECT_TRUE(entry.enabled());
    EXPECT_EQ(entry.p.parent, nullptr);
    EXPECT_EQ(entry.p.text, nullptr);
    entry.p.copyText("Open \xE2\x80\xA6");
    // The text is null until copyText runs and then holds the same UTF-8 bytes, with no conversion
    // to UTF-16 at this layer.
    EXPECT_STREQ(entry.p.text, "Open \xE2\x80\xA6");
}

TEST_F(Toolkit, ADestroyedWindowNoLongerAnswersItsMessages) {
    // Allocated with new so that the object can end while its native window lives on.
    auto* window = new vexa::Window;
    window->create(0, 200, 100, "gone");
    // The handle and the identifier are saved because the object cannot be asked for them after
    // the delete.
    HWND hwnd = window->p.hwnd;
    uint32_t id = window->p.id;
    Recorder recorder;
    window->onClose = recorder.slot();
    EXPECT_NE(GetWindowLongPtrW(hwnd, GWLP_USERDATA), 0);
    delete window;
    EXPECT_EQ(platform().lookup(id), nullptr);
    // The destructor cuts both ways back to the object, the registry entry and the user data, so a
    // later message finds no widget to call.
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), 0);
    // Default processing now: the close request destroys the orphaned window.
    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_FALSE(IsWindow(hwnd));
}
