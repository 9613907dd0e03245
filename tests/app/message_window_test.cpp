// The message window alone, shown with the job's messages and with longer ones than the
// job gives today: the window grows to show every line whole, within the screen, and
// gives screen readers the message as its static text.
#include "app/message_window.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <oleacc.h>

#include <cstring>
#include <string>

#include "app/patcher.h"
#include "core/utf.h"
#include "job/messages.h"
#include "tests/support/accessibility.h"
#include "tests/support/gui.h"
#include "tests/support/screen_text.h"
#include "toolkit/toolkit.h"

namespace {

class MessageWindowTest : public testing::Test {
protected:
    static void SetUpTestSuite() { vexa::toolkit().init(); }
    void SetUp() override { window.create(); }

    HWND hwnd(vexa::FormControl& control) { return reinterpret_cast<HWND>(control.handle()); }
    HWND top() { return reinterpret_cast<HWND>(window.handle()); }

    // Shows the message and waits until it is drawn with the focus on the default button.
    void show(bool success, const std::string& message, bool another) {
        window.showResult(success, message.c_str(), nullptr, another);
        vexa::Button& chosen = another ? window.anotherButton : window.okButton;
        ASSERT_TRUE(pumpUntil([&] { return IsWindowVisible(top()) && GetFocus() == hwnd(chosen); }));
        ASSERT_TRUE(pumpUntilPainted(top()));
    }

    // The buttons stand below the field, inside the client area, and the whole window
    // on the screen's work area.
    void expectButtonsBelowTheField() {
        RECT field = windowRect(hwnd(window.textField)), client = clientRectOnScreen(top());
        for (vexa::Button* button : {&window.anotherButton, &window.okButton}) {
            RECT place = windowRect(hwnd(*button));
            EXPECT_GT(place.top, field.bottom);
            EXPECT_LE(place.bottom, client.bottom);
        }
        RECT work = {}, frame = windowRect(top());
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        EXPECT_GE(frame.top, work.top);
        EXPECT_LE(frame.bottom, work.bottom);
    }

    Patcher patcher;
    MessageWindow window{patcher};
};

// The wrong-ROM message as the catalogue words it, followed by lines about the file.
std::string wrongRomWithFacts(uint32_t extraLines) {
    JobReport report;
    report.outcome = JobOutcome::wrongRom;
    report.failedStep = JobStep::patch;
    report.original = {300000, 0x12345678, true, true};
    std::string message = wordReport(report, Voice::window).data();
    for (uint32_t i = 0; i < extraLines; i++) {
        // As long as the catalogue's longest lines, in the words such a line may use.
        std::string line =
            "Line " + std::to_string(i + 1) + ": a Game Boy Advance ROM, CRC-32 0123ABCD, 8 MiB";
        line.resize(48, '.');
        message += "\n" + line;
    }
    return message;
}

// The message as the field holds it: CR LF between its paragraphs.
std::string as_held(const std::string& message) {
    std::string held;
    for (char c : message) {
        if (c == '\n') held += '\r';
        held += c;
    }
    return held;
}

}  // namespace

TEST_F(MessageWindowTest, ALongerMessageMakesTheWindowTallerAndIsSeenWhole) {
    const std::string message = wrongRomWithFacts(4);
    ASSERT_NO_FATAL_FAILURE(show(false, message, true));
    EXPECT_GT(window.height(), 140u);
    EXPECT_EQ(window.width(), 365u);
    expectButtonsBelowTheField();
    EXPECT_FALSE(saveArtifact(captureScreen(), "message_window_long").empty());
    driver::expect_whole_text_in_view(hwnd(window.textField));
    // Read whole by a screen reader, in the static text and on the default button.
    EXPECT_EQ(driver::accessible_of(hwnd(window.messageLabel)).name, message);
    EXPECT_EQ(driver::accessible_of(hwnd(window.anotherButton)).description, message);

    // The next message, a short one, has the window as it comes.
    JobReport done;
    done.outcome = JobOutcome::translated;
    const std::string patched = wordReport(done, Voice::window).data();
    ASSERT_NO_FATAL_FAILURE(show(true, patched, false));
    EXPECT_EQ(window.height(), 140u);
    EXPECT_EQ(window.width(), 365u);
    EXPECT_FALSE(IsWindowVisible(hwnd(window.anotherButton)));
    expectButtonsBelowTheField();
    driver::expect_whole_text_in_view(hwnd(window.textField));
}

