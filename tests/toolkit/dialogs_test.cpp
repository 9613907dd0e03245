// The system's file and folder dialogs, shown for real and driven from a second
// thread with real key strokes while the test thread waits in the modal call.

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/utf.h"
#include "tests/support/driver.h"
#include "tests/support/gui.h"
#include "tests/support/scratch.h"
#include "toolkit/toolkit.h"
#include "toolkit/window.h"
#include "toolkit/windows/window.h"

namespace {

const char* const romFilter = "Gameboy Advance ROMs\t*.gba\nAll Files\t*.*";

// A visible dialog box ("#32770") of thread other than skip, or null.
HWND findDialog(DWORD thread, HWND skip = nullptr) {
    struct Search {
        HWND skip, found;
    } search = {skip, nullptr};
    EnumThreadWindows(
        thread,
        [](HWND hwnd, LPARAM data) -> BOOL {
            Search& search = *reinterpret_cast<Search*>(data);
            wchar_t name[16] = {};
            GetClassNameW(hwnd, name, 16);
            if (hwnd == search.skip || wcscmp(name, L"#32770") != 0 || !IsWindowVisible(hwnd)) return TRUE;
            search.found = hwnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Waits from the driving thread; the time is generous, as a busy machine may take many
// seconds to show a dialog or type into it.
template <typename Condition>
bool waitFor(Condition done, DWORD milliseconds = 30000) {
    DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > milliseconds) return false;
        Sleep(20);
    }
    return true;
}

// The window that has the keyboard focus in thread.
HWND focusOf(DWORD thread) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

std::wstring classOf(HWND hwnd) {
    wchar_t name[32] = {};
    GetClassNameW(hwnd, name, 32);
    return name;
}

std::wstring textOf(HWND hwnd) {
    wchar_t text[1024] = {};
    GetWindowTextW(hwnd, text, 1024);
    return text;
}

// What kept the running test's typing from arriving, for its failure message.
std::wstring typingTrouble;

// Types text as a user does into the file name field of dialog, in thread, and waits
// until the field holds it. Keys go to the window in front, so they go out only once
// the dialog is in front with the focus in the field; when the field still does not
// hold the text after the generous wait, they go out again, twice at the most.
bool typeInto(HWND dialog, DWORD thread, const std::wstring& text) {
    HWND field = driver::file_name_field(dialog);
    if (!field) {
        typingTrouble += L"the dialog has no file name field\n";
        return false;
    }
    for (int attempt = 0; attempt < 3; attempt++) {
        if (GetForegroundWindow() != dialog) SetForegroundWindow(dialog);
        if (focusOf(thread) != field) click(field);
        bool ready = waitFor([&] { return GetForegroundWindow() == dialog && focusOf(thread) == field; });
        bool sent = false;
        if (ready) {
            SendMessageW(field, EM_SETSEL, 0, -1);  // the text typed replaces what the field holds
            sent = typeText(text.c_str());
            if (waitFor([&] { return textOf(field) == text; })) return true;
        }
        HWND focus = focusOf(thread);
        typingTrouble += L"dialog in front: " + std::to_wstring(GetForegroundWindow() == dialog) +
                         L", focus on " + classOf(focus) + L" " + std::to_wstring(GetDlgCtrlID(focus)) +
                         L" (the field: " + std::to_wstring(focus == field) + L"), keys sent: " +
                         std::to_wstring(sent) + L", field holds \"" + textOf(field) + L"\"\n";
    }
    return false;
}

// The entries of the dialog's file type list.
std::vector<std::wstring> fileTypes(HWND dialog) {
    HWND list = GetDlgItem(dialog, 0x470);  // cmb1, the file type list of the system's dialog
    std::vector<std::wstring> types;
    LRESULT count = SendMessageW(list, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; i++) {
        wchar_t text[256] = {};
        if (SendMessageW(list, CB_GETLBTEXTLEN, i, 0) < 256) {
            SendMessageW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        }
        types.push_back(text);
    }
    return types;
}

// Drives the dialog that the test thread is about to show, from a thread of its own:
// waits for it and for the focus inside it, runs steps, then waits for it to close.
// A dialog still open after that is cancelled, with any box it opened on top (a
// message about a name it refused), so a failing test never hangs.
class DialogDriver {
public:
    explicit DialogDriver(std::function<void(HWND dialog, DWORD thread)> steps, DWORD appearWithin = 30000)
        : thread(GetCurrentThreadId()), appearWithin(appearWithin), worker([this, steps] { drive(steps); }) {}
    ~DialogDriver() { finish(); }

    void finish() {
        if (worker.joinable()) worker.join();
    }

    std::atomic<bool> shown{false};
    std::atomic<bool> closedByItself{false};

private:
    void drive(const std::function<void(HWND, DWORD)>& steps) {
        HWND dialog = nullptr;
        if (!waitFor([&] { return (dialog = findDialog(thread)) != nullptr; }, appearWithin)) return;
        shown = true;
        waitFor([&] { return IsChild(dialog, focusOf(thread)); });
        steps(dialog, thread);
        closedByItself = waitFor([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); });
        if (closedByItself) return;
        for (HWND box; (box = findDialog(thread, dialog)) != nullptr;) {
            PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
            if (!waitFor([&] { return !IsWindowVisible(box); })) break;
        }
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    }

    DWORD thread;
    DWORD appearWithin;
    std::thread worker;
};

// The long form of a path, for comparing paths the system may write in short forms.
std::wstring longPath(const std::wstring& path) {
    wchar_t result[1024] = {};
    DWORD n = GetLongPathNameW(path.c_str(), result, 1024);
    return n > 0 && n < 1024 ? result : path;
}

std::wstring wide(const std::string& utf8) {
    return core::utf16_copy(utf8.c_str()).data();
}

std::string forwardSlashes(std::string path) {
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path;
}

class Dialogs : public testing::Test {
protected:
    static void SetUpTestSuite() { vexa::toolkit().init(); }
    void SetUp() override {
        typingTrouble.clear();
        // A folder and a ROM whose names need more bytes in UTF-8 than units in UTF-16.
        CreateDirectoryW(wide(scratch.path(folderName)).c_str(), nullptr);
        scratch.write(folderName + "\\" + romName, {1, 2, 3});
        romPath = scratch.path(folderName + "\\" + romName);
    }

