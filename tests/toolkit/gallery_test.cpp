// One window holding every kind of control and menu entry, as a user sees it: kept as
// a screenshot (build/<preset>/artifacts/controls.png) and checked for what must be on
// screen. A new kind joins it here.

#include <gtest/gtest.h>

#include <windows.h>

#include "tests/support/gui.h"
#include "toolkit/button.h"
#include "toolkit/canvas.h"
#include "toolkit/checkbox.h"
#include "toolkit/combobox.h"
#include "toolkit/editbox.h"
#include "toolkit/frame.h"
#include "toolkit/label.h"
#include "toolkit/listbox.h"
#include "toolkit/menu_check_item.h"
#include "toolkit/menu_group.h"
#include "toolkit/menu_item.h"
#include "toolkit/menu_radio_item.h"
#include "toolkit/menu_separator.h"
#include "toolkit/progressbar.h"
#include "toolkit/radiobox.h"
#include "toolkit/slider.h"
#include "toolkit/toolkit.h"
#include "toolkit/window.h"
#include "toolkit/windows/button.h"
#include "toolkit/windows/canvas.h"
#include "toolkit/windows/checkbox.h"
#include "toolkit/windows/combobox.h"
#include "toolkit/windows/editbox.h"
#include "toolkit/windows/frame.h"
#include "toolkit/windows/label.h"
#include "toolkit/windows/listbox.h"
#include "toolkit/windows/menu_group.h"
#include "toolkit/windows/progressbar.h"
#include "toolkit/windows/radiobox.h"
#include "toolkit/windows/slider.h"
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
    window.create(vexa::Window::Centered, 560, 455, "ZARVONA Fan Translation Patcher");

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
    vexa::Listbox roms;
    roms.create(vexa::Listbox::Header, 300, 100, "Name\tSize\tRegion",
                "Zarvona (Fan Translation)\t16384 kB\tJapan\nZarvona Demo\t8192 kB\tJapan");
    roms.setSelection(0);
    vexa::Combobox system;
    system.create(0, 230, 24);
    system.addItem("Game Boy Advance");
    system.addItem("Game Boy Color");
    vexa::Slider volume;
    volume.create(0, 230, 32, 11);
    volume.setPosition(4);
    vexa::Progressbar progress;
    progress.create(0, 230, 18);
    progress.setPosition(60);

    // The menu bar: a group with an item, a check item, a separator, two radio items
    // and a group inside it.
    vexa::MenuGroup file, recent, help;
    vexa::MenuItem open, first, about;
    vexa::MenuCheckItem keepBackup;
    vexa::MenuSeparator line;
    vexa::MenuRadioItem english, japanese;
    vexa::MenuRadioItem::Group languages;
    languages.append(&english);
    languages.append(&japanese);
    file.create("&File");
    recent.create("&Recent");
    help.create("&Help");
    open.create("&Open ROM...");
    first.create("1 zarvona.gba");
    about.create("&About");
    keepBackup.create("&Keep a backup");
    line.create();
    english.create(languages, "&English");
    japanese.create(languages, "&Japanese");
    recent.attach(first);
    file.attach(open);
    file.attach(keepBackup);
    file.attach(line);
    file.attach(english);
    file.attach(japanese);
    file.attach(recent);
    help.attach(about);
    window.attach(file);
    window.attach(help);
    keepBackup.setChecked(true);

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
    window.attach(roms, 5, 350);
    window.attach(system, 325, 350);
    window.attach(volume, 325, 380);
    window.attach(progress, 325, 420);
    window.attach(region, 415, 5);
    ASSERT_TRUE(showInFront(window));
    apply.focus();
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == apply.p.hwnd; }));
    ASSERT_TRUE(pumpUntilPainted(window.p.hwnd));

    // The screen has caught up once the banner and the texts of the controls show.
    RECT canvas = clientRectOnScreen(banner.p.hwnd);
    std::vector<HWND> texts = {romLabel.p.hwnd, browse.p.hwnd, backup.p.hwnd, apply.p.hwnd,  europe.p.hwnd,
                               region.p.hwnd,   roms.p.hwnd,   system.p.hwnd, volume.p.hwnd, progress.p.hwnd};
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

    // The File menu opened from the keyboard, photographed while it is open
    // (controls_menu.png): every kind of entry, each drawn in its place.
    Screenshot opened;
    std::vector<RECT> entries(6);
    bool photographed = false, ran = false;
    auto allDrawn = [&] {
        opened = captureScreen();
        for (UINT i = 0; i < entries.size(); i++) {
            if (!menuOpen(file.p.hmenu, i, &entries[i])) return false;
        }
        for (const RECT& entry : entries) {
            uint32_t face = opened.at(entry.left + 1, entry.top + 1);
            bool drawn = false;
            for (int y = entry.top; y < entry.bottom && !drawn; y++)
                for (int x = entry.left; x < entry.right && !drawn; x++) drawn = opened.at(x, y) != face;
            if (!drawn) return false;
        }
        return true;
    };
    whenReady(allDrawn, [&] {
        ran = true;
        photographed = allDrawn();
        RECT menuArea = windowRect(FindWindowW(L"#32768", nullptr));
        UnionRect(&menuArea, &menuArea, &outer);
        RECT screen = {0, 0, opened.width, opened.height};
        IntersectRect(&menuArea, &menuArea, &screen);
        EXPECT_FALSE(saveArtifact(crop(opened, menuArea), "controls_menu").empty());
        tapKey(VK_ESCAPE);
        tapKey(VK_ESCAPE);
    });
    tapKey(VK_MENU);
    tapKey(VK_DOWN);
    ASSERT_TRUE(pumpUntil([&] { return ran; }, 15000));
    EXPECT_TRUE(photographed) << "the menu's entries were not all drawn";
    EXPECT_TRUE(keepBackup.checked());
    EXPECT_TRUE(english.checked());
}