TEST_F(MessageWindowTest, AMessageOfManyLinesGrowsTheWindowToTheWorkAreaThenScrolls) {
    ASSERT_NO_FATAL_FAILURE(show(false, wrongRomWithFacts(20), true));
    EXPECT_GT(window.height(), 140u);
    EXPECT_LT(window.height(), window.largestHeight());
    expectButtonsBelowTheField();
    driver::expect_whole_text_in_view(hwnd(window.textField));
    for (uint32_t lines : {60u, 90u}) {
        SCOPED_TRACE(lines);
        ASSERT_NO_FATAL_FAILURE(show(false, wrongRomWithFacts(lines), true));
        EXPECT_EQ(window.height(), window.largestHeight());
        expectButtonsBelowTheField();
        HWND field = hwnd(window.textField);
        SendMessageW(field, WM_VSCROLL, SB_BOTTOM, 0);
        EXPECT_GT(SendMessageW(field, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    }
}

namespace {

// The field's text, as it holds it (CR LF between paragraphs), and where it starts
// each of its lines: at a paragraph's start or after a space, never inside a word.
void expectLinesBreakBetweenWords(HWND field, const std::string& message) {
    wchar_t held[4096] = {};
    GetWindowTextW(field, held, 4096);
    std::wstring text = held;
    EXPECT_EQ(core::utf8_copy(held).data(), as_held(message));
    int lines = int(SendMessageW(field, EM_GETLINECOUNT, 0, 0));
    for (int line = 1; line < lines; line++) {
        LRESULT start = SendMessageW(field, EM_LINEINDEX, WPARAM(line), 0);
        ASSERT_GT(start, 0);
        wchar_t before = text[size_t(start) - 1];
        EXPECT_TRUE(before == L' ' || before == L'\n')
            << "line " << line << " starts inside a word: "
            << core::utf8_copy(text.substr(size_t(start) - 1, 20).c_str()).data();
    }
}

}  // namespace

// The wrong-ROM message, whose sentences are wider than the field: wrapped at word
// boundaries in the window's own width, every word whole, nothing shortened.
TEST_F(MessageWindowTest, ALongSentenceWrapsBetweenWordsAndIsShownWhole) {
    const std::string message = wrongRomWithFacts(0);
    ASSERT_NO_FATAL_FAILURE(show(false, message, true));
    EXPECT_EQ(window.width(), 365u);
    HWND field = hwnd(window.textField);
    // More lines than paragraphs: the field wrapped them.
    EXPECT_GT(SendMessageW(field, EM_GETLINECOUNT, 0, 0), 3);
    expectLinesBreakBetweenWords(field, message);
    driver::expect_whole_text_in_view(field);
    expectButtonsBelowTheField();
}

// A word wider than the field (a long file name) makes the window wider, so that it
// shows on one line; one wider than the widest window is broken, never cut. (Wine's
// field may then break the word after the name too: only that nothing is cut is held.)
TEST_F(MessageWindowTest, AWordWiderThanTheFieldWidensTheWindowWithinTheWorkArea) {
    const std::string wide = "Error: a file named " + std::string(70, 'W') + ".gba already exists.";
    ASSERT_NO_FATAL_FAILURE(show(false, wide, true));
    EXPECT_GT(window.width(), 365u);
    EXPECT_LE(window.width(), window.largestWidth());
    // The name, whole, on a line of its own width.
    HWND field = hwnd(window.textField);
    EXPECT_EQ(SendMessageW(field, EM_LINEINDEX, 1, 0), LRESULT(strlen("Error: a file named ")));
    driver::expect_whole_text_in_view(field);
    expectButtonsBelowTheField();
    RECT work = {}, frame = windowRect(top());
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_GE(frame.left, work.left);
    EXPECT_LE(frame.right, work.right);

    const std::string wider = "Error: a file named " + std::string(400, 'W') + ".gba already exists.";
    ASSERT_NO_FATAL_FAILURE(show(false, wider, true));
    EXPECT_EQ(window.width(), window.largestWidth());
    driver::expect_whole_text_in_view(hwnd(window.textField));
    wchar_t held[4096] = {};
    GetWindowTextW(hwnd(window.textField), held, 4096);
    EXPECT_EQ(core::utf8_copy(held).data(), wider);
    frame = windowRect(top());
    EXPECT_GE(frame.left, work.left);
    EXPECT_LE(frame.right, work.right);

    // The next message has the window as it comes again.
    ASSERT_NO_FATAL_FAILURE(show(false, wrongRomWithFacts(0), true));
    EXPECT_EQ(window.width(), 365u);
}

// A file name with "&" in it is shown and read as it is: the static text marks no
// mnemonic with it.
TEST_F(MessageWindowTest, TheStaticTextTakesTheMessageAsItIs) {
    const std::string message = "Error: this .zip file is damaged.\nTom & Jerry && Co.zip";
    ASSERT_NO_FATAL_FAILURE(show(false, message, true));
    wchar_t text[256] = {};
    GetWindowTextW(hwnd(window.messageLabel), text, 256);
    EXPECT_STREQ(text, L"Error: this .zip file is damaged.\nTom && Jerry &&&& Co.zip");
    EXPECT_EQ(driver::accessible_of(hwnd(window.messageLabel)).name, message);
    EXPECT_EQ(driver::accessible_of(hwnd(window.messageLabel)).role, ROLE_SYSTEM_STATICTEXT);
    EXPECT_EQ(driver::name_of(top()), std::string(catalogueText("ui.title", Voice::window)) + " - failed");
}
