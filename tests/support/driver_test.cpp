/*
 * Tests the driver against a second real process: most tests start the fixture program, send it
 * input through the driver, and read the result back from its controls or its exit code. The
 * program handles input in its own time, so effects of input are polled with wait_until, while
 * text that is complete before the window appears is read once. The fixture struct owns the
 * process, so the end of a test's scope ends the program. Control sizes, texts, tab order and exit
 * codes are repeated here as expected values and must change together with the fixture program.
 */
#include "tests/support/driver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "tests/support/fixture_app.h"
#include "tests/support/png.h"
#include "tests/support/scratch.h"
#include "tests/support/screenshot.h"

using namespace driver;

namespace {

// UTF-8 as the driver expects; the fixture program widens the same macro for its own windows, so
// both sides compare the same title.
const std::string title = FIXTURE_TITLE;

// The fixture program, started and showing its main window.
struct fixture {
    process program;
    HWND window = nullptr;

    // The EXPECT macros only record a failure and let the constructor finish, so window can be
    // null afterwards. That is why each test with a fixture checks it with ASSERT_NE before using
    // it.
    explicit fixture(const std::vector<std::string>& arguments = {}, const std::string& directory = "") {
        EXPECT_TRUE(program.start(ZARVONA_FIXTURE_APP, arguments, directory));
        window = program.wait_window(title);
        EXPECT_NE(window, nullptr);
    }