    scratch_directory scratch;
    const std::string folderName = "Sp\xC3\xA4ter";                          // Später
    const std::string romName = "\xE3\x82\xBC\xE3\x83\xAB\xE3\x83\x80.gba";  // ゼルダ.gba
    const std::wstring romNameWide = L"\x30BC\x30EB\x30C0.gba";
    std::string romPath;
};

}  // namespace

TEST_F(Dialogs, FileOpenReturnsTheChosenPathAsUtf8) {
    std::vector<std::wstring> types;
    std::wstring typedInto;
    bool typedName = false;
    DialogDriver driver([&](HWND dialog, DWORD thread) {
        types = fileTypes(dialog);
        typedInto = classOf(focusOf(thread));
        // Only the name: the dialog opened in the start folder.
        typedName = typeInto(dialog, thread, romNameWide);
        saveArtifact(captureScreen(), "file_open_dialog");
        tapKey(typedName ? VK_RETURN : VK_ESCAPE);
    });
    char result[1024];
    memset(result, '#', sizeof result);
    // The start folder written with "/" reaches the dialog with "\".
    bool chosen = vexa::toolkit().fileOpen(nullptr, result, sizeof result,
                                           forwardSlashes(scratch.path(folderName)).c_str(), romFilter);
    driver.finish();
    ASSERT_TRUE(driver.shown);
    EXPECT_TRUE(driver.closedByItself);
    EXPECT_EQ(typedInto, L"Edit");
    EXPECT_TRUE(typedName) << typingTrouble;
    EXPECT_EQ(types, (std::vector<std::wstring>{L"Gameboy Advance ROMs (*.gba)", L"All Files (*.*)"}));
    EXPECT_TRUE(chosen);
    ASSERT_NE(memchr(result, 0, sizeof result), nullptr);
    EXPECT_EQ(longPath(wide(result)), longPath(wide(romPath)));
    EXPECT_GT(strlen(result), wide(result).size());  // UTF-8, not one byte per unit
    EXPECT_NE(std::string(result).find(folderName + "\\" + romName), std::string::npos);
}

TEST_F(Dialogs, TheLongestPathTheDialogTakesComesBackWhole) {
    // A ROM whose path has 259 characters in Japanese folders, 700 bytes and more in
    // UTF-8, opened from its folder. (Wine's own dialog fails on longer paths; Windows
    // hands back up to the 32,767 characters the buffer has room for.)
    std::string path = scratch.long_path(259);
    ASSERT_FALSE(path.empty());
    scratch.write(path, {4, 5, 6});
    size_t separator = path.rfind('\\');
    std::wstring name = wide(path.substr(separator + 1));
    DialogDriver driver([&](HWND, DWORD) {
        typeText(name.c_str());
        tapKey(VK_RETURN);
    });
    std::string result(vexa::fileDialogResultSize, '#');
    bool chosen = vexa::toolkit().fileOpen(nullptr, &result[0], uint32_t(result.size()),
                                           path.substr(0, separator).c_str(), romFilter);
    driver.finish();
    EXPECT_TRUE(driver.closedByItself);
    EXPECT_TRUE(chosen);
    EXPECT_EQ(std::string(result.c_str()), path);
}

