// One window holding every kind of button, text and picture control, as a user sees
// it: kept as a screenshot (build/<preset>/artifacts/controls.png) and checked for
// what must be on screen.

#include <gtest/gtest.h>

#include <windows.h>

#include "tests/support/gui.h"
#include "toolkit/button.h"
#include "toolkit/canvas.h"
#include "toolkit/checkbox.h"
#include "toolkit/editbox.h"
#include "toolkit/frame.h"
#include "toolkit/label.h"
#include "toolkit/radiobox.h"
#include "toolkit/toolkit.h"
#include "toolkit/window.h"
#include "toolkit/windows/button.h"
#include "toolkit/windows/canvas.h"
#include "toolkit/windows/checkbox.h"
#include "toolkit/windows/editbox.h"
#include "toolkit/windows/frame.h"
#include "toolkit/windows/label.h"
#include "toolkit/windows/radiobox.h"
#include "toolkit/windows/window.h"

namespace {

// The part of shot inside rect.
Screenshot crop(const Screenshot& shot, const RECT& rect) {
    Screenshot part;
    part.width = rect.right - rect.left;
    part.height = rect.bottom - rect.top;
    for (int y = rect.top; y < rect.bottom; y++) {
        for (int x = rect.left; x < rect.right; x++) part.pixels.push_back(shot.at(x, y));
    }
    return part;
}

// How many pixels inside the control differ from the button face: its border and text.
int inkOf(const Screenshot& shot, HWND control) {
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    uint32_t faceRgb = GetRValue(face) << 16 | GetGValue(face) << 8 | GetBValue(face);
    RECT rect = windowRect(control);
    int ink = 0;
    for (int y = rect.top; y < rect.bottom; y++) {
        for (int x = rect.left; x < rect.right; x++) ink += shot.at(x, y) != faceRgb;
    }
    return ink;
}

// A banner: a blue to violet gradient with a yellow band and a white disc.
void paintBanner(uint32_t* pixels, int width, int height) {
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            uint32_t red = 40 + 120 * x / width, green = 60 + 60 * y / height, blue = 200;
            uint32_t pixel = 0xFF000000 | red << 16 | green << 8 | blue;
            if (y >= 70 && y < 80) pixel = 0xFFF0C020;
            int dx = x - 60, dy = y - 45;
            if (dx * dx + dy * dy < 30 * 30) pixel = 0xFFFFFFFF;
            pixels[y * width + x] = pixel;
        }
    }
}

}  // namespace

TEST(Gallery, EveryControlInOneWindow) {
    vexa::toolkit().init();
    vexa::Window window;
    window.create(vexa::Window::Centered, 560, 350, "ZARVONA Fan Translation Patcher");

    vexa::Canvas banner;
    vexa::Label romLabel;
    vexa::Editbox romField, nameField, message, notes;
    vexa::Button browse, apply;
    vexa::Checkbox backup;
    vexa::Frame region;
    vexa::Radiobox europe, japan, usa;

    banner.create(0, 400, 100);
    paintBanner(banner.buffer(), 400, 100);
    romLabel.create(0, 400, 18, "ZARVONA ROM:");
    romField.create(0, 295, 25, "C:\\Games\\Sp\xC3\xA4ter\\zarvona.gba");
    romField.disable();
    browse.create(0, 100, 25, "Browse ...");
    backup.create(0, 195, 18, "Make a backup copy");
    backup.setChecked(true);
    apply.create(0, 200, 40, "Apply patch!");
    nameField.create(0, 400, 25, "An editable line");
    // The message field as the patcher's message window makes it, with its longest message.
    message.create(
        vexa::Editbox::Multiline | vexa::Editbox::Readonly, 318, 100,
        "Error: no file in this .zip file is the original\nZARVONA ROM that this patch needs.\nPlease make "
        "sure you have the original, unmodified\nJapanese ZARVONA ROM, and run this program again.\nThe "
        "ZARVONA ROM is 32MB in size.");
    // Word wrap: no horizontal scrolling.
    notes.create(
        vexa::Editbox::Multiline | vexa::Editbox::HorizontalScrollNever | vexa::Editbox::VerticalScrollAlways,
        222, 100,
        "Notes: a long line that does not fit the width of the field wraps at its words.\nsecond "
        "line\nthird line\nfourth line\nfifth line");
    core::array<vexa::Radiobox*> regions;
    regions.append(&europe);
    regions.append(&japan);
    regions.append(&usa);
    europe.create(regions, 0, 120, 20, "Europe");
    japan.create(regions, 0, 120, 20, "Japan");
    usa.create(regions, 0, 120, 20, "USA");
    region.create(0, 140, 100, "Region");

    // In the order of the Tab key; the frame last, below the boxes it surrounds.
    window.attach(banner, 5, 5);
    window.attach(europe, 425, 25);
    window.attach(japan, 425, 50);
    window.attach(usa, 425, 75);
    window.attach(romLabel, 5, 110);
    window.attach(romField, 5, 128);
    window.attach(browse, 305, 128);
    window.attach(backup, 5, 158);
    window.attach(apply, 205, 158);
    window.attach(nameField, 5, 205);
    window.attach(message, 5, 240);
    window.attach(notes, 333, 240);
    window.attach(region, 415, 5);
    ASSERT_TRUE(showInFront(window));
    apply.focus();
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == apply.p.hwnd; }));
    ASSERT_TRUE(pumpUntilPainted(window.p.hwnd));

    // The screen has caught up once the banner and the texts of the controls show.
    RECT canvas = clientRectOnScreen(banner.p.hwnd);
    std::vector<HWND> texts = {romLabel.p.hwnd, browse.p.hwnd, backup.p.hwnd,
                               apply.p.hwnd,    europe.p.hwnd, region.p.hwnd};
    Screenshot shot;
    EXPECT_TRUE(pumpUntil([&] {
        shot = captureScreen();
        if (shot.at(canvas.left + 200, canvas.top + 75) != 0xF0C020u) return false;
        for (HWND control : texts) {
            if (inkOf(shot, control) <= 30) return false;
        }
        return true;
    }));
    RECT outer = windowRect(window.p.hwnd);
    EXPECT_FALSE(saveArtifact(crop(shot, outer), "controls").empty());

    EXPECT_EQ(shot.at(canvas.left + 60, canvas.top + 45), 0xFFFFFFu);
    EXPECT_EQ(shot.at(canvas.left + 200, canvas.top + 75), 0xF0C020u);
    EXPECT_EQ(shot.at(canvas.left + 399, canvas.top + 10),
              (40u + 120 * 399 / 400) << 16 | (60u + 60 * 10 / 100) << 8 | 200);
    // Every text-bearing control drew its text or its frame.
    for (HWND control : texts) EXPECT_GT(inkOf(shot, control), 30) << control;
    EXPECT_TRUE(backup.checked());
    EXPECT_TRUE(europe.checked());
    EXPECT_FALSE(japan.checked());
    EXPECT_EQ(GetFocus(), apply.p.hwnd);
    // The fields show the window colour inside their sunken edge; the disabled one does not.
    COLORREF windowColour = GetSysColor(COLOR_WINDOW);
    uint32_t white = GetRValue(windowColour) << 16 | GetGValue(windowColour) << 8 | GetBValue(windowColour);
    RECT field = clientRectOnScreen(nameField.p.hwnd);
    EXPECT_EQ(shot.at(field.right - 3, field.bottom - 3), white);
}