    // Works across processes, because window handles and control identifiers are valid
    // system-wide; gives null when the window has no child with that identifier.
    HWND item(int id) const { return GetDlgItem(window, id); }
    std::string presses() const { return text_of(item(presses_id)); }
};

// The iterator copy builds whether u8string gives std::string (C++17) or std::u8string (C++20).
std::string windows_path(const std::filesystem::path& path) {
    auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

TEST(Driver, WaitUntilPollsUntilTheConditionHoldsOrTimeRunsOut) {
    int calls = 0;
    // The condition holds on the fifth call only, so a count of exactly 5 also shows that polling
    // stops at the first success.
    EXPECT_TRUE(wait_until([&] { return ++calls == 5; }, milliseconds(5000)));
    EXPECT_EQ(calls, 5);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(wait_until([] { return false; }, milliseconds(200)));
    // Only the lower bound is checked; an upper one would fail on a busy machine.
    EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(200));
}

TEST(Driver, QuotesArgumentsAsTheCommandLineParserReadsThem) {
    // Backslashes double only in front of a quote. The path without a space stays bare, while the
    // one with a space is quoted and its last backslash doubled, or it would escape the closing
    // quote. In the last ASCII case two backslashes before a quote become four, and a fifth
    // escapes the quote itself.
    struct {
        std::string argument, quoted;
    } cases[] = {
        {"plain", "plain"},
        {"", "\"\""},
        {"two words", "\"two words\""},
        {"tab\there", "\"tab\there\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"C:\\dir\\", "C:\\dir\\"},
        {"C:\\my dir\\", "\"C:\\my dir\\\\\""},
        {"a\\\\\"b", "\"a\\\\\\\\\\\"b\""},
        {"\xe3\x83\xad\xe3\x83\xa0", "\xe3\x83\xad\xe3\x83\xa0"},
    };
    for (auto& c : cases) EXPECT_EQ(quote_argument(c.argument), c.quoted) << c.argument;
}

TEST(Driver, StartsAProgramWithArgumentsAndDirectoryAndReadsItsExitCode) {
    scratch_directory scratch;
    // The name has a space and characters outside ASCII, so the directory is tested for both, as
    // the arguments are.
    std::filesystem::create_directory(scratch.native("\xe6\x97\xa5\xe6\x9c\xac dir"));
    std::string directory = windows_path(scratch.native("\xe6\x97\xa5\xe6\x9c\xac dir"));
    std::vector<std::string> arguments = {
        "plain",
        "two words",
        "",
        "say \"hi\"",
        "C:\\my dir\\",
        "a\\\\\"b",
        "\xe3\x83\xad\xe3\x83\xa0 \xe2\x9c\x93",
    };
    auto with_code = arguments;
    // The fixture program consumes this pair without listing it, so the expected text below is
    // built from arguments alone.
    with_code.insert(with_code.begin(), {"--exit-code", "7"});
    fixture app(with_code, directory);
    ASSERT_NE(app.window, nullptr);
    EXPECT_TRUE(app.program.running());

    // The program fills this text before it shows its window, so it can be read once without
    // waiting. Lines are joined with CR LF, as a multi-line edit field needs them.
    std::string expected = "directory: " + directory;
    for (auto& argument : arguments) expected += "\r\nargument: " + argument;
    EXPECT_EQ(text_of(app.item(listing_id)), expected);

    ASSERT_TRUE(close_window(app.window));
    DWORD code = 0;
    ASSERT_TRUE(app.program.wait_exit(&code));
    // The 7 travels from the command line to PostQuitMessage in the WM_CLOSE handler and out
    // through the message loop, so it also proves an orderly end.
    EXPECT_EQ(code, 7u);
    EXPECT_FALSE(app.program.running());
}

TEST(Driver, ClosesAWindowWithTheMouseOnItsCloseBox) {
    // A code other than 0 shows that the click reached the WM_CLOSE handler.
    fixture app({"--exit-code", "3"});
    ASSERT_NE(app.window, nullptr);
    ASSERT_TRUE(click_close_box(app.window));
    DWORD code = 0;
    ASSERT_TRUE(app.program.wait_exit(&code));
    EXPECT_EQ(code, 3u);
}

TEST(Driver, FailsToStartAMissingProgram) {
    scratch_directory scratch;
    process program;
    EXPECT_FALSE(program.start(windows_path(scratch.native("missing.exe"))));
    EXPECT_FALSE(program.running());
    DWORD code = 0;
    // With no program held there is no exit code to wait for, so the answer is false rather than a
    // finished wait.
    EXPECT_FALSE(program.wait_exit(&code, milliseconds(10)));
}

TEST(Driver, KillsTheProgramWhenTheTestLetsGoOfIt) {
    DWORD id = 0;
    {
        // The inner scope destroys the fixture, and with it the process object, before the check;
        // the id is copied out because it is needed after that.
        fixture app;
        ASSERT_NE(app.window, nullptr);
        id = app.program.id();
    }
    // Null means the process object is already gone, which passes. If something still holds a
    // handle to it, the object can be opened, and a wait of zero must then find it signalled, that
    // is, ended.
    HANDLE handle = OpenProcess(SYNCHRONIZE, FALSE, id);
    if (handle) {
        EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_OBJECT_0);
        CloseHandle(handle);
    }
}

TEST(Driver, ReadsTheControlsOfAWindow) {
    fixture app;
    ASSERT_NE(app.window, nullptr);
    EXPECT_TRUE(is_visible(app.window));
    SIZE size = client_size(app.window);
    EXPECT_EQ(size.cx, 400);
    EXPECT_EQ(size.cy, 260);

    auto controls = children(app.window);
    // An ASSERT, because the loop below uses the same index for both arrays and would read past
    // the end of expected if there were more controls.
    ASSERT_EQ(controls.size(), 7u);
    // In the order the fixture program creates its controls, which children keeps. A null text
    // skips the comparison: the listing depends on the working directory.
    struct {
        const char* class_name;
        const char* text;
        int id, x, y, width, height;
        bool enabled;
    } expected[] = {
        {"Button", "Count", count_id, 10, 10, 100, 25, true},
        {"Static", "Presses: 0", presses_id, 120, 14, 270, 18, true},
        {"Button", "Keep a copy", keep_id, 10, 45, 180, 18, true},
        {"Edit", "", path_id, 10, 75, 280, 25, false},
        {"Button", "Browse ...", browse_id, 295, 75, 95, 25, true},
        {"Edit", nullptr, listing_id, 10, 110, 380, 100, true},
        {"Button", "Report", report_id, 10, 220, 100, 30, true},
    };
    for (size_t i = 0; i < controls.size(); i++) {
        auto& c = controls[i];
        auto& e = expected[i];
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.class_name, e.class_name);
        if (e.text) {
            EXPECT_EQ(c.text, e.text);
        }
        EXPECT_EQ(c.id, e.id);
        EXPECT_EQ(c.x, e.x);
        EXPECT_EQ(c.y, e.y);
        EXPECT_EQ(c.width, e.width);
        EXPECT_EQ(c.height, e.height);
        EXPECT_EQ(c.enabled, e.enabled);
        EXPECT_TRUE(c.visible);
    }
    EXPECT_EQ(controls[2].check, BST_CHECKED);
    // The button type is a number in the low bits, not a set of flags, so it is masked and
    // compared whole instead of tested with has_style.
    EXPECT_EQ(controls[2].style & BS_TYPEMASK, static_cast<uint32_t>(BS_AUTOCHECKBOX));
    EXPECT_EQ(controls[0].check, BST_UNCHECKED);
    EXPECT_TRUE(controls[5].has_style(ES_MULTILINE | ES_READONLY));
    EXPECT_FALSE(controls[3].has_style(ES_MULTILINE));
    EXPECT_TRUE(controls[3].has_style(WS_DISABLED));
    EXPECT_EQ(find_child(app.window, "Button", "Browse ..."), app.item(browse_id));
    // The text exists but on another class, so both must match.
    EXPECT_EQ(find_child(app.window, "Static", "Browse ..."), nullptr);
    EXPECT_EQ(focused_window(app.window), app.item(count_id));
}