TEST_F(Dialogs, CancellingFileOpenGivesFalseAndTheEmptyText) {
    DialogDriver driver([](HWND, DWORD) { tapKey(VK_ESCAPE); });
    char result[64] = "left over";
    bool chosen = vexa::toolkit().fileOpen(nullptr, result, sizeof result, nullptr, romFilter);
    driver.finish();
    ASSERT_TRUE(driver.shown);
    EXPECT_TRUE(driver.closedByItself);
    EXPECT_FALSE(chosen);
    EXPECT_STREQ(result, "");
}

TEST_F(Dialogs, AFullPathCanBeTypedAndAPathThatDoesNotFitIsRefused) {
    std::wstring typed = wide(romPath);
    int typings = 0;
    auto typePath = [&](HWND dialog, DWORD thread) {
        bool typedPath = typeInto(dialog, thread, typed);
        typings += typedPath;
        tapKey(typedPath ? VK_RETURN : VK_ESCAPE);
    };
    // Exactly the room the path needs: chosen.
    std::string fits(romPath.size() + 1, '#');
    {
        DialogDriver driver(typePath);
        EXPECT_TRUE(
            vexa::toolkit().fileOpen(nullptr, &fits[0], static_cast<uint32_t>(fits.size()), "", romFilter));
        driver.finish();
        EXPECT_TRUE(driver.closedByItself);
    }
    EXPECT_EQ(longPath(wide(fits.c_str())), longPath(typed));

    // One byte less: refused, and nothing written past the buffer.
    std::string shortBuffer(romPath.size() + 8, '#');
    {
        DialogDriver driver(typePath);
        EXPECT_FALSE(vexa::toolkit().fileOpen(nullptr, &shortBuffer[0], static_cast<uint32_t>(romPath.size()),
                                              "", romFilter));
        driver.finish();
        EXPECT_TRUE(driver.closedByItself);
    }
    EXPECT_EQ(shortBuffer[0], '\0');
    EXPECT_EQ(shortBuffer.substr(romPath.size()), "########");
    EXPECT_EQ(typings, 2) << typingTrouble;
}

TEST_F(Dialogs, AFilterWithoutTabsOffersNoFileTypes) {
    std::vector<std::wstring> types = {L"not read"};
    DialogDriver driver([&](HWND dialog, DWORD) {
        types = fileTypes(dialog);
        tapKey(VK_ESCAPE);
    });
    char result[64];
    EXPECT_FALSE(vexa::toolkit().fileOpen(nullptr, result, sizeof result, nullptr, "Just a description"));
    driver.finish();
    ASSERT_TRUE(driver.shown);
    EXPECT_TRUE(types.empty());
}

TEST_F(Dialogs, TheDialogBelongsToItsOwnerWindow) {
    vexa::Window owner;
    owner.create(vexa::Window::Centered, 300, 150, "owner");
    ASSERT_TRUE(showInFront(owner));
    HWND ownerOfDialog = nullptr;
    DialogDriver driver([&](HWND dialog, DWORD) {
        ownerOfDialog = GetWindow(dialog, GW_OWNER);
        tapKey(VK_ESCAPE);
    });
    char result[64];
    EXPECT_FALSE(vexa::toolkit().fileOpen(&owner, result, sizeof result, nullptr, romFilter));
    driver.finish();
    EXPECT_EQ(ownerOfDialog, owner.p.hwnd);
}

