// Text measured as a real text field draws it: in the field's own font, on the field's
// own line.

#include "toolkit/text_measure.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "toolkit/editbox.h"
#include "toolkit/toolkit.h"
#include "toolkit/window.h"

namespace {

// The width Windows gives wide text in the font, on the screen's device context.
LONG widthIn(HFONT font, const wchar_t* text) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
    SIZE size = {};
    GetTextExtentPoint32W(dc, text, lstrlenW(text), &size);
    if (previous) SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    return size.cx;
}

class TextMeasure : public testing::Test {
protected:
    static void SetUpTestSuite() { vexa::toolkit().init(); }
    void SetUp() override {
        window.create(vexa::Window::Centered, 360, 160, "text measure");
        field.create(vexa::Editbox::Multiline | vexa::Editbox::Readonly, 318, 100, "");
        window.attach(field, 5, 5);
    }
    HWND hwnd() { return reinterpret_cast<HWND>(field.handle()); }
    HFONT font() { return reinterpret_cast<HFONT>(SendMessageW(hwnd(), WM_GETFONT, 0, 0)); }

    vexa::Window window;
    vexa::Editbox field;
};

}  // namespace

TEST_F(TextMeasure, TextIsMeasuredInTheFieldsOwnFont) {
    struct Case {
        const char* text;
        const wchar_t* wide;
    } cases[] = {
        {"WWWWWWWWWW iiii", L"WWWWWWWWWW iiii"},
        {"ZARVONA (Japan).gba", L"ZARVONA (Japan).gba"},
        // Three bytes of UTF-8 a character, one unit of UTF-16.
        {"\xE3\x82\xBC\xE3\x83\xAB\xE3\x83\xB4\xE3\x82\xA9\xE3\x83\x8A.gba",
         L"\u30BC\u30EB\u30F4\u30A9\u30CA.gba"},
    };
    ASSERT_NE(font(), nullptr);
    // The field's font is not the device context's own: measuring in the wrong one shows.
    ASSERT_NE(widthIn(font(), cases[0].wide), widthIn(nullptr, cases[0].wide));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(vexa::textWidth(field, c.text), static_cast<uint32_t>(widthIn(font(), c.wide)));
    }
    EXPECT_LT(vexa::textWidth(field, "i"), vexa::textWidth(field, "W"));
    EXPECT_EQ(vexa::textWidth(field, ""), 0u);
    EXPECT_EQ(vexa::textWidth(field, nullptr), 0u);
}

TEST_F(TextMeasure, TheLineIsTheFieldsFormattingRectangle) {
    RECT area = {};
    SendMessageW(hwnd(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
    RECT client = {};
    GetClientRect(hwnd(), &client);
    uint32_t width = vexa::lineWidth(field);
    EXPECT_EQ(width, static_cast<uint32_t>(area.right - area.left));
    // Inside the field's margins: narrower than its client area, but not by much.
    EXPECT_LT(width, static_cast<uint32_t>(client.right));
    EXPECT_GT(width, static_cast<uint32_t>(client.right) * 9 / 10);
}

// A field given the height for its lines shows them all, the last one whole: scrolled
// to its end it stays at its first line. A field with room enough keeps its height.
TEST_F(TextMeasure, AFieldGivenTheHeightForItsLinesShowsThemAll) {
    EXPECT_EQ(vexa::heightForLines(field, 1), 100u);
    EXPECT_EQ(vexa::heightForLines(field, 3), 100u);
    uint32_t previous = 100;
    for (uint32_t lines : {8u, 12u, 20u}) {
        SCOPED_TRACE(lines);
        std::string text = "line 1";
        for (uint32_t i = 2; i <= lines; i++) text += "\nline " + std::to_string(i);
        field.setText(text.c_str());
        uint32_t height = vexa::heightForLines(field, lines);
        EXPECT_GT(height, previous);
        previous = height;
        field.setSize(318, height);
        ASSERT_EQ(SendMessageW(hwnd(), EM_GETLINECOUNT, 0, 0), LRESULT(lines));
        SendMessageW(hwnd(), WM_VSCROLL, SB_BOTTOM, 0);
        EXPECT_EQ(SendMessageW(hwnd(), EM_GETFIRSTVISIBLELINE, 0, 0), 0);
        // Measured again from a smaller height, it asks for the same.
        field.setSize(318, height - 2);
        SendMessageW(hwnd(), WM_VSCROLL, SB_BOTTOM, 0);
        EXPECT_EQ(vexa::heightForLines(field, lines), height);
        field.setSize(318, 100);
    }
}

// A field that wraps its text: given the width for a line, it shows it on one line, a
// few units less and it wraps; lineCount is the lines it shows.
TEST_F(TextMeasure, AFieldGivenTheWidthForALineShowsItOnOne) {
    vexa::Editbox wrapping;
    wrapping.create(vexa::Editbox::Multiline | vexa::Editbox::Readonly | vexa::Editbox::HorizontalScrollNever,
                    100, 100, "");
    window.attach(wrapping, 5, 5);
    HWND hwnd = reinterpret_cast<HWND>(wrapping.handle());
    const char* const texts[] = {"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW",
                                 "a b c d e f g h i j k l m n o p q r s t u v w"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        wrapping.setSize(100, 100);
        wrapping.setText(text);
        EXPECT_GT(vexa::lineCount(wrapping), 1u);
        EXPECT_EQ(vexa::lineCount(wrapping), uint32_t(SendMessageW(hwnd, EM_GETLINECOUNT, 0, 0)));
        uint32_t width = vexa::widthForLine(wrapping, vexa::textWidth(wrapping, text));
        EXPECT_GT(width, 100u);
        wrapping.setSize(width, 100);
        EXPECT_EQ(vexa::lineCount(wrapping), 1u);
        // It has room already: its own width.
        EXPECT_EQ(vexa::widthForLine(wrapping, vexa::textWidth(wrapping, text)), width);
        wrapping.setSize(width - 4, 100);
        EXPECT_GT(vexa::lineCount(wrapping), 1u);
    }
    wrapping.setText("a\nb\nc");
    EXPECT_EQ(vexa::lineCount(wrapping), 3u);
}

TEST(TextMeasureUnmade, AFieldNotYetMadeMeasuresNothing) {
    vexa::toolkit().init();
    vexa::Editbox field;
    EXPECT_EQ(vexa::textWidth(field, "text"), 0u);
    EXPECT_EQ(vexa::lineWidth(field), 0u);
    EXPECT_EQ(vexa::heightForLines(field, 5), 0u);
    EXPECT_EQ(vexa::widthForLine(field, 50), 0u);
    EXPECT_EQ(vexa::lineCount(field), 0u);
}