TEST(Driver, ClicksButtonsAndTypesKeysLikeAUser) {
    fixture app;
    ASSERT_NE(app.window, nullptr);
    HWND count = app.item(count_id), keep = app.item(keep_id);

    ASSERT_TRUE(click(count));
    EXPECT_TRUE(wait_until([&] { return app.presses() == "Presses: 1"; })) << app.presses();
    EXPECT_EQ(GetForegroundWindow(), app.window);
    EXPECT_EQ(focused_window(app.window), count);

    // The click left the focus on the button, so Space presses it; Enter does so too because the
    // fixture's message loop turns it into a click.
    ASSERT_TRUE(press_key(app.window, VK_SPACE));
    EXPECT_TRUE(wait_until([&] { return app.presses() == "Presses: 2"; })) << app.presses();
    ASSERT_TRUE(press_key(app.window, VK_RETURN));
    EXPECT_TRUE(wait_until([&] { return app.presses() == "Presses: 3"; })) << app.presses();

    ASSERT_TRUE(press_key(app.window, VK_TAB));
    EXPECT_TRUE(wait_until([&] { return focused_window(app.window) == keep; }));
    ASSERT_TRUE(press_key(app.window, VK_SPACE));
    // The box starts checked, so Space clears it and the click after it sets it again.
    EXPECT_TRUE(wait_until([&] { return describe(keep).check == BST_UNCHECKED; }));
    ASSERT_TRUE(click(keep));
    EXPECT_TRUE(wait_until([&] { return describe(keep).check == BST_CHECKED; }));

    // Tab skips the disabled field and the read-only text, which takes no tab stop.
    ASSERT_TRUE(press_key(app.window, VK_TAB));
    EXPECT_TRUE(wait_until([&] { return focused_window(app.window) == app.item(browse_id); }));
    // Two steps back from Browse: first to the check box, past the disabled field, then to Count.
    ASSERT_TRUE(press_key(app.window, VK_TAB, true));
    ASSERT_TRUE(press_key(app.window, VK_TAB, true));
    EXPECT_TRUE(wait_until([&] { return focused_window(app.window) == count; }));
    // Still 3, so none of the keys and clicks meant for other controls pressed Count.
    EXPECT_EQ(app.presses(), "Presses: 3");
}