TEST_F(Dialogs, FileSaveTakesANewNameAndAsksBeforeAnExistingOne) {
    const std::wstring newName = L"neu \x00E4.gba";
    int typings = 0;
    {
        DialogDriver driver([&](HWND dialog, DWORD thread) {
            bool typed = typeInto(dialog, thread, newName);
            typings += typed;
            tapKey(typed ? VK_RETURN : VK_ESCAPE);
        });
        char result[1024];
        EXPECT_TRUE(vexa::toolkit().fileSave(nullptr, result, sizeof result, scratch.path(folderName).c_str(),
                                             romFilter));
        driver.finish();
        EXPECT_TRUE(driver.closedByItself);
        std::wstring chosen = wide(result);
        size_t slash = chosen.rfind(L'\\');
        ASSERT_NE(slash, std::wstring::npos);
        EXPECT_EQ(longPath(chosen.substr(0, slash)), longPath(wide(scratch.path(folderName))));
        EXPECT_EQ(chosen.substr(slash + 1), newName);
        EXPECT_FALSE(scratch.exists(folderName + "\\neu \xC3\xA4.gba"));  // the dialog writes nothing
    }

    // An existing file: the user is asked first. "No" goes back to the dialog.
    bool asked = false;
    {
        DialogDriver driver([&](HWND dialog, DWORD thread) {
            if (!typeInto(dialog, thread, romNameWide)) return tapKey(VK_ESCAPE);
            typings++;
            tapKey(VK_RETURN);
            HWND prompt = nullptr;
            asked = waitFor([&] { return (prompt = findDialog(thread, dialog)) != nullptr; });
            if (!asked) return;
            waitFor([&] { return IsChild(prompt, focusOf(thread)); });
            PostMessageW(prompt, WM_COMMAND, IDNO, 0);
            waitFor([&] { return !IsWindow(prompt); });
            tapKey(VK_ESCAPE);
        });
        char result[1024];
        EXPECT_FALSE(vexa::toolkit().fileSave(nullptr, result, sizeof result,
                                              scratch.path(folderName).c_str(), romFilter));
        driver.finish();
        EXPECT_TRUE(driver.closedByItself);
        EXPECT_STREQ(result, "");
    }
    EXPECT_TRUE(asked);

    // "Yes" takes it.
    {
        DialogDriver driver([&](HWND dialog, DWORD thread) {
            if (!typeInto(dialog, thread, romNameWide)) return tapKey(VK_ESCAPE);
            typings++;
            tapKey(VK_RETURN);
            HWND prompt = nullptr;
            if (!waitFor([&] { return (prompt = findDialog(thread, dialog)) != nullptr; })) return;
            waitFor([&] { return IsChild(prompt, focusOf(thread)); });
            tapKey(VK_RETURN);  // Yes is the default answer
        });
        char result[1024];
        EXPECT_TRUE(vexa::toolkit().fileSave(nullptr, result, sizeof result, scratch.path(folderName).c_str(),
                                             romFilter));
        driver.finish();
        EXPECT_EQ(longPath(wide(result)), longPath(wide(romPath)));
    }
    EXPECT_EQ(typings, 3) << typingTrouble;
}

TEST_F(Dialogs, FolderSelectReturnsAFolderOrNothing) {
    {
        DialogDriver driver([](HWND, DWORD) { tapKey(VK_ESCAPE); });
        char result[64] = "left over";
        EXPECT_FALSE(vexa::toolkit().folderSelect(nullptr, result, sizeof result, "C:/ignored"));
        driver.finish();
        ASSERT_TRUE(driver.shown);
        EXPECT_STREQ(result, "");
    }
    {
        // Confirmed as soon as the dialog has selected its first folder.
        bool selected = false;
        DialogDriver driver([&](HWND dialog, DWORD) {
            HWND tree = FindWindowExW(dialog, nullptr, WC_TREEVIEWW, nullptr);
            selected = waitFor([&] { return SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0) != 0; });
            PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        });
        char result[1024] = "left over";
        bool chosen = vexa::toolkit().folderSelect(nullptr, result, sizeof result, nullptr);
        driver.finish();
        EXPECT_TRUE(driver.closedByItself);
        EXPECT_TRUE(selected);
        EXPECT_TRUE(chosen);
        DWORD attributes = GetFileAttributesW(wide(result).c_str());
        EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES) << result;
        EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY) << result;
    }
}

TEST_F(Dialogs, NoRoomForAResultShowsNoDialog) {
    DialogDriver driver([](HWND, DWORD) {}, 2000);
    char result[4] = "abc";
    EXPECT_FALSE(vexa::toolkit().fileOpen(nullptr, result, 0, nullptr, romFilter));
    EXPECT_FALSE(vexa::toolkit().fileSave(nullptr, nullptr, 16, nullptr, romFilter));
    EXPECT_FALSE(vexa::toolkit().folderSelect(nullptr, result, 0, nullptr));
    driver.finish();
    EXPECT_FALSE(driver.shown);
    EXPECT_STREQ(result, "abc");
}