TEST(Driver, PicksAFileThroughTheRealDialogAndCancelsIt) {
    scratch_directory scratch;
    std::string name = "\xe3\x83\xad\xe3\x83\xa0 \xc3\xa9t\xc3\xa9.gba";
    scratch.write(name, {1, 2, 3});
    std::string path = windows_path(std::filesystem::absolute(scratch.native(name)));
    fixture app;
    ASSERT_NE(app.window, nullptr);

    ASSERT_TRUE(click(app.item(browse_id)));
    // The click returns once its input is sent; the dialog opens later in the other process.
    HWND dialog = wait_file_dialog(app.program);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(save_screenshot(dialog, "driver_file_dialog").empty());
    ASSERT_TRUE(choose_file(dialog, path));
    EXPECT_TRUE(wait_until([&] { return text_of(app.item(path_id)) == path; })) << text_of(app.item(path_id));
    // The program moves the focus to Report after a pick. The next step relies on it: one
    // Shift+Tab from there reaches Browse, as the listing between them is no tab stop.
    EXPECT_TRUE(wait_until([&] { return focused_window(app.window) == app.item(report_id); }));
    EXPECT_FALSE(save_screenshot(app.window, "driver_file_chosen").empty());

    ASSERT_TRUE(press_key(app.window, VK_TAB, true));
    EXPECT_TRUE(wait_until([&] { return focused_window(app.window) == app.item(browse_id); }));
    ASSERT_TRUE(press_key(app.window, VK_SPACE));
    dialog = wait_file_dialog(app.program);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(cancel_file_dialog(dialog));
    EXPECT_TRUE(wait_until([&] { return app.presses() == "Cancelled"; })) << app.presses();
    // Cancelling must leave the path of the first pick in place.
    EXPECT_EQ(text_of(app.item(path_id)), path);
}

TEST(Driver, TellsTwoWindowsOfTheSameTitleApartByVisibility) {
    fixture app({"--exit-code", "40"});
    ASSERT_NE(app.window, nullptr);
    // Both windows are created at start and the report window stays hidden, so windows counts two
    // while wait_window finds only the shown one.
    ASSERT_EQ(app.program.windows(title).size(), 2u);
    ASSERT_TRUE(click(app.item(report_id)));
    // Must come before wait_window, which could otherwise still return the main window under the
    // same title.
    EXPECT_TRUE(wait_until([&] { return !is_visible(app.window); }));
    HWND report = app.program.wait_window(title);
    ASSERT_NE(report, nullptr);
    EXPECT_NE(report, app.window);
    EXPECT_EQ(text_of(GetDlgItem(report, message_id)), "Done.\r\nSecond line");
    EXPECT_TRUE(wait_until([&] { return focused_window(report) == GetDlgItem(report, IDOK); }));
    EXPECT_FALSE(save_screenshot(report, "driver_report_window").empty());

    ASSERT_TRUE(press_key(report, VK_RETURN));
    DWORD code = 0;
    ASSERT_TRUE(app.program.wait_exit(&code));
    // The report window ends the program with the chosen code plus one: 40 + 1 = 41. A close of
    // the main window would have given 40.
    EXPECT_EQ(code, 41u);
}

TEST(Driver, SavesScreenshotsOfAWindowAndOfTheScreen) {
    fixture app;
    ASSERT_NE(app.window, nullptr);
    RECT frame = {};
    GetWindowRect(app.window, &frame);
    POINT client = {0, 0};
    ClientToScreen(app.window, &client);
    // Where the client area starts inside a picture of the whole window, past the border and
    // caption; client positions are shifted by this below.
    uint32_t x = static_cast<uint32_t>(client.x - frame.left),
             y = static_cast<uint32_t>(client.y - frame.top);
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    // A COLORREF keeps red in its lowest byte, while the image gives red in the highest: 0x302010
    // becomes 0x102030.
    uint32_t face_rgb = uint32_t{GetRValue(face)} << 16 | uint32_t{GetGValue(face)} << 8 | GetBValue(face);
    // The window as the screen shows it once it is drawn: its face colour beside the
    // check box, something else on the caption, and the read-only text.
    auto drawn = [&](const screen_image& image) {
        bool text_drawn = false;
        // Client row 120 runs through the top of the listing, which starts at 110. One dark pixel
        // is enough; comparing the whole number mostly tests red, the highest byte.
        for (uint32_t dx = 10; dx < 200; dx++) text_drawn |= image.colour(x + dx, y + 120) < 0x404040;
        return image.colour(x + 300, y + 50) == face_rgb && image.colour(x + 200, y / 2) != face_rgb &&
               text_drawn;
    };
    // A shown window may not be painted yet, so the screen itself is polled before the picture is
    // taken.
    ASSERT_TRUE(wait_until([&] { return drawn(capture_screen(frame)); }));

    screen_image shown;
    std::string path = save_screenshot(app.window, "driver_fixture_window", &shown);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path, artifacts_directory() + "/driver_fixture_window.png");
    ASSERT_EQ(shown.width, static_cast<uint32_t>(frame.right - frame.left));
    ASSERT_EQ(shown.height, static_cast<uint32_t>(frame.bottom - frame.top));
    // The picture is what the screen shows.
    EXPECT_TRUE(drawn(shown));

    screen_image screen;
    ASSERT_FALSE(save_screenshot(nullptr, "driver_screen", &screen).empty());
    ASSERT_EQ(screen.width, static_cast<uint32_t>(GetSystemMetrics(SM_CXSCREEN)));
    ASSERT_EQ(screen.height, static_cast<uint32_t>(GetSystemMetrics(SM_CYSCREEN)));
    // This image starts at the screen's corner, so screen coordinates are used without the frame
    // offset.
    EXPECT_EQ(screen.colour(client.x + 300, client.y + 50), face_rgb);
    std::ifstream file(std::filesystem::u8path(path), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The file must hold exactly the encoding of the pixels handed back, so checking those pixels
    // also checks the file.
    EXPECT_EQ(bytes, encode_png(shown.width, shown.height, shown.rgba));
}

TEST(Driver, DropsFilesOnTheWindowThatTakesThemInAnotherProgram) {
    fixture app({"--exit-code", "9"});
    ASSERT_NE(app.window, nullptr);
    HWND listing = app.item(listing_id);
    // Nothing opens these files, so they need not exist. The last path has 3 + 200 + 1 + 100 + 4 =
    // 308 characters, more than MAX_PATH (260), which a fixed buffer of that size would cut short.
    std::vector<std::string> paths = {
        "Z:\\roms\\ZARVONA (Japan).zip",
        "C:\\\xE3\x83\xAD\xE3\x83\xA0 "
        "\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xAB\xE3\x83\x80\\\xC3\xA9t\xC3\xA9.gba",
        "C:\\" + std::string(200, 'x') + "\\" + std::string(100, 'y') + ".gba",
    };
    // Over the read-only text, which takes no files: the main window under it does.
    ASSERT_TRUE(drop_files(app.window, paths, POINT{200, 150}));
    // The point comes back unchanged, because the window that takes the drop is the one whose
    // client area it was given in.
    std::string expected = "dropped at 200,150";
    for (auto& path : paths) expected += "\r\nfile: " + path;
    expected += "\r\nheap: sound";
    EXPECT_TRUE(wait_until([&] { return text_of(listing) == expected; })) << text_of(listing);
    EXPECT_FALSE(save_screenshot(app.window, "driver_files_dropped").empty());

    // Another drop, and the program goes on working and ends as it always does.
    ASSERT_TRUE(drop_files(app.window, {"D:\\one.gba"}, POINT{5, 5}));
    EXPECT_TRUE(wait_until([&] {
        return text_of(listing) == "dropped at 5,5\r\nfile: D:\\one.gba\r\nheap: sound";
    })) << text_of(listing);
    ASSERT_TRUE(click(app.item(count_id)));
    EXPECT_TRUE(wait_until([&] { return app.presses() == "Presses: 1"; })) << app.presses();
    ASSERT_TRUE(close_window(app.window));
    DWORD code = 0;
    ASSERT_TRUE(app.program.wait_exit(&code));
    EXPECT_EQ(code, 9u);
}

TEST(Driver, DropsNothingOnAWindowThatTakesNoFiles) {
    fixture app;
    ASSERT_NE(app.window, nullptr);
    ASSERT_TRUE(click(app.item(report_id)));
    ASSERT_TRUE(wait_until([&] { return !is_visible(app.window); }));
    HWND report = app.program.wait_window(title);
    ASSERT_NE(report, nullptr);
    // Only the main window was registered for drops, and the report window has no parent that
    // could take them instead.
    EXPECT_FALSE(drop_files(report, {"Z:\\a.gba"}, POINT{20, 20}));
}
