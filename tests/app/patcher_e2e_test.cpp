// The patcher program itself, driven as a user drives it: started in a prepared folder
// with its arguments, its windows found and read back, its buttons clicked and its keys
// pressed, then the files on the disk and the exit code checked.
#include <windows.h>

#include <commctrl.h>
#include <dlgs.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "artwork/artwork.h"
#include "core/utf.h"
#include "tests/app/archive_messages.h"
#include "tests/support/accessibility.h"
#include "tests/support/driver.h"
#include "tests/support/patch_maker.h"
#include "tests/support/refusing_files.h"
#include "tests/support/scratch.h"
#include "tests/support/screen_layout.h"
#include "tests/support/screen_picture.h"
#include "tests/support/screen_text.h"
#include "tests/support/screenshot.h"
#include "tests/support/sevenzip_archives.h"
#include "tests/support/tree.h"
#include "tests/support/zip_maker.h"

using namespace driver;
namespace fs = std::filesystem;
using bytes = std::vector<uint8_t>;

namespace {

const std::string title = "ZARVONA Fan Translation Patcher";
// The message window's title names the outcome.
const std::string patched_title = title + " - patched";
const std::string refused_title = title + " - failed";
const std::string choose_another = "&Choose another ROM...";
const std::string program_name = "zarvona-patcher.exe";

const char* const patch_missing = fixed_text::patchMissing;
const char* const success = fixed_text::success;
// A failed write: the fixed headline, then the file that could not be written, why (where
// Windows said) and that nothing changed.
const std::string rom_write_failed =
    std::string(fixed_text::romWrite) +
    "\nThe patched ROM could not be saved over zarvona.gba.\nYour ROM was not changed.";
const std::string rom_read_only =
    std::string(fixed_text::romWrite) +
    "\nThe patched ROM could not be saved over zarvona.gba.\nThe file or the disk is "
    "read-only.\nYour ROM was not changed.";
const std::string rom_full_disk =
    std::string(fixed_text::romWrite) +
    "\nThe patched ROM could not be saved over zarvona.gba.\nThe disk is full.\nYour "
    "ROM was not changed.";
const std::string backup_full_disk =
    std::string(fixed_text::backupWrite) +
    "\nThe backup copy zarvona.gba.original could not be saved.\nThe disk is "
    "full.\nYour ROM was not changed.";
const char* const corrupted = fixed_text::corrupted;
// For an original of 300,000 bytes, the tests' usual ROM.
const std::string wrong_rom = sized(fixed_text::wrongRom, "293KB");

// A patch job of 32 MiB takes a while under Wine on a busy machine.
constexpr milliseconds job_timeout{120000};

// The text as an edit control holds it: every line ends in CR LF.
std::string as_shown(const std::string& text) {
    std::string shown;
    for (char c : text) {
        if (c == '\n') shown += '\r';
        shown += c;
    }
    return shown;
}

// Whether the program said expected, with line ends as given (as_shown for the text
// field), followed, after a refusal whose file the job could tell, by lines that say what
// that file is and end with the size and CRC-32 the patch needs (job_messages_test pins
// their wording): the refusal's own words stay as they are.
testing::AssertionResult says(const std::string& said, const std::string& expected,
                              const char* line_end = "\n") {
    if (said == expected) return testing::AssertionSuccess();
    const std::string needed = std::string(line_end) + "Needed: ";
    size_t last = said.rfind(needed);
    if (said.compare(0, expected.size() + strlen(line_end), expected + line_end) == 0 &&
        last != std::string::npos && last >= expected.size() &&
        said.find(line_end, last + needed.size()) == std::string::npos) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "said:\n" << said << "\nexpected:\n" << expected;
}

fs::path native(const std::string& utf8) {
    return fs::u8path(utf8);
}

bytes read_file(const std::string& path) {
    std::ifstream in(native(path), std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const bytes& content) {
    std::ofstream out(native(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
    ASSERT_TRUE(out.good()) << path;
}

bool exists(const std::string& path) {
    std::error_code ignored;
    return fs::exists(native(path), ignored);
}

// The absolute form that Windows gives the path, in UTF-8.
std::string absolute(const std::string& path) {
    wchar_t full[MAX_PATH * 2] = {};
    GetFullPathNameW(core::utf16_copy(path.c_str()), MAX_PATH * 2, full, nullptr);
    return core::utf8_copy(full).data();
}

// A ROM as it comes, the same ROM as the patch makes it (a few changed runs and a longer
// tail), and the patch between them.
struct images {
    bytes original, patched, patch;

    explicit images(size_t length = 300000, uint32_t seed = 7) : original(pattern_bytes(length, seed)) {
        patched = original;
        for (size_t i = 64; i < patched.size(); i += 1009) patched[i] ^= 0xA5;
        patched.resize(length + 1000, 0x5A);
        patch = make_patch(original, patched);
    }
};

// The program's own pictures, as its windows must show them.
struct picture {
    std::unique_ptr<uint8_t[]> pixels;
    picture(const char* text, uint32_t width, uint32_t height, ArtworkLayout layout)
        : pixels(decodeArtwork(text, width, height, layout)) {}
};

// A system colour as the screen shows it, 0xRRGGBB.
uint32_t system_colour(int index) {
    COLORREF colour = GetSysColor(index);
    return uint32_t{GetRValue(colour)} << 16 | uint32_t{GetGValue(colour)} << 8 | GetBValue(colour);
}

// A result icon as the message window shows it: the pixels of its plain background,
// transparent and of the grey it was drawn on, in the window's own face colour.
picture shown_icon(const char* text) {
    picture icon(text, iconSize, iconSize, ArtworkLayout::bgra);
    uint32_t face = system_colour(COLOR_BTNFACE);
    for (uint32_t i = 0; icon.pixels && i < iconSize * iconSize; i++) {
        uint8_t* p = &icon.pixels[i * 4];
        if (p[3] == 0 && p[0] == 0xF0 && p[1] == 0xF0 && p[2] == 0xF0) {
            p[0] = uint8_t(face), p[1] = uint8_t(face >> 8), p[2] = uint8_t(face >> 16);
        }
    }
    return icon;
}

// A folder with the program in it, and the patch beside it unless a test leaves it out.
struct folder {
    scratch_directory scratch;
    std::string program = scratch.path(program_name);
    std::string patch = scratch.path("zarvona.ups");

    folder() {
        std::error_code failed;
        fs::copy_file(fs::u8path(ZARVONA_PATCHER), scratch.native(program_name), failed);
        EXPECT_FALSE(failed) << failed.message();
    }
    std::string path(const std::string& name) const { return scratch.path(name); }
};

// The two windows, told apart by their buttons: the main window has the program's title,
// the message window the program's title followed by the outcome (the program's own
// title until it first shows).
HWND window_with_button(const process& program, const std::string& button) {
    for (const std::string& named : {title, patched_title, refused_title})
        for (HWND window : program.windows(named))
            if (find_child(window, "Button", button)) return window;
    return nullptr;
}

// The controls the application put into a window, in the order the Tab key visits
// them: every child but the window's own status bar, which stays hidden. Found without
// a message to the program, which answers only when its loop next looks.
std::vector<HWND> controls_in(HWND window) {
    std::vector<HWND> found;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (class_of(child) != "msctls_statusbar32") found.push_back(child);
    return found;
}

// The same controls as the test sees them.
std::vector<control> controls_of(HWND window) {
    std::vector<control> found;
    for (HWND child : controls_in(window)) found.push_back(describe(child));
    return found;
}

// The main window's controls.
struct main_window {
    HWND window = nullptr, banner = nullptr, label = nullptr, field = nullptr, browse = nullptr,
         backup = nullptr, apply = nullptr, progress = nullptr, cancel = nullptr;

    explicit main_window(HWND top) : window(top) {
        auto controls = controls_in(top);
        if (controls.size() != 8) return;
        // Shown in place of the backup box and Apply while a long job runs.
        progress = controls[6];
        cancel = controls[7];
        banner = controls[0];
        label = controls[1];
        field = controls[2];
        browse = controls[3];
        backup = controls[4];
        apply = controls[5];
    }
    bool complete() const { return apply != nullptr; }
    std::string rom() const { return text_of(field); }
    bool apply_enabled() const { return IsWindowEnabled(apply) != 0; }
    HWND focus() const { return focused_window(window); }
    bool backup_ticked() const { return SendMessageW(backup, BM_GETCHECK, 0, 0) == BST_CHECKED; }
};

// The message window's controls: the icon, the message as a static text of no size for
// screen readers, the field that shows it, "Choose another ROM..." (shown only after a
// refusal that another file may mend) and OK.
struct message_window {
    HWND window = nullptr, icon = nullptr, label = nullptr, text = nullptr, another = nullptr, ok = nullptr;

    explicit message_window(HWND top) : window(top) {
        auto controls = controls_in(top);
        if (controls.size() != 5) return;
        icon = controls[0];
        label = controls[1];
        text = controls[2];
        another = controls[3];
        ok = controls[4];
    }
    bool complete() const { return ok != nullptr; }
    std::string message() const { return text_of(text); }
    bool offers_another() const { return is_visible(another); }
    // The button that Enter presses and that has the focus as the window opens.
    HWND default_button() const { return offers_another() ? another : ok; }
};

// What a screen reader walking a window finds (AccessibleChildren): the window's hidden
// status bar, then each control in the order of Tab, every one answering its name, role
// and state.
struct child_read {
    std::string name;
    long role;
};

void expect_children(HWND window, const std::vector<child_read>& expected) {
    std::vector<accessible_object> children = accessible_children(window);
    ASSERT_EQ(children.size(), expected.size() + 1);
    for (size_t i = 0; i < children.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(children[i].found);
        EXPECT_TRUE(children[i].answers);
        EXPECT_NE(children[i].role, 0);
    }
    EXPECT_TRUE(children[0].state & STATE_SYSTEM_INVISIBLE);
    for (size_t i = 0; i < expected.size(); i++) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(children[i + 1].name, expected[i].name);
        EXPECT_EQ(children[i + 1].role, expected[i].role);
    }
}

// The main window's controls as a screen reader finds them.
const std::vector<child_read> main_children = {
    {title, ROLE_SYSTEM_GRAPHIC},
    {"ZARVONA ROM:", ROLE_SYSTEM_STATICTEXT},
    {"ZARVONA ROM:", ROLE_SYSTEM_TEXT},
    {"Browse ...", ROLE_SYSTEM_PUSHBUTTON},
    {"Make a backup copy", ROLE_SYSTEM_CHECKBUTTON},
    {"Apply patch!", ROLE_SYSTEM_PUSHBUTTON},
    // Hidden until a job has run a while: named by the job's step.
    {"Reading the ROM...", ROLE_SYSTEM_PROGRESSBAR},
    {"Cancel", ROLE_SYSTEM_PUSHBUTTON},
};

// The message window's, for an outcome ("Success" or "Error") and its message.
std::vector<child_read> message_children(const std::string& outcome, const std::string& message) {
    return {{outcome, ROLE_SYSTEM_GRAPHIC},
            {message, ROLE_SYSTEM_STATICTEXT},
            {outcome, ROLE_SYSTEM_TEXT},
            {"Choose another ROM...", ROLE_SYSTEM_PUSHBUTTON},
            {"OK", ROLE_SYSTEM_PUSHBUTTON}};
}

enum class icon { success, failure };

// The message window shows the result's icon beside its text and in its caption: the
// success icon's green circle or the failure icon's red one.
void expect_result_icon(const message_window& message, icon kind) {
    picture shown = shown_icon(kind == icon::success ? iconSuccessText : iconFailureText);
    expect_canvas_shows(message.icon, shown.pixels.get(), iconSize, iconSize);
    expect_caption_icon(message.window, kind == icon::success ? caption_colour::green : caption_colour::red);
}

// The patcher, started and left to show its first window.
struct patcher {
    process program;

    patcher(const folder& where, const std::vector<std::string>& arguments = {},
            const std::string& directory = "") {
        EXPECT_TRUE(program.start(where.program, arguments, directory));
    }

    HWND main_handle() const { return window_with_button(program, "&Browse ..."); }
    HWND message_handle() const { return window_with_button(program, "OK"); }
    bool main_shown() const { return is_visible(main_handle()); }
    bool message_shown() const { return is_visible(message_handle()); }

    // The main window once it is shown and has settled the Apply button and the focus.
    main_window wait_main() const {
        wait_until([&] {
            main_window shown(main_handle());
            return shown.complete() && is_visible(shown.window) &&
                   (shown.focus() == shown.browse || shown.focus() == shown.apply);
        });
        return main_window(main_handle());
    }
    // The message window once it is shown with the focus on its default button.
    message_window wait_message(milliseconds timeout = default_timeout) const {
        wait_until(
            [&] {
                message_window shown(message_handle());
                return shown.complete() && is_visible(shown.window) &&
                       focused_window(shown.window) == shown.default_button();
            },
            timeout);
        return message_window(message_handle());
    }

    // Clicks Apply, and waits as long as a job may take for the message window that
    // takes the main window's place.
    message_window apply(const main_window& main) const {
        return click(main.apply) ? wait_message(job_timeout) : message_window(nullptr);
    }

    // Waits for the program's end; its exit code, or -1 when it did not end.
    long exit_code() {
        DWORD code = 0;
        return program.wait_exit(&code) ? long(code) : -1;
    }
    // Clicks OK and waits for the program's end: its exit code; -1 when OK could not be
    // clicked or the program did not end.
    long ok(const message_window& message) { return click(message.ok) ? exit_code() : -1; }
    // Clicks the close box of a window and waits for the program's end, as ok does.
    long close(HWND top) { return click_close_box(top) ? exit_code() : -1; }
};

// Keeps what the screen shows of window as patcher_<name>.png, and in shown when given.
std::string shot(HWND window, const std::string& name, screen_image* shown = nullptr) {
    std::string written = save_screenshot(window, "patcher_" + name, shown);
    EXPECT_FALSE(written.empty()) << name;
    return written;
}

// One job run as a user runs it: the patcher started on rom, which the field shows; the
// backup box unticked unless backup; Apply clicked; the message it then shows; OK, which
// ends the program with 0. The windows are photographed under the names given.
void run_job(const folder& here, const std::string& rom, bool backup, const char* expected,
             const std::string& main_shot = "", const std::string& message_shot = "") {
    patcher app(here, {rom});
    main_window main = app.wait_main();
    ASSERT_TRUE(main.complete());
    EXPECT_EQ(main.rom(), absolute(rom));
    EXPECT_TRUE(main.apply_enabled());
    if (!main_shot.empty()) shot(main.window, main_shot);
    if (!backup) {
        ASSERT_TRUE(click(main.backup));
        ASSERT_TRUE(wait_until([&] { return !main.backup_ticked(); }));
    }
    message_window message = app.apply(main);
    ASSERT_TRUE(message.complete());
    EXPECT_TRUE(says(message.message(), as_shown(expected), "\r\n"));
    if (!message_shot.empty()) shot(message.window, message_shot);
    EXPECT_EQ(app.ok(message), 0);
}

class PatcherProgram : public ::testing::Test {
protected:
    folder here;
    images rom;
    std::string rom_path = here.path("zarvona.gba");

    void SetUp() override {
        ASSERT_FALSE(rom.patch.empty());
        write_file(here.patch, rom.patch);
        write_file(rom_path, rom.original);
    }
};

}  // namespace

TEST(PatcherProgramFile, IsAWindowsGuiProgramWithTheManifestAndTheIcon) {
    bytes image = read_file(ZARVONA_PATCHER);
    ASSERT_GT(image.size(), 0x40u);
    auto word = [&](size_t at) { return uint32_t{image[at]} | uint32_t{image[at + 1]} << 8; };
    size_t header = word(0x3C) | size_t{word(0x3E)} << 16;
    ASSERT_LT(header + 24 + 70, image.size());
    ASSERT_EQ(memcmp(&image[header], "PE\0\0", 4), 0);
    EXPECT_EQ(word(header + 4), uint32_t(IMAGE_FILE_MACHINE_AMD64));
    // The optional header's subsystem: a window program, which gets no console.
    EXPECT_EQ(word(header + 24 + 68), uint32_t(IMAGE_SUBSYSTEM_WINDOWS_GUI));

    HMODULE module = LoadLibraryExW(core::utf16_copy(ZARVONA_PATCHER), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr);
    const WORD english = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    HRSRC manifest = FindResourceExW(module, RT_MANIFEST, MAKEINTRESOURCEW(1), english);
    ASSERT_NE(manifest, nullptr);
    auto* text = static_cast<const char*>(LockResource(LoadResource(module, manifest)));
    std::string xml(text, SizeofResource(module, manifest));
    EXPECT_NE(xml.find("name=\"Zarvona Fan Translation Patcher\" version=\"1.0.0.0\" "
                       "processorArchitecture=\"amd64\""),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
    EXPECT_NE(xml.find("<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true"
                       "</longPathAware>"),
              std::string::npos);
    EXPECT_NE(xml.find(">PerMonitorV2, PerMonitor</dpiAwareness>"), std::string::npos);
    EXPECT_NE(xml.find("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"),
              std::string::npos);
    EXPECT_NE(FindResourceExW(module, RT_GROUP_ICON, MAKEINTRESOURCEW(100), english), nullptr);
    FreeLibrary(module);
}

TEST_F(PatcherProgram, WithoutThePatchShowsOnlyTheNotFoundMessageAndOkEndsIt) {
    fs::remove(native(here.patch));
    patcher app(here, {rom_path});
    // Watched from the start: the main window never shows, not even for a moment.
    bool main_seen = false;
    EXPECT_TRUE(wait_until([&] {
        main_seen = main_seen || app.main_shown();
        return app.message_shown();
    }));
    message_window message = app.wait_message();
    ASSERT_TRUE(message.complete());
    EXPECT_EQ(message.message(), as_shown(patch_missing));
    EXPECT_FALSE(main_seen);
    EXPECT_FALSE(app.main_shown());
    expect_result_icon(message, icon::failure);
    shot(message.window, "message_patch_missing");
    // A screen reader reads the message as the window's, and the text and icon as an error.
    EXPECT_EQ(accessible_of(message.window).description, patch_missing);
    EXPECT_EQ(accessible_of(message.text).name, "Error");
    EXPECT_EQ(accessible_of(message.icon).name, "Error");

    EXPECT_EQ(app.ok(message), 0);
    EXPECT_EQ(read_file(rom_path), rom.original);
}

TEST_F(PatcherProgram, MainWindowLayoutTitleAndStyles) {
    patcher app(here, {rom_path});
    main_window main = app.wait_main();
    ASSERT_TRUE(main.complete());
    EXPECT_EQ(text_of(main.window), title);
    // A fixed-size framed window with a minimise box only, centred on the screen.
    auto style = uint32_t(GetWindowLongW(main.window, GWL_STYLE));
    EXPECT_EQ(style & (WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME),
              uint32_t(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX));
    expect_centred(main.window, 410, 205);

    struct {
        placed place;
        std::string text;
        bool enabled;
    } expected[] = {
        {{"vexa_window", 5, 5, 400, 100}, "", true},
        {{"Static", 5, 110, 400, 18}, "ZARVONA &ROM:", true},
        {{"Edit", 5, 128, 295, 25}, absolute(rom_path), true},
        {{"Button", 305, 128, 100, 25}, "&Browse ...", true},
        {{"Button", 5, 158, 195, 18}, "Make a bac&kup copy", true},
        {{"Button", 205, 158, 200, 40}, "&Apply patch!", true},
        // Hidden until a job has run a while, in place of the two before them.
        {{"msctls_progress32", 5, 158, 195, 18}, "", true},
        {{"Button", 205, 158, 200, 40}, "&Cancel", false},
    };
    auto controls = controls_of(main.window);
    ASSERT_EQ(controls.size(), 8u);
    EXPECT_FALSE(is_visible(main.progress));
    EXPECT_FALSE(is_visible(main.cancel));
    for (size_t i = 0; i < controls.size(); i++) {
        SCOPED_TRACE(expected[i].text);
        if (i < 6) {
            expect_placed(controls[i], expected[i].place);
        } else {
            EXPECT_EQ(controls[i].class_name, expected[i].place.class_name);
            EXPECT_FALSE(controls[i].visible);
        }
        EXPECT_EQ(controls[i].text, expected[i].text);
        EXPECT_EQ(controls[i].enabled, expected[i].enabled);
    }
    EXPECT_EQ(controls[4].style & BS_TYPEMASK, uint32_t(BS_CHECKBOX));
    EXPECT_EQ(controls[4].check, BST_CHECKED);
    // With a ROM ready, Apply is the default button.
    EXPECT_EQ(controls[5].style & BS_TYPEMASK, uint32_t(BS_DEFPUSHBUTTON));
    EXPECT_EQ(controls[3].style & BS_TYPEMASK, uint32_t(BS_PUSHBUTTON));
    // The ROM field is read-only rather than disabled: the keyboard reaches it.
    EXPECT_FALSE(controls[2].has_style(ES_MULTILINE));
    EXPECT_TRUE(controls[2].has_style(ES_READONLY | WS_TABSTOP));

    // The three objects come into being in their order, each drawing its identifiers:
    // the message window and its five controls, then the main window and its controls.
    for (size_t i = 0; i < controls.size(); i++) EXPECT_EQ(controls[i].id, int(107 + i));

    picture banner(bannerText, bannerWidth, bannerHeight, ArtworkLayout::bgrBottomUp);
    expect_canvas_shows(main.banner, banner.pixels.get(), bannerWidth, bannerHeight);
    expect_caption_icon(main.window, caption_colour::green);
    screen_image shown;
    shot(main.window, "main_rom_ready", &shown);
    // The path is read easily: dark on light, as the window's own text.
    text_colours path = colours_in(shown, inset(in_shot(main.window, main.field), 3, 3, 96));
    EXPECT_GE(contrast_ratio(path.text, path.background), 4.5)
        << std::hex << path.text << " on " << path.background;

    EXPECT_EQ(app.close(main.window), 0);
}

TEST_F(PatcherProgram, MessageWindowLayoutAfterASuccessfulPatch) {
    patcher app(here, {rom_path});
    main_window main = app.wait_main();
    ASSERT_TRUE(main.complete());
    message_window message = app.apply(main);
    ASSERT_TRUE(message.complete());
    EXPECT_EQ(text_of(message.window), patched_title);
    expect_centred(message.window, 365, 140);

    // The static text for screen readers takes no room; "Choose another ROM..." stays
    // hidden after a success.
    struct {
        placed place;
        int id;
    } expected[] = {
        {{"vexa_window", 5, 5, 32, 32}, 101}, {{"Static", 42, 5, 0, 0}, 102},
        {{"Edit", 42, 5, 318, 100}, 103},     {{"Button", 105, 110, 150, 25}, 104},
        {{"Button", 260, 110, 100, 25}, 105},
    };
    auto controls = controls_of(message.window);
    ASSERT_EQ(controls.size(), 5u);
    for (size_t i = 0; i < controls.size(); i++) {
        SCOPED_TRACE(expected[i].place.class_name);
        if (i == 3) {
            EXPECT_FALSE(controls[i].visible);
            EXPECT_EQ(controls[i].text, choose_another);
        } else {
            expect_placed(controls[i], expected[i].place);
        }
        EXPECT_EQ(controls[i].id, expected[i].id);
        EXPECT_TRUE(controls[i].enabled);
    }
    EXPECT_EQ(controls[1].text, success);
    EXPECT_EQ(controls[4].style & BS_TYPEMASK, uint32_t(BS_DEFPUSHBUTTON));
    EXPECT_TRUE(controls[2].has_style(ES_MULTILINE | ES_READONLY | WS_TABSTOP));
    EXPECT_EQ(controls[4].text, "OK");
    EXPECT_EQ(message.message(), as_shown(success));

    ASSERT_TRUE(press_key(message.window, VK_RETURN));
    EXPECT_EQ(app.exit_code(), 0);
}

TEST_F(PatcherProgram, ApplyByMouseWithBackupPatchesTheRomAndKeepsTheOriginal) {
    patcher app(here, {rom_path});
    main_window main = app.wait_main();
    ASSERT_TRUE(main.complete());
    EXPECT_TRUE(main.backup_ticked());
    message_window message = app.apply(main);
    ASSERT_TRUE(message.complete());
    EXPECT_EQ(message.message(), as_shown(success));
    EXPECT_FALSE(app.main_shown());
    expect_result_icon(message, icon::success);
    shot(message.window, "message_success");
    EXPECT_EQ(read_file(rom_path), rom.patched);
    EXPECT_EQ(read_file(rom_path + ".original"), rom.original);

    EXPECT_EQ(app.ok(message), 0);
}

TEST_F(PatcherProgram, LeftoversOfAKilledJobBesideTheBackupGoAndANeighboursStay) {
    const std::string leftover = ".zarvona-0123abcd.tmp";
    const std::string gone = here.path("zarvona.gba.original" + leftover);
    const std::vector<std::string> staying = {here.path("zarvona.gba.origina" + leftover),
                                              here.path("zarvona.gbx" + leftover),
                                              here.path("zarvona.gb" + leftover)};
    write_file(gone, bytes(40, 1));
    for (const std::string& path : staying) write_file(path, bytes(30, 2));
    patcher app(here, {rom_path});
    main_window main = app.wait_main();
    ASSERT_TRUE(main.complete());
    EXPECT_TRUE(main.backup_ticked());
    message_window message = app.apply(main);
    ASSERT_TRUE(message.complete());
    EXPECT_EQ(message.message(), as_shown(success));
    EXPECT_EQ(read_file(rom_path), rom.patched);
    EXPECT_EQ(read_file(rom_path + ".original"), rom.original);
    EXPECT_FALSE(exists(gone));
    for (const std::string& path : staying) EXPECT_EQ(read_file(path), bytes(30, 2)) << path;
    EXPECT_EQ(app.ok(message), 0);
}

TEST_F(PatcherProgram, ApplyByKeyboardWithoutBackupThenAgainRestoresTheOriginal) {
    {
        patcher app(here, {rom_path});
        main_window main = app.wait_main();
        ASSERT_TRUE(main.complete());
        // From Apply past the ROM field and Browse to the box, unticked by Space; then
        // Tab moves on to Apply and Enter presses it.
        for (int i = 0; i < 3; i++) ASSERT_TRUE(press_key(main.window, VK_TAB));
        ASSERT_TRUE(wait_until([&] { return main.focus() == main.backup; }));
        ASSERT_TRUE(press_key(main.window, VK_SPACE));
        ASSERT_TRUE(wait_until([&] { return !main.backup_ticked(); }));
        ASSERT_TRUE(press_key(main.window, VK_TAB));
        ASSERT_TRUE(wait_until([&] { return main.focus() == main.apply; }));
        ASSERT_TRUE(press_key(main.window, VK_RETURN));

        message_window message = app.wait_message(job_timeout);
        ASSERT_TRUE(message.complete());
        EXPECT_EQ(message.message(), as_shown(success));
        ASSERT_TRUE(press_key(message.window, VK_SPACE));
        EXPECT_EQ(app.exit_code(), 0);
    }
    EXPECT_EQ(read_file(rom_path), rom.patched);
    EXPECT_FALSE(exists(rom_path + ".original"));

    // The same patch on the patched ROM gives the original back.
    patcher app(here, {rom_path});
    main_window main = app.wait_main();
    ASSERT_TRUE(main.complete());
    ASSERT_TRUE(wait_until([&] { return main.focus() == main.apply; }));
    ASSERT_TRUE(press_key(main.window, VK_SPACE));
    message_window message = app.wait_message(job_timeout);
    ASSERT_TRUE(message.complete());
    EXPECT_EQ(message.message(), as_shown(restoredMessage));
    EXPECT_EQ(read_file(rom_path), rom.original);
    EXPECT_EQ(read_file(rom_path + ".original"), rom.patched);
    EXPECT_EQ(app.ok(message), 0);
}

TEST_F(PatcherProgram, TabVisitsTheControlsInTheOrderOfTheWindow) {
    patcher app(here, {rom_path});
    main_window main = app.wait_main();
    ASSERT_TRUE(main.complete());
    ASSERT_TRUE(wait_until([&] { return main.focus() == main.apply; }));
    // The banner and the label take no focus; the read-only field does.
    for (HWND next : {main.field, main.browse, main.backup, main.apply, main.field}) {
        ASSERT_TRUE(press_key(main.window, VK_TAB));
        EXPECT_TRUE(wait_until([&] { return main.focus() == next; })) << text_of(next);
    }
    for (HWND previous : {main.apply, main.backup, main.browse, main.field}) {
        ASSERT_TRUE(press_key(main.window, VK_TAB, true));
        EXPECT_TRUE(wait_until([&] { return main.focus() == previous; })) << text_of(previous);
    }
    EXPECT_EQ(app.close(main.window), 0);
}

// What a screen reader reads of both windows (the MSAA object of each control, the
// object of a standard control made by Wine's oleacc as by Windows') and hears when the
// outcome comes (the alert); the message is read again from the keyboard, and Escape
// closes it as OK does. Wine's oleacc gives most standard controls the role of a plain
// client area: their roles are the window styles that Windows derives them from, which
// the layout tests check (push buttons, a check box, a read-only field with a tab stop).
TEST_F(PatcherProgram, ScreenReaderHearsEveryControlAndTheOutcome) {
    patcher app(here, {rom_path});
    main_window main = app.wait_main();
    ASSERT_TRUE(main.complete());
    struct {
        HWND control;
        std::string name;
    } named[] = {
        {main.banner, title},
        {main.label, "ZARVONA ROM:"},
        // The field is read with the label before it, and its value is the path.
        {main.field, "ZARVONA ROM:"},
        {main.browse, "Browse ..."},
        {main.backup, "Make a backup copy"},
        {main.apply, "Apply patch!"},
    };
    for (auto& n : named) {
        SCOPED_TRACE(n.name);
        accessible_object read = accessible_of(n.control);
        EXPECT_TRUE(read.found);
        EXPECT_EQ(read.name, n.name);
    }
    EXPECT_EQ(accessible_of(main.banner).role, ROLE_SYSTEM_GRAPHIC);
    accessible_object field = accessible_of(main.field);
    EXPECT_EQ(field.value, absolute(rom_path));
    EXPECT_EQ(field.role, ROLE_SYSTEM_TEXT);
    EXPECT_EQ(field.state & (STATE_SYSTEM_READONLY | STATE_SYSTEM_UNAVAILABLE), STATE_SYSTEM_READONLY);
    ASSERT_NO_FATAL_FAILURE(expect_children(main.window, main_children));

    // The outcome is announced as the message window opens, and the focus is on OK.
    win_events events(app.program.id());
    message_window message = app.apply(main);
    ASSERT_TRUE(message.complete());
    EXPECT_TRUE(events.wait_for(EVENT_SYSTEM_ALERT, message.window));
    EXPECT_TRUE(events.wait_for(EVENT_OBJECT_FOCUS, message.ok));
    accessible_object window = accessible_of(message.window);
    EXPECT_EQ(window.name, patched_title);
    EXPECT_EQ(window.role, ROLE_SYSTEM_DIALOG);
    EXPECT_EQ(window.description, success);
    // OK, the default button, carries the message; the message is the window's static text.
    EXPECT_EQ(accessible_of(message.ok).description, success);
    ASSERT_NO_FATAL_FAILURE(expect_children(message.window, message_children("Success", success)));
    EXPECT_FALSE(message.offers_another());
    accessible_object icon = accessible_of(message.icon), text = accessible_of(message.text);
    EXPECT_EQ(icon.name, "Success");
    EXPECT_EQ(icon.role, ROLE_SYSTEM_GRAPHIC);
    EXPECT_EQ(text.name, "Success");
    EXPECT_EQ(text.value, as_shown(success));
    EXPECT_EQ(text.state & STATE_SYSTEM_READONLY, STATE_SYSTEM_READONLY);
    EXPECT_EQ(accessible_of(message.ok).name, "OK");

    // Tab reaches the text and goes on to OK, both ways; a screen reader hears the focus.
    for (HWND next : {message.text, message.ok}) {
        events.received.clear();
        ASSERT_TRUE(press_key(message.window, VK_TAB));
        EXPECT_TRUE(events.wait_for(EVENT_OBJECT_FOCUS, next)) << class_of(next);
        EXPECT_TRUE(wait_until([&] { return focused_window(message.window) == next; })) << class_of(next);
    }
    ASSERT_TRUE(press_key(message.window, VK_TAB, true));
    ASSERT_TRUE(wait_until([&] { return focused_window(message.window) == message.text; }));
    // Escape in the text closes the window as OK does.
    ASSERT_TRUE(press_key(message.window, VK_ESCAPE));
    EXPECT_EQ(app.exit_code(), 0);
    EXPECT_EQ(read_file(rom_path), rom.patched);
}

// A player with the keyboard alone: Alt+B opens the file dialog wherever the focus is,
// the backup box too, Alt+K ticks and unticks the box, Alt+R goes to the ROM's path,
// Alt+A applies, Escape on OK closes the message. Each letter is one control's alone, so Windows presses it.
TEST_F(PatcherProgram, KeyboardAloneBrowsesAppliesAndCloses) {
    patcher app(here, {rom_path});
    main_window main = app.wait_main();
    ASSERT_TRUE(main.complete());
    ASSERT_TRUE(wait_until([&] { return main.focus() == main.apply; }));
    ASSERT_TRUE(press_keys(main.window, {VK_MENU, 'B'}));
    HWND dialog = wait_file_dialog(app.program);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), main.window);
    ASSERT_TRUE(cancel_file_dialog(dialog));
    ASSERT_TRUE(wait_until([&] { return main.focus() == main.browse; }));
    ASSERT_TRUE(main.backup_ticked());
    ASSERT_TRUE(press_keys(main.window, {VK_MENU, 'K'}));
    EXPECT_TRUE(wait_until([&] { return !main.backup_ticked() && main.focus() == main.backup; }));
    ASSERT_TRUE(press_keys(main.window, {VK_MENU, 'K'}));
    EXPECT_TRUE(wait_until([&] { return main.backup_ticked(); }));
    ASSERT_TRUE(press_keys(main.window, {VK_MENU, 'B'}));
    dialog = wait_file_dialog(app.program);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(cancel_file_dialog(dialog));
    ASSERT_TRUE(wait_until([&] { return main.focus() == main.browse; }));
    // The label's letter takes the keyboard to the path after it.
    ASSERT_TRUE(press_keys(main.window, {VK_MENU, 'R'}));
    EXPECT_TRUE(wait_until([&] { return main.focus() == main.field; }));
    ASSERT_TRUE(press_keys(main.window, {VK_MENU, 'A'}));
    message_window message = app.wait_message(job_timeout);
    ASSERT_TRUE(message.complete());
    EXPECT_EQ(message.message(), as_shown(success));
    ASSERT_TRUE(press_key(message.window, VK_ESCAPE));
    EXPECT_EQ(app.exit_code(), 0);
    EXPECT_EQ(read_file(rom_path), rom.patched);
}

// A wrong ROM, then another chosen in the same run, by the keyboard alone: the refusal
// offers "Choose another ROM..." as its default button, which a screen reader hears with
// the message; Alt+C brings the main window back with the field empty and the focus on
// Browse, the backup box as the player left it; Enter opens the dialog, the right ROM is
// typed there, and Enter patches it from the ROM field. One process all along.
TEST_F(PatcherProgram, AfterAWrongRomAnotherIsChosenByTheKeyboardAlone) {
    const bytes other_rom = pattern_bytes(rom.original.size(), 99);
    const std::string wrong_path = here.path("other.gba");
    write_file(wrong_path, other_rom);
    patcher app(here, {wrong_path});
    main_window main = app.wait_main();
    ASSERT_TRUE(main.complete());
    ASSERT_TRUE(wait_until([&] { return main.focus() == main.apply; }));
    ASSERT_TRUE(press_keys(main.window, {VK_MENU, 'K'}));
    ASSERT_TRUE(wait_until([&] { return !main.backup_ticked() && main.focus() == main.backup; }));
    // Enter in the backup box presses Apply, the default button.
    win_events events(app.program.id());
    ASSERT_TRUE(press_key(main.window, VK_RETURN));
    message_window message = app.wait_message(job_timeout);
    ASSERT_TRUE(message.complete());
    ASSERT_TRUE(app.message_shown());
    EXPECT_TRUE(says(message.message(), as_shown(wrong_rom), "\r\n"));
    EXPECT_TRUE(message.offers_another());
    EXPECT_EQ(focused_window(message.window), message.another);
    EXPECT_TRUE(events.wait_for(EVENT_OBJECT_FOCUS, message.another));
    EXPECT_EQ(text_of(message.window), refused_title);
    EXPECT_EQ(GetWindowLongW(message.another, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    expect_placed(describe(message.another), {"Button", 105, 110, 150, 25});
    accessible_object window = accessible_of(message.window);
    EXPECT_EQ(window.name, refused_title);
    EXPECT_TRUE(says(window.description, wrong_rom));
    accessible_object another = accessible_of(message.another);
    EXPECT_EQ(another.name, "Choose another ROM...");
    EXPECT_EQ(another.description, window.description);
    EXPECT_TRUE(another.state & STATE_SYSTEM_FOCUSED);
    EXPECT_EQ(accessible_of(message.ok).description, "");
    ASSERT_NO_FATAL_FAILURE(expect_children(message.window, message_children("Error", window.description)));
    expect_result_icon(message, icon::failure);
    shot(message.window, "message_wrong_rom_another");
    EXPECT_EQ(read_file(wrong_path), other_rom);

    ASSERT_TRUE(press_keys(message.window, {VK_MENU, 'C'}));
    ASSERT_TRUE(wait_until([&] { return main.focus() == main.browse && !app.message_shown(); }));
    EXPECT_TRUE(is_visible(main.window));
    EXPECT_EQ(main.rom(), "");
    EXPECT_FALSE(main.apply_enabled());
    EXPECT_TRUE(IsWindowEnabled(main.browse));
    EXPECT_TRUE(IsWindowEnabled(main.backup));
    EXPECT_FALSE(main.backup_ticked());
    EXPECT_EQ(GetWindowLongW(main.apply, GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
    ASSERT_NO_FATAL_FAILURE(expect_children(main.window, main_children));
    shot(main.window, "main_another_rom");

    ASSERT_TRUE(press_key(main.window, VK_RETURN));
    HWND dialog = wait_file_dialog(app.program);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(choose_file(dialog, absolute(rom_path)));
    ASSERT_TRUE(wait_until([&] { return main.rom() == absolute(rom_path); })) << main.rom();
    ASSERT_TRUE(wait_until([&] { return main.apply_enabled() && main.focus() == main.field; }));
    EXPECT_EQ(GetWindowLongW(main.apply, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    // Enter in the ROM field presses Apply.
    ASSERT_TRUE(press_key(main.window, VK_RETURN));
    ASSERT_TRUE(wait_until([&] { return !app.main_shown(); }, job_timeout));
    message = app.wait_message(job_timeout);
    ASSERT_TRUE(message.complete());
    EXPECT_EQ(message.message(), as_shown(success));
    EXPECT_FALSE(message.offers_another());
    EXPECT_EQ(text_of(message.window), patched_title);
    EXPECT_EQ(accessible_of(message.ok).description, success);
    EXPECT_EQ(accessible_of(message.another).description, "");
    expect_result_icon(message, icon::success);
    expect_centred(message.window, 365, 140);
    ASSERT_TRUE(press_key(message.window, VK_RETURN));
    EXPECT_EQ(app.exit_code(), 0);
    EXPECT_EQ(read_file(rom_path), rom.patched);
    EXPECT_EQ(read_file(wrong_path), other_rom);
    EXPECT_FALSE(exists(rom_path + ".original"));
    EXPECT_FALSE(exists(wrong_path + ".original"));
}

TEST_F(PatcherProgram, WithoutArgumentTheRomIsPickedInTheFileDialog) {
    patcher app(here);
    main_window main = app.wait_main();
    ASSERT_TRUE(main.complete());
    EXPECT_EQ(main.rom(), "");
    EXPECT_FALSE(main.apply_enabled());
    EXPECT_TRUE(wait_until([&] { return main.focus() == main.browse; }));
    shot(main.window, "main_no_rom");

    // Cancelled: everything stays as it was. While it is open, the dialog belongs to the
    // main window, which takes no input.
    ASSERT_TRUE(click(main.browse));
    HWND dialog = wait_file_dialog(app.program);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), main.window);
    EXPECT_TRUE(wait_until([&] { return !IsWindowEnabled(main.window); }));
    shot(dialog, "file_dialog");
    ASSERT_TRUE(cancel_file_dialog(dialog));
    EXPECT_TRUE(wait_until([&] { return main.focus() == main.browse; }));
    EXPECT_TRUE(IsWindowEnabled(main.window));
    EXPECT_EQ(main.rom(), "");
    EXPECT_FALSE(main.apply_enabled());

    // The ROM chosen: shown, Apply enabled, and the focus on the path.
    ASSERT_TRUE(press_key(main.window, VK_SPACE));
    dialog = wait_file_dialog(app.program);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(choose_file(dialog, absolute(rom_path)));
    EXPECT_TRUE(wait_until([&] { return main.rom() == absolute(rom_path); })) << main.rom();
    EXPECT_TRUE(wait_until([&] { return main.apply_enabled() && main.focus() == main.field; }));
    shot(main.window, "main_rom_chosen");

    // Cancelled again: the chosen ROM stays, and so does the focus.
    ASSERT_TRUE(click(main.browse));
    dialog = wait_file_dialog(app.program);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(cancel_file_dialog(dialog));
    EXPECT_TRUE(wait_until([&] { return main.focus() == main.browse; }));
    EXPECT_EQ(main.rom(), absolute(rom_path));
    EXPECT_TRUE(main.apply_enabled());

    // The patch file itself is no ROM.
    ASSERT_TRUE(click(main.browse));
    dialog = wait_file_dialog(app.program);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(choose_file(dialog, absolute(here.patch)));
    EXPECT_TRUE(wait_until([&] { return main.rom().empty() && !main.apply_enabled(); })) << main.rom();
    EXPECT_TRUE(wait_until([&] { return main.focus() == main.browse; }));
    EXPECT_TRUE(is_visible(main.window));
    EXPECT_FALSE(app.message_shown());

    EXPECT_EQ(app.close(main.window), 0);
    EXPECT_EQ(read_file(rom_path), rom.original);
    EXPECT_EQ(read_file(here.patch), rom.patch);
}

TEST_F(PatcherProgram, ArgumentIsMadeAbsoluteAgainstTheWorkingDirectory) {
    fs::create_directory(here.scratch.native("roms"));
    std::string moved = here.path("roms\\zarvona.gba");
    fs::rename(native(rom_path), native(moved));
    // The working directory is not the program's: the patch is still found beside it.
    patcher app(here, {"zarvona.gba"}, here.path("roms"));
    main_window main = app.wait_main();
    ASSERT_TRUE(main.complete());
    EXPECT_EQ(main.rom(), absolute(moved));
    EXPECT_TRUE(main.apply_enabled());
    EXPECT_TRUE(wait_until([&] { return main.focus() == main.apply; }));
    message_window message = app.apply(main);
    ASSERT_TRUE(message.complete());
    EXPECT_EQ(message.message(), as_shown(success));
    EXPECT_EQ(read_file(moved), rom.patched);
    EXPECT_EQ(app.ok(message), 0);
}

TEST_F(PatcherProgram, LongNonAsciiPathIsShownAndPatched) {
    // Japanese folder names: a path of 245 UTF-16 units, backup suffix included, whose
    // UTF-8 form is far longer than 258 bytes.
    const std::string file =
        "\xe3\x82\xbc\xe3\x83\xab\xe3\x83\xb4\xe3\x82\xa9\xe3\x83\x8a.gba";  // ゼルヴォナ.gba
    uint32_t units = core::utf16_copy(absolute(here.path("")).c_str()).length();
    uint32_t left =
        245 - units - uint32_t(sizeof ".original" - 1) - 3 - 9;  // three separators, the file name
    ASSERT_LT(left, 245u);
    std::string first, second;
    for (uint32_t i = 0; i < left; i++) (i < left / 2 ? first : second) += "\xe3\x83\xad";  // ロ
    fs::create_directories(native(here.path(first + "\\" + second)));
    std::string path = absolute(here.path(first + "\\" + second + "\\" + file));
    ASSERT_EQ(core::utf16_copy((path + ".original").c_str()).length(), 245u);
    ASSERT_GT(path.size(), 400u);
    write_file(path, rom.original);

    patcher app(here, {path});
    main_window main = app.wait_main();
    ASSERT_TRUE(main.complete());
    EXPECT_EQ(main.rom(), absolute(path));
    EXPECT_TRUE(main.apply_enabled());
    shot(main.window, "main_long_path");
    message_window message = app.apply(main);
    ASSERT_TRUE(message.complete());
    EXPECT_EQ(message.message(), as_shown(success));
    EXPECT_EQ(read_file(path), rom.patched);
    EXPECT_EQ(read_file(path + ".original"), rom.original);
    EXPECT_EQ(app.ok(message), 0);
}

TEST_F(PatcherProgram, RomArgumentThatIsNoFileLeavesTheFieldEmpty) {
    // A file that is not there, a folder and devices: nothing to patch, and nothing made.
    fs::create_directory(native(here.path("folder.gba")));
    for (const std::string& argument : {here.path("missing.gba"), here.path("folder.gba"), std::string("NUL"),
                                        std::string("CON"), std::string("\\\\.\\NUL")}) {
        SCOPED_TRACE(argument);
        patcher app(here, {argument});
        main_window main = app.wait_main();
        ASSERT_TRUE(main.complete());
        EXPECT_EQ(main.rom(), "");
        EXPECT_FALSE(main.apply_enabled());
        EXPECT_TRUE(wait_until([&] { return main.focus() == main.browse; }));
        EXPECT_EQ(app.close(main.window), 0);
        EXPECT_EQ(folder_names(here.path("")),
                  (std::vector<std::string>{"folder.gba", program_name, "zarvona.gba", "zarvona.ups"}));
        EXPECT_TRUE(fs::is_empty(native(here.path("folder.gba"))));
    }
}

TEST_F(PatcherProgram, RomDeletedAfterItWasChosenStartsNoJob) {
    patcher app(here, {rom_path});
    main_window main = app.wait_main();
    ASSERT_TRUE(main.complete());
    ASSERT_TRUE(main.apply_enabled());
    fs::remove(native(rom_path));
    ASSERT_TRUE(click(main.apply));
    EXPECT_TRUE(wait_until([&] { return main.rom().empty() && !main.apply_enabled(); })) << main.rom();
    EXPECT_TRUE(wait_until([&] { return main.focus() == main.browse; }));
    EXPECT_TRUE(is_visible(main.window));
    EXPECT_FALSE(app.message_shown());
    EXPECT_FALSE(exists(rom_path + ".original"));
    EXPECT_FALSE(exists(rom_path));
    shot(main.window, "main_rom_deleted");
    EXPECT_EQ(app.close(main.window), 0);
}

TEST_F(PatcherProgram, MainWindowCloseBoxEndsTheProgramWithoutAMessage) {
    patcher app(here, {rom_path});
    main_window main = app.wait_main();
    ASSERT_TRUE(main.complete());
    ASSERT_TRUE(click_close_box(main.window));
    bool message_seen = false;
    EXPECT_TRUE(wait_until([&] {
        message_seen = message_seen || app.message_shown();
        return !app.program.running();
    }));
    EXPECT_FALSE(message_seen);
    EXPECT_EQ(app.exit_code(), 0);
    EXPECT_EQ(read_file(rom_path), rom.original);
    EXPECT_FALSE(exists(rom_path + ".original"));
}

TEST_F(PatcherProgram, MessageWindowCloseBoxEndsTheProgram) {
    fs::remove(native(here.patch));
    patcher app(here);
    message_window message = app.wait_message();
    ASSERT_TRUE(message.complete());
    EXPECT_EQ(app.close(message.window), 0);
}

// Every way the job can refuse: the exact message with the failure icon, the ROM as it
// was, and OK still ends the program with 0.
TEST_F(PatcherProgram, RefusedJobsShowTheirMessageAndLeaveTheRomAlone) {
    bytes bad_signature = rom.patch;
    bad_signature[0] = 'X';
    bytes bad_checksum = rom.patch;
    bad_checksum.back() ^= 1;
    bytes other_rom = pattern_bytes(rom.original.size(), 99);
    bytes short_rom(rom.original.begin(), rom.original.end() - 1);
    struct {
        const char* name;
        bytes patch, rom;
        std::string message;
    } cases[] = {
        {"wrong_rom", rom.patch, other_rom, wrong_rom},
        {"wrong_size", rom.patch, short_rom, wrong_rom},
        {"bad_signature", bad_signature, rom.original, corrupted},
        {"bad_patch_checksum", bad_checksum, rom.original, corrupted},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(here.patch, c.patch);
        write_file(rom_path, c.rom);
        // The clean original, kept by an earlier run; the box is ticked as it comes.
        write_file(rom_path + ".original", rom.original);
        patcher app(here, {rom_path});
        main_window main = app.wait_main();
        ASSERT_TRUE(main.complete());
        message_window message = app.apply(main);
        ASSERT_TRUE(message.complete());
        EXPECT_TRUE(says(message.message(), as_shown(c.message), "\r\n"));
        EXPECT_FALSE(app.main_shown());
        expect_result_icon(message, icon::failure);
        shot(message.window, std::string("message_") + c.name);
        // What a screen reader announces as the window opens.
        EXPECT_TRUE(says(accessible_of(message.window).description, c.message));
        // Nothing was written: the ROM and the older backup are as they were.
        EXPECT_EQ(read_file(rom_path), c.rom);
        EXPECT_EQ(read_file(rom_path + ".original"), rom.original);
        EXPECT_EQ(
            folder_names(here.path("")),
            (std::vector<std::string>{program_name, "zarvona.gba", "zarvona.gba.original", "zarvona.ups"}));
        EXPECT_EQ(app.ok(message), 0);
    }
}

namespace {

// A GBA ROM's header in rom: the title, game code, fixed byte, revision and complement.
void give_header(bytes& rom, uint8_t revision) {
    memset(&rom[0xA0], 0, 0x20);
    memcpy(&rom[0xA0], "ZARVONA", 7);
    memcpy(&rom[0xAC], "AZVJ01", 6);
    rom[0xB2] = 0x96;
    rom[0xBC] = revision;
    uint8_t sum = 0;
    for (size_t i = 0xA0; i < 0xBD; i++) sum = uint8_t(sum + rom[i]);
    rom[0xBD] = uint8_t(-(sum + 0x19));
}

void put_word(bytes& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(value >> shift));
}

// The file of the known copies, written here as its format reads: the original's header
// and size, each copy's size, CRC-32, label and bridge (a patch from it to the original),
// the CRC-32 of every byte before.
bytes known_copies(const bytes& original, const std::vector<std::pair<std::string, bytes>>& copies) {
    bytes out = {'Z', 'C', 'O', 'P', 'I', 'E', 'S', '1'};
    out.insert(out.end(), original.begin() + 0xA0, original.begin() + 0xC0);
    put_word(out, uint32_t(original.size()));
    put_word(out, uint32_t(copies.size()));
    for (const auto& [label, copy] : copies) {
        bytes bridge = make_patch(copy, original);
        put_word(out, uint32_t(copy.size()));
        put_word(out, zip_crc(copy));
        put_word(out, uint32_t(label.size()));
        out.insert(out.end(), label.begin(), label.end());
        put_word(out, uint32_t(bridge.size()));
        out.insert(out.end(), bridge.begin(), bridge.end());
    }
    put_word(out, zip_crc(out));
    return out;
}

}  // namespace

// With the file of the known copies beside the patch and the program: another revision
// of the game is turned into the original, then translated, with the backup holding the
// player's bytes; a bad dump of the original, one bit off, is refused as one, and nothing
// is written.
TEST_F(PatcherProgram, KnownCopiesPatchAndABadDumpIsToldAsOne) {
    bytes original = rom.original, translated = rom.patched;
    give_header(original, 0);
    bytes revision = original;
    give_header(revision, 1);
    for (size_t at = 0x2000; at < revision.size(); at += 30011) revision[at] ^= 0x5A;
    bytes bad_dump = original;
    bad_dump[123456] ^= 0x04;
    write_file(here.patch, make_patch(original, translated));
    write_file(here.path("zarvona.copies"), known_copies(original, {{"Revision 1", revision}}));

    write_file(rom_path, revision);
    ASSERT_NO_FATAL_FAILURE(
        run_job(here, rom_path, true,
                "Boing! Patching successful!\nYour ROM was Revision 1: it was first turned "
                "into the original Japanese ROM, then translated.\nIf a backup copy was "
                "made, it holds your ROM as it was.\nPlease press OK to exit.",
                "", "message_known_copy"));
    EXPECT_EQ(read_file(rom_path), translated);
    EXPECT_EQ(read_file(rom_path + ".original"), revision);

    fs::remove(native(rom_path + ".original"));
    write_file(rom_path, bad_dump);
    patcher app(here, {rom_path});
    main_window main = app.wait_main();
    ASSERT_TRUE(main.complete());
    ASSERT_TRUE(main.backup_ticked());
    message_window message = app.apply(main);
    ASSERT_TRUE(message.complete());
    const std::string said = message.message();
    EXPECT_TRUE(says(said, as_shown(wrong_rom), "\r\n"));
    EXPECT_NE(
        said.find("\r\nYour file is the GBA game ZARVONA (AZVJ), for Japan, revision 0.\r\nThat is the right "
                  "game, region, revision and size, but other bytes: a modified copy or a bad dump.\r\n"),
        std::string::npos)
        << said;
    expect_result_icon(message, icon::failure);
    shot(message.window, "message_known_copies_bad_dump");
    EXPECT_EQ(read_file(rom_path), bad_dump);
    EXPECT_EQ(folder_names(here.path("")),
              (std::vector<std::string>{program_name, "zarvona.copies", "zarvona.gba", "zarvona.ups"}));
    EXPECT_EQ(app.ok(message), 0);
}

TEST_F(PatcherProgram, ReadOnlyRomIsNotWritten) {
    read_only_file read_only(rom_path);
    if (!read_only.unavailable().empty()) GTEST_SKIP() << read_only.unavailable();
    const bytes older = pattern_bytes(rom.original.size(), 43);
    write_file(rom_path + ".original", older);
    patcher app(here, {rom_path});
    main_window main = app.wait_main();
    ASSERT_TRUE(main.complete());
    message_window message = app.apply(main);
    ASSERT_TRUE(message.complete());
    EXPECT_EQ(message.message(), as_shown(rom_read_only));
    EXPECT_EQ(read_file(rom_path), rom.original);
    EXPECT_EQ(read_file(rom_path + ".original"), older);
    EXPECT_EQ(app.ok(message), 0);
}

TEST_F(PatcherProgram, RomLockedByAnotherProgramIsNotWritten) {
    // Beside it the clean original an earlier run kept, and the box ticked as it comes:
    // a job that cannot write the ROM writes no backup either.
    const bytes older = pattern_bytes(rom.original.size(), 44);
    write_file(rom_path + ".original", older);
    patcher app(here, {rom_path});
    main_window main = app.wait_main();
    ASSERT_TRUE(main.complete());
    {
        // Another program holds the ROM open: it can be read, not written or replaced.
        locked_file lock(rom_path);
        ASSERT_EQ(lock.unavailable(), "");
        message_window message = app.apply(main);
        ASSERT_TRUE(message.complete());
        EXPECT_EQ(message.message(), as_shown(rom_write_failed));
        shot(message.window, "message_rom_locked");
        EXPECT_EQ(app.ok(message), 0);
    }
    EXPECT_EQ(read_file(rom_path), rom.original);
    EXPECT_EQ(read_file(rom_path + ".original"), older);
    EXPECT_EQ(folder_names(here.path("")),
              (std::vector<std::string>{program_name, "zarvona.gba", "zarvona.gba.original", "zarvona.ups"}));
}

TEST_F(PatcherProgram, FullDiskLeavesTheRomAsItWas) {
    // On a disk of 64 pages: the ROM and its backup fit, the new image beside them does
    // not, and the backup is not placed without it; a larger ROM leaves no room for its
    // backup.
    struct {
        const char* name;
        size_t length;
        bool backup;
        const char* message;
    } cases[] = {
        {"no_room_for_the_new_image", 100000, true, rom_full_disk.c_str()},
        {"no_room_for_the_backup", 140000, true, backup_full_disk.c_str()},
        {"no_room_without_backup", 140000, false, rom_full_disk.c_str()},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        tiny_disk disk;
        if (!disk.unavailable().empty()) GTEST_SKIP() << disk.unavailable();
        images small(c.length, 3);
        write_file(here.patch, small.patch);
        std::string on_disk = disk.path("zarvona.gba");
        write_file(on_disk, small.original);

        ASSERT_NO_FATAL_FAILURE(
            run_job(here, on_disk, c.backup, c.message, "", std::string("message_full_disk_") + c.name));
        EXPECT_EQ(read_file(on_disk), small.original);
        // Nothing but the ROM is left: a backup is placed only together with the new image.
        EXPECT_EQ(folder_names(disk.path("")).size(), 1u);
        EXPECT_FALSE(exists(on_disk + ".original"));
    }
}

TEST_F(PatcherProgram, RomPathsBeyondTheClassicLimitPatchBothWaysWithAndWithoutBackup) {
    // ROM paths of exactly 258 characters (with the temporary suffix, past 260) and of
    // 433, in Japanese folders. Each length is patched and patched back, once with the
    // backup and once without; files of the user's with the names of old temporary files
    // lie beside the ROM and are never touched.
    struct run {
        bool backup;
        const bytes* before;
        const bytes* after;
    };
    struct {
        uint32_t units;
        run forward, back;
    } cases[] = {
        {258, {true, &rom.original, &rom.patched}, {false, &rom.patched, &rom.original}},
        {433, {false, &rom.original, &rom.patched}, {true, &rom.patched, &rom.original}},
    };
    const bytes users = pattern_bytes(300, 5);
    for (auto& c : cases) {
        SCOPED_TRACE(c.units);
        std::string path = here.scratch.long_path(c.units);
        ASSERT_FALSE(path.empty());
        ASSERT_EQ(core::utf16_copy(absolute(path).c_str()).length(), c.units);
        write_file(path, rom.original);
        write_file(path + ".partial", users);
        write_file(path + ".original.partial", users);
        std::string folder = fs::u8path(path).parent_path().u8string();
        std::string name = fs::u8path(path).filename().u8string();
        bool backup_made = false;
        for (const run& step : {c.forward, c.back}) {
            ASSERT_EQ(read_file(path), *step.before);
            bool photo = c.units == 433 && step.after == &rom.patched;
            ASSERT_NO_FATAL_FAILURE(run_job(here, path, step.backup,
                                            step.after == &rom.patched ? success : restoredMessage.c_str(),
                                            photo ? "main_path_433" : ""));
            EXPECT_EQ(read_file(path), *step.after);
            if (step.backup) {
                EXPECT_EQ(read_file(path + ".original"), *step.before);
                backup_made = true;
            }
            EXPECT_EQ(read_file(path + ".partial"), users);
            EXPECT_EQ(read_file(path + ".original.partial"), users);
            std::vector<std::string> expected = {name, name + ".original.partial", name + ".partial"};
            if (backup_made) expected.insert(expected.begin() + 1, name + ".original");
            EXPECT_EQ(folder_names(folder), expected);
        }
    }
}

TEST_F(PatcherProgram, OlderBackupStaysWhenTheNewOneDoesNotFit) {
    // A small disk that holds the ROM and an older, different backup, with no room for
    // another backup; beside them a file of the user's named as the backup's temporary
    // file once was.
    tiny_disk disk;
    if (!disk.unavailable().empty()) GTEST_SKIP() << disk.unavailable();
    images small(100000, 4);
    write_file(here.patch, small.patch);
    std::string on_disk = disk.path("zarvona.gba");
    bytes older = pattern_bytes(90000, 41), users = pattern_bytes(300, 42);
    write_file(on_disk, small.original);
    write_file(on_disk + ".original", older);
    write_file(on_disk + ".original.partial", users);

    // The backup box is ticked from the start.
    ASSERT_NO_FATAL_FAILURE(
        run_job(here, on_disk, true, backup_full_disk.c_str(), "", "message_older_backup_kept"));
    EXPECT_EQ(read_file(on_disk), small.original);
    EXPECT_EQ(read_file(on_disk + ".original"), older);
    EXPECT_EQ(read_file(on_disk + ".original.partial"), users);
    EXPECT_EQ(folder_names(disk.path("")), (std::vector<std::string>{"zarvona.gba", "zarvona.gba.original",
                                                                     "zarvona.gba.original.partial"}));
}

TEST(PatcherProgramFullSize, PatchesA32MiBRom) {
    folder here;
    images rom(32u << 20, 11);
    ASSERT_FALSE(rom.patch.empty());
    write_file(here.patch, rom.patch);
    std::string rom_path = here.path("ZARVONA (Japan).gba");
    write_file(rom_path, rom.original);

    patcher app(here, {rom_path});
    main_window main = app.wait_main();
    ASSERT_TRUE(main.complete());
    ASSERT_TRUE(wait_until([&] { return main.focus() == main.apply; }));
    // The job takes a while: all along, the main window stays with its buttons disabled
    // and the keyboard focus on itself, until the message window takes its place. At no
    // moment is neither window shown. Only what needs no message to the program, busy
    // with the job, is looked at.
    bool vanished = false, busy_seen = false;
    ASSERT_TRUE(press_key(main.window, VK_RETURN));
    EXPECT_TRUE(wait_until(
        [&] {
            bool main_shown = is_visible(main.window), message_shown = app.message_shown();
            vanished = vanished || (!main_shown && !message_shown);
            busy_seen =
                busy_seen || (main_shown && !IsWindowEnabled(main.browse) && !IsWindowEnabled(main.backup) &&
                              !IsWindowEnabled(main.apply) && main.focus() == main.window);
            return message_shown && !main_shown;
        },
        job_timeout));
    EXPECT_FALSE(vanished);
    EXPECT_TRUE(busy_seen);
    message_window message = app.wait_message(job_timeout);
    ASSERT_TRUE(message.complete());
    EXPECT_EQ(message.message(), as_shown(success));
    EXPECT_TRUE(read_file(rom_path) == rom.patched);
    EXPECT_TRUE(read_file(rom_path + ".original") == rom.original);
    EXPECT_EQ(app.ok(message), 0);
}

namespace {

const std::string rom_name = "ZARVONA (Japan).gba";
const std::string archive_name = "ZARVONA (Japan).zip";
const char ellipsis[] = "\xE2\x80\xA6";

// A player's folder: the program, the patch, and the ROM still inside its .zip archive.
class ArchiveProgram : public ::testing::Test {
protected:
    folder here;
    images rom;
    std::string archive_path = here.path(archive_name);
    bytes archive;

    void SetUp() override {
        ASSERT_FALSE(rom.patch.empty());
        write_file(here.patch, rom.patch);
        put_archive(make_zip({zip_file(rom_name, rom.original)}).bytes);
    }

    void put_archive(const bytes& content, const std::string& path = "") {
        archive = content;
        write_file(path.empty() ? archive_path : path, archive);
    }

    // What the folder holds besides the program, the patch and the archive.
    void expect_folder(const std::vector<std::string>& others, const std::string& name = archive_name) {
        std::vector<std::string> expected = others;
        for (const std::string& always : {program_name, std::string("zarvona.ups"), name})
            expected.push_back(always);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(folder_names(here.path("")), expected);
        EXPECT_EQ(read_file(here.path(name)), archive);
    }
};

// The patcher started on a path, with the backup box ticked as it comes, Apply clicked
// once, and the message it then shows in place of the main window: the exact text, the
// icon, every line in view; OK ends it with 0. The windows are photographed under the
// names given.
void apply_once(const folder& here, const std::string& argument, const std::string& expected, icon kind,
                const std::string& photo, const std::string& main_photo = "") {
    patcher app(here, {argument});
    main_window main = app.wait_main();
    ASSERT_TRUE(main.complete());
    EXPECT_EQ(main.rom(), absolute(argument));
    EXPECT_TRUE(main.backup_ticked());
    ASSERT_TRUE(wait_until([&] { return main.apply_enabled() && main.focus() == main.apply; }));
    if (!main_photo.empty()) shot(main.window, main_photo);
    message_window message = app.apply(main);
    ASSERT_TRUE(message.complete());
    EXPECT_FALSE(app.main_shown());
    EXPECT_TRUE(says(message.message(), as_shown(expected), "\r\n"));
    expect_result_icon(message, kind);
    if (!photo.empty()) shot(message.window, photo);
    expect_whole_text_in_view(message.text);
    EXPECT_EQ(app.ok(message), 0);
}

}  // namespace

TEST_F(ArchiveProgram, ZippedRomAsArgumentIsPatchedInOneClick) {
    // As Explorer starts it when the archive is dropped on the program's icon.
    ASSERT_NO_FATAL_FAILURE(apply_once(here, archive_path, naming(archiveSuccessMessage, rom_name),
                                       icon::success, "message_zip_success", "main_zip_ready"));
    // Beside the archive, under the ROM's name: the translated image. The backup box was
    // ticked, but the archive, unchanged, is the backup.
    EXPECT_EQ(read_file(here.path(rom_name)), rom.patched);
    expect_folder({rom_name});
}

TEST_F(ArchiveProgram, LeftoversOfAKilledJobBesideTheArchiveGoAndANeighboursStay) {
    // Left by a job killed while it wrote the ROM beside the archive, and by others.
    const std::string leftover = ".zarvona-0123abcd.tmp";
    const std::vector<std::string> neighbours = {"ZARVONA (Japan).gbx" + leftover,
                                                 "ZARVONA (Japan).gb" + leftover};
    write_file(here.path(rom_name + leftover), bytes(40, 1));
    for (const std::string& name : neighbours) write_file(here.path(name), bytes(30, 2));
    ASSERT_NO_FATAL_FAILURE(
        apply_once(here, archive_path, naming(archiveSuccessMessage, rom_name), icon::success, ""));
    EXPECT_EQ(read_file(here.path(rom_name)), rom.patched);
    for (const std::string& name : neighbours) EXPECT_EQ(read_file(here.path(name)), bytes(30, 2)) << name;
    std::vector<std::string> others = neighbours;
    others.push_back(rom_name);
    expect_folder(others);
}

namespace {

// A job made long for the test: the program pauses that many milliseconds for every MiB
// it takes in, as a slow disk would, while the variable is set.
struct slowed_source {
    explicit slowed_source(const char* milliseconds) {
        SetEnvironmentVariableW(L"ZARVONA_SLOW_SOURCE", core::utf16_copy(milliseconds));
    }
    ~slowed_source() { SetEnvironmentVariableW(L"ZARVONA_SLOW_SOURCE", nullptr); }
};

// Whether the window answers an empty message within 100 ms.
bool answers(HWND window) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 100, &result) != 0;
}

// The progress bar's position, or with PBM_GETRANGE its upper limit, through a message
// that may wait only 100 ms; -1 without an answer.
long bar_asked(HWND bar, UINT message = PBM_GETPOS) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(bar, message, FALSE, 0, SMTO_NORMAL, 100, &result) ? long(result) : -1;
}

}  // namespace

TEST_F(ArchiveProgram, ALongJobAnswersEveryProbeAndShowsItsProgressRising) {
    images large(4u << 20, 13);
    write_file(here.patch, large.patch);
    put_archive(make_zip({zip_file(rom_name, large.original)}).bytes);
    slowed_source slow("700");
    patcher app(here, {archive_path});
    main_window main = app.wait_main();
    ASSERT_TRUE(main.complete());
    ASSERT_TRUE(wait_until([&] { return main.apply_enabled() && main.focus() == main.apply; }));
    ASSERT_TRUE(click(main.apply));
    // A probe every 50 ms, as Windows asks before it calls a window not responding.
    int probes = 0, unanswered = 0;
    std::vector<long> positions;
    bool photographed = false;
    accessible_object heard;
    EXPECT_TRUE(wait_until(
        [&] {
            if (app.message_shown()) return true;
            probes++;
            if (!answers(main.window)) unanswered++;
            if (is_visible(main.progress)) {
                long at = bar_asked(main.progress), whole = bar_asked(main.progress, PBM_GETRANGE);
                if (at >= 0) positions.push_back(at);
                if (!photographed && whole > 0 && at > whole / 5 && at < whole / 2) {
                    photographed = true;
                    shot(main.window, "main_long_job");
                    // What a screen reader hears of the bar: its step, and how full it is.
                    heard = accessible_of(main.progress);
                }
            }
            Sleep(50);
            return false;
        },
        job_timeout));
    EXPECT_GE(probes, 20);
    EXPECT_EQ(unanswered, 0);
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_GE(std::set<long>(positions.begin(), positions.end()).size(), 4u);
    EXPECT_TRUE(photographed);
    EXPECT_EQ(heard.role, ROLE_SYSTEM_PROGRESSBAR);
    EXPECT_EQ(heard.name, say("progress.unpacking", Voice::window).data());
    long said = heard.value.empty() ? -1 : strtol(heard.value.c_str(), nullptr, 10);
    EXPECT_EQ(heard.value, std::to_string(said) + "%");
    EXPECT_GT(said, 20);
    EXPECT_LT(said, 90);
    message_window message = app.wait_message(job_timeout);
    ASSERT_TRUE(message.complete());
    EXPECT_EQ(read_file(here.path(rom_name)), large.patched);
    EXPECT_EQ(app.ok(message), 0);
}

TEST_F(ArchiveProgram, CancelDuringALongJobLeavesEveryFileAsItWas) {
    images large(4u << 20, 17);
    write_file(here.patch, large.patch);
    put_archive(make_zip({zip_file(rom_name, large.original)}).bytes);
    slowed_source slow("3000");
    for (bool by_escape : {false, true}) {
        SCOPED_TRACE(by_escape ? "Escape" : "Cancel clicked");
        patcher app(here, {archive_path});
        main_window main = app.wait_main();
        ASSERT_TRUE(main.complete());
        ASSERT_TRUE(wait_until([&] { return main.apply_enabled() && main.focus() == main.apply; }));
        ASSERT_TRUE(click(main.apply));
        ASSERT_TRUE(wait_until([&] { return is_visible(main.cancel) && main.focus() == main.cancel; }));
        ASSERT_TRUE(by_escape ? press_key(main.window, VK_ESCAPE) : click(main.cancel));
        // The main window is back with its ROM, and no message takes its place.
        EXPECT_TRUE(wait_until(
            [&] { return !is_visible(main.cancel) && is_visible(main.apply) && main.apply_enabled(); }));
        EXPECT_FALSE(app.message_shown());
        EXPECT_EQ(main.rom(), absolute(archive_path));
        expect_folder({});
        EXPECT_EQ(app.close(main.window), 0);
    }
}

TEST_F(ArchiveProgram, ShortNameOfTheArchiveAsExplorerMayPassIt) {
    wchar_t short_name[MAX_PATH] = {};
    DWORD length = GetShortPathNameW(core::utf16_copy(archive_path.c_str()), short_name, MAX_PATH);
    std::string argument = core::utf8_copy(short_name).data();
    if (length == 0 || length >= MAX_PATH || argument == archive_path)
        GTEST_SKIP() << "no short name for " << archive_path;
    ASSERT_NO_FATAL_FAILURE(
        apply_once(here, argument, naming(archiveSuccessMessage, rom_name), icon::success, ""));
    EXPECT_EQ(read_file(here.path(rom_name)), rom.patched);
    expect_folder({rom_name});
}

TEST_F(ArchiveProgram, ZippedRomChosenThroughBrowse) {
    // Started in its folder, where the dialog opens: it lists the archive, not the patch.
    patcher app(here, {}, here.path(""));
    main_window main = app.wait_main();
    ASSERT_TRUE(main.complete());
    ASSERT_TRUE(click(main.browse));
    HWND dialog = wait_file_dialog(app.program);
    ASSERT_NE(dialog, nullptr);
    // The first file type, which the dialog shows first, takes ROMs and archives.
    HWND types = GetDlgItem(dialog, cmb1);
    ASSERT_NE(types, nullptr);
    EXPECT_TRUE(wait_until([&] { return text_of(types) == "Gameboy Advance ROMs (*.gba;*.zip;*.7z;*.gz)"; }))
        << text_of(types);
    shot(dialog, "file_dialog_zip");
    ASSERT_TRUE(choose_file(dialog, absolute(archive_path)));
    EXPECT_TRUE(wait_until([&] { return main.rom() == absolute(archive_path); })) << main.rom();
    ASSERT_TRUE(wait_until([&] { return main.apply_enabled() && main.focus() == main.field; }));
    // Apply from the keyboard, wherever the focus is: Alt and its underlined letter.
    ASSERT_TRUE(press_keys(main.window, {VK_MENU, 'A'}));
    message_window message = app.wait_message(job_timeout);
    ASSERT_TRUE(message.complete());
    EXPECT_EQ(message.message(), as_shown(naming(archiveSuccessMessage, rom_name)));
    EXPECT_EQ(read_file(here.path(rom_name)), rom.patched);
    expect_folder({rom_name});
    EXPECT_EQ(app.ok(message), 0);
}

TEST_F(ArchiveProgram, ZippedRomWithAJapaneseNameDroppedOnTheWindow) {
    const std::string japanese =
        "\xE3\x82\xBC\xE3\x83\xAB\xE3\x83\xB4\xE3\x82\xA9\xE3\x83\x8A";  // ゼルヴォナ
    const std::string japanese_archive = japanese + " (Japan).zip", japanese_rom = japanese + " (Japan).gba";
    fs::remove(native(archive_path));
    zip_item entry = zip_file("roms/" + japanese_rom, rom.original);
    entry.flags = 0x800;  // a UTF-8 name
    put_archive(make_zip({zip_file("readme.txt", pattern_bytes(400, 3)), entry}).bytes,
                here.path(japanese_archive));
    const std::string dropped = absolute(here.path(japanese_archive));

    patcher app(here);
    main_window main = app.wait_main();
    ASSERT_TRUE(main.complete());
    EXPECT_TRUE(wait_until([&] { return main.focus() == main.browse; }));

    // Dropped on the banner among other files, as a folder's files are: the first one
    // that may be a ROM is taken, as Browse takes a chosen file.
    write_file(here.path("other.gba"), pattern_bytes(1000, 9));
    const std::string other = absolute(here.path("other.gba"));
    ASSERT_TRUE(drop_files(main.window, {absolute(here.patch), absolute(here.program), dropped, other},
                           POINT{200, 50}));
    EXPECT_TRUE(wait_until([&] { return main.rom() == dropped; })) << main.rom();
    EXPECT_TRUE(wait_until([&] { return main.apply_enabled() && main.focus() == main.field; }));
    shot(main.window, "main_zip_dropped");

    // A drop without a ROM among it, the patch and the program, changes nothing. The
    // drop is posted, so it is handled before the Tab key that follows it.
    ASSERT_TRUE(drop_files(main.window, {absolute(here.patch), absolute(here.program)}, POINT{300, 178}));
    ASSERT_TRUE(press_key(main.window, VK_TAB));
    ASSERT_TRUE(wait_until([&] { return main.focus() == main.browse; }));
    EXPECT_EQ(main.rom(), dropped);
    EXPECT_TRUE(main.apply_enabled());

    // Another ROM dropped on the ROM field, then the archive again, and Apply.
    ASSERT_TRUE(drop_files(main.window, {other}, POINT{100, 140}));
    EXPECT_TRUE(wait_until([&] { return main.rom() == other; })) << main.rom();
    ASSERT_TRUE(drop_files(main.window, {dropped}, POINT{100, 140}));
    EXPECT_TRUE(wait_until([&] { return main.rom() == dropped; })) << main.rom();
    ASSERT_TRUE(wait_until([&] { return main.apply_enabled() && main.focus() == main.field; }));
    message_window message = app.apply(main);
    ASSERT_TRUE(message.complete());
    EXPECT_EQ(message.message(), as_shown(naming(archiveSuccessMessage, japanese_rom)));
    shot(message.window, "message_zip_japanese");
    expect_whole_text_in_view(message.text);
    EXPECT_EQ(read_file(here.path(japanese_rom)), rom.patched);
    fs::remove(native(here.path("other.gba")));
    expect_folder({japanese_rom}, japanese_archive);
    EXPECT_EQ(app.ok(message), 0);
}

TEST_F(ArchiveProgram, AnArchiveOfThePatchedRomGivesTheOriginal) {
    put_archive(make_zip({zip_file(rom_name, rom.patched, 0)}).bytes);
    ASSERT_NO_FATAL_FAILURE(
        apply_once(here, archive_path, naming(archiveRestoredMessage, rom_name), icon::success, ""));
    EXPECT_EQ(read_file(here.path(rom_name)), rom.original);
    expect_folder({rom_name});
}

// Every way the job refuses an archive: the exact message with the failure icon, in view
// whole, and every file as it was.
TEST_F(ArchiveProgram, RefusedArchivesLeaveEveryFileAsItWas) {
    auto changed = [&](const std::function<void(zip_made&)>& change) {
        zip_made zip = make_zip({zip_file(rom_name, rom.original)});
        change(zip);
        return zip.bytes;
    };
    const bytes users = pattern_bytes(700, 8);
    struct {
        const char* name;
        bytes archive;
        std::string message;
        std::function<void()> prepare;  // what else the folder holds
        std::vector<std::string> others;
    } cases[] = {
        {"no_rom",
         make_zip({zip_file("readme.txt", pattern_bytes(300, 4))}).bytes,
         noRomMessage,
         nullptr,
         {}},
        {"two_roms",
         make_zip({zip_file("a/" + rom_name, rom.original), zip_file("b/Zarvona (Europe).gba", rom.patched)})
             .bytes,
         severalRomsMessage,
         nullptr,
         {}},
        {"damaged",
         changed([](zip_made& z) { z.bytes[z.local[0] + 30 + 19 + 40] ^= 0xFF; }),
         damagedArchiveMessage,
         nullptr,
         {}},
        {"encrypted",
         changed([](zip_made& z) {
             put16(z.bytes, z.local[0] + 6, 1);
             put16(z.bytes, z.central[0] + 8, 1);
         }),
         encryptedArchiveMessage,
         nullptr,
         {}},
        {"unsafe_name",
         make_zip({zip_file("../" + rom_name, rom.original)}).bytes,
         unusableNameMessage,
         nullptr,
         {}},
        {"wrong_rom",
         make_zip({zip_file(rom_name, pattern_bytes(rom.original.size(), 99))}).bytes,
         sized(wrongArchiveRomMessage, "293KB"),
         nullptr,
         {}},
        {"file_exists",
         make_zip({zip_file(rom_name, rom.original)}).bytes,
         naming(fileExistsMessage, rom_name),
         [&] { write_file(here.path(rom_name), users); },
         {rom_name}},
        {"folder_exists",
         make_zip({zip_file(rom_name, rom.original)}).bytes,
         naming(fileExistsMessage, rom_name),
         [&] {
             fs::create_directory(native(here.path(rom_name)));
             write_file(here.path(rom_name + "\\inside"), users);
         },
         {rom_name}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        put_archive(c.archive);
        if (c.prepare) c.prepare();
        ASSERT_NO_FATAL_FAILURE(
            apply_once(here, archive_path, c.message, icon::failure, std::string("message_zip_") + c.name));
        expect_folder(c.others);
        if (fs::is_regular_file(native(here.path(rom_name)))) {
            EXPECT_EQ(read_file(here.path(rom_name)), users);
        } else if (fs::is_directory(native(here.path(rom_name)))) {
            EXPECT_EQ(folder_names(here.path(rom_name)), std::vector<std::string>{"inside"});
            EXPECT_EQ(read_file(here.path(rom_name + "\\inside")), users);
        }
        remove_tree(here.path(rom_name));
    }
}

TEST_F(ArchiveProgram, LongestRomNameIsShownWholeInTheMessages) {
    // 255 bytes, the longest name Wine can make on a POSIX file system, of wide Japanese
    // and wide Latin letters: far more than a line of the message holds.
    std::string name;
    for (int i = 0; i < 20; i++) name += "\xE3\x83\xAD";  // ロ
    name += std::string(191, 'W') + ".gba";
    ASSERT_EQ(name.size(), 255u);
    zip_item entry = zip_file(name, rom.original);
    entry.flags = 0x800;
    put_archive(make_zip({entry}).bytes);

    // The message as the job worded it, the name whole: the window is wider and the
    // field wraps, shortening nothing.
    auto expect_whole = [&](const std::string& shown, const std::string& message) {
        EXPECT_EQ(shown, as_shown(naming(message, name)));
        EXPECT_EQ(shown.find(ellipsis), std::string::npos) << shown;
    };
    for (const std::string& message : {archiveSuccessMessage, fileExistsMessage}) {
        SCOPED_TRACE(message);
        patcher app(here, {archive_path});
        main_window main = app.wait_main();
        ASSERT_TRUE(main.complete());
        ASSERT_TRUE(wait_until([&] { return main.apply_enabled() && main.focus() == main.apply; }));
        message_window shown = app.apply(main);
        ASSERT_TRUE(shown.complete());
        expect_whole(shown.message(), message);
        shot(shown.window,
             message == archiveSuccessMessage ? "message_zip_long_name" : "message_zip_long_name_exists");
        expect_whole_text_in_view(shown.text);
        EXPECT_EQ(app.ok(shown), 0);
        // The file has its whole name.
        EXPECT_EQ(read_file(here.path(name)), rom.patched);
        expect_folder({name});
    }
}

TEST_F(ArchiveProgram, NoRoomBesideTheArchiveLeavesOnlyTheArchive) {
    tiny_disk disk;
    if (!disk.unavailable().empty()) GTEST_SKIP() << disk.unavailable();
    // A stored ROM of more than half the disk: the archive fits, the patched ROM does not.
    images small(140000, 5);
    write_file(here.patch, small.patch);
    std::string on_disk = disk.path(archive_name);
    bytes zip = make_zip({zip_file(rom_name, small.original, 0)}).bytes;
    write_file(on_disk, zip);
    ASSERT_NO_FATAL_FAILURE(apply_once(
        here, on_disk,
        std::string(fixed_text::romWrite) + "\nThe patched ROM could not be saved as " + rom_name +
            " beside the .zip file.\nThe disk is full.\nNothing was saved, and the .zip file was not "
            "changed.",
        icon::failure, "message_zip_full_disk"));
    EXPECT_EQ(read_file(on_disk), zip);
    EXPECT_EQ(folder_names(disk.path("")), std::vector<std::string>{archive_name});
}

namespace {

// The patcher on a screen scaled to the prefix's dots per inch.
// A ROM in .7z archives that Debian's 7-Zip made at build time (beside the files they
// pack), as a player gives them: as the argument, dropped on the window, and one that is
// protected by a password.
TEST_F(ArchiveProgram, AGzippedRomAsArgumentIsPatchedBesideIt) {
    auto words = [](std::initializer_list<const char*> keys) {
        std::string text;
        for (const char* key : keys) {
            if (!text.empty()) text += "\n";
            text += say(key, Voice::window, {{"{kind}", ".gz"}, {"{file}", rom_name.c_str()}}).data();
        }
        return text;
    };
    fs::remove(native(archive_path));
    const std::string gz_name = "ZARVONA (Japan).gba.gz";
    gzip_item item;
    item.content = rom.original;
    item.named = false;  // named by the file: the .gz's name without its ending
    put_archive(make_gzip(item), here.path(gz_name));
    ASSERT_NO_FATAL_FAILURE(apply_once(here, here.path(gz_name),
                                       words({"success", "success.archive", "success.next"}), icon::success,
                                       "message_gz_success"));
    EXPECT_EQ(read_file(here.path(rom_name)), rom.patched);
    expect_folder({rom_name}, gz_name);
}

TEST_F(ArchiveProgram, SevenZipArchivesAsArgumentAndDropped) {
    const bytes inside = sevenzip_content(rom_name);
    bytes translated = inside;
    for (size_t i = 64; i < translated.size(); i += 1009) translated[i] ^= 0xA5;
    translated.resize(inside.size() + 1000, 0x5A);
    write_file(here.patch, make_patch(inside, translated));
    auto words = [](std::initializer_list<const char*> keys) {
        std::string text;
        for (const char* key : keys) {
            if (!text.empty()) text += "\n";
            text += say(key, Voice::window, {{"{kind}", ".7z"}, {"{file}", rom_name.c_str()}}).data();
        }
        return text;
    };
    fs::remove(native(archive_path));
    const std::string given = here.path("ZARVONA (Japan).7z");
    put_archive(sevenzip_archive_file("lzma2.7z"), given);
    ASSERT_NO_FATAL_FAILURE(apply_once(here, given, words({"success", "success.archive", "success.next"}),
                                       icon::success, "message_7z_success"));
    EXPECT_EQ(read_file(here.path(rom_name)), translated);
    expect_folder({rom_name}, "ZARVONA (Japan).7z");
    fs::remove(native(here.path(rom_name)));
    fs::remove(native(given));

    // BCJ2's four streams, dropped on the window.
    const std::string dropped_name = "dropped.7z";
    put_archive(sevenzip_archive_file("bcj2.7z"), here.path(dropped_name));
    const std::string dropped = absolute(here.path(dropped_name));
    {
        patcher app(here);
        main_window main = app.wait_main();
        ASSERT_TRUE(main.complete());
        ASSERT_TRUE(drop_files(main.window, {dropped}, POINT{100, 140}));
        EXPECT_TRUE(wait_until([&] { return main.rom() == dropped; })) << main.rom();
        ASSERT_TRUE(wait_until([&] { return main.apply_enabled() && main.focus() == main.field; }));
        message_window message = app.apply(main);
        ASSERT_TRUE(message.complete());
        EXPECT_EQ(message.message(), as_shown(words({"success", "success.archive", "success.next"})));
        EXPECT_EQ(app.ok(message), 0);
    }
    EXPECT_EQ(read_file(here.path(rom_name)), translated);
    expect_folder({rom_name}, dropped_name);
    fs::remove(native(here.path(rom_name)));
    fs::remove(native(here.path(dropped_name)));

    // Protected by a password: said so, and nothing written.
    const std::string locked = here.path("locked.7z");
    put_archive(sevenzip_archive_file("encrypted_data.7z"), locked);
    ASSERT_NO_FATAL_FAILURE(
        apply_once(here, locked, words({"encryptedArchive"}), icon::failure, "message_7z_encrypted"));
    expect_folder({}, "locked.7z");
    fs::remove(native(locked));

    // The first part of a split one: said so, and nothing written.
    const std::string part = here.path("ZARVONA (Japan).7z.001");
    put_archive(sevenzip_archive_file("split.7z.001"), part);
    ASSERT_NO_FATAL_FAILURE(
        apply_once(here, part, words({"splitArchive"}), icon::failure, "message_7z_split"));
    expect_folder({}, "ZARVONA (Japan).7z.001");
}

class AtDisplayScale : public PatcherProgram {
protected:
    uint32_t dpi = 0;

    void SetUp() override {
        dpi = prefix_dpi();
        if (dpi == 0) GTEST_SKIP() << "ZARVONA_LOG_PIXELS is not set: the display-scale test set-up sets it";
        HDC screen = GetDC(nullptr);
        int seen = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
        ASSERT_EQ(seen, int(dpi)) << "the prefix's LogPixels";
        PatcherProgram::SetUp();
    }

    std::string shot_name(const std::string& what) const { return "dpi_" + std::to_string(dpi) + "_" + what; }

    // The message window's layout, icon, texts and title at the scale.
    void expect_message_window(const message_window& message, const char* text, const char* icon_text,
                               const std::string& name) {
        // As tall as the message's lines need at the scale, at least as it comes.
        const int field_height = int(std::lround(client_size(message.window).cy * 96.0 / dpi)) - 40;
        EXPECT_GE(field_height, 100);
        expect_client_scaled(message.window, 365, field_height + 40, dpi);
        auto controls = controls_of(message.window);
        ASSERT_EQ(controls.size(), 5u);
        placed layout[] = {{"vexa_window", 5, 5, 32, 32},
                           {"Static", 42, 5, 0, 0},
                           {"Edit", 42, 5, 318, field_height},
                           {"Button", 105, field_height + 10, 150, 25},
                           {"Button", 260, field_height + 10, 100, 25}};
        for (size_t i = 0; i < 5; i++) {
            if (i == 3 && !message.offers_another()) continue;
            expect_scaled(controls[i], layout[i], dpi);
        }
        EXPECT_TRUE(says(message.message(), as_shown(text), "\r\n"));
        picture icon_picture = shown_icon(icon_text);
        expect_pixel_art(message.icon, icon_picture.pixels.get(), iconSize, iconSize, dpi);
        // The title with the outcome, whole.
        EXPECT_EQ(name_of(message.window), icon_text == iconSuccessText ? patched_title : refused_title);
        expect_title_fits(message.window, name_of(message.window));

        expected_font font(dpi);
        // The first line the field shows, from the top of its client area to where it
        // puts the second line: the message's first words, as far as it wrapped them.
        int lines = int(SendMessageW(message.text, EM_GETLINECOUNT, 0, 0));
        std::string first_line = std::string(text).substr(0, std::string(text).find('\n'));
        if (lines > 1) {
            size_t second = size_t(SendMessageW(message.text, EM_LINEINDEX, 1, 0));
            if (second < first_line.size()) first_line = first_line.substr(0, second);
        }
        while (!first_line.empty() && first_line.back() == ' ') first_line.pop_back();
        RECT line = {};
        GetClientRect(message.text, &line);
        if (lines > 1) {
            LRESULT second = SendMessageW(message.text, EM_POSFROMCHAR,
                                          WPARAM(SendMessageW(message.text, EM_LINEINDEX, 1, 0)), 0);
            line.bottom = short(HIWORD(second));
        }
        MapWindowPoints(message.text, nullptr, reinterpret_cast<POINT*>(&line), 2);
        RECT frame = {};
        GetWindowRect(message.window, &frame);
        OffsetRect(&line, -frame.left, -frame.top);
        field_line shown = laid_out(message.text, 0, font, first_line);
        // A wrapped line ends in the space it was wrapped at, which draws nothing: its
        // last letter is the one before.
        if (lines > 1 && first_line.size() + 1 == size_t(SendMessageW(message.text, EM_LINEINDEX, 1, 0))) {
            shown.last =
                short(LOWORD(SendMessageW(message.text, EM_POSFROMCHAR, WPARAM(first_line.size() - 1), 0)));
        }
        POINT origin = {0, 0};
        ClientToScreen(message.text, &origin);
        shown.first += origin.x - frame.left;
        shown.last += origin.x - frame.left;
        std::vector<shown_text> texts = {{inset(in_shot(message.window, message.ok), 6, 5, dpi), "OK"},
                                         {line, first_line, lines == 1, &shown}};
        if (message.offers_another())
            texts.push_back({inset(in_shot(message.window, message.another), 6, 5, dpi), choose_another});
        expect_texts_drawn(message.window, texts, font);
        EXPECT_FALSE(save_screenshot(message.window, "patcher_" + shot_name(name)).empty());
        // Every line in view, measured by the field itself with its own font.
        expect_whole_text_in_view(message.text);
    }
};

}  // namespace

TEST_F(AtDisplayScale, MainWindowIsLaidOutDrawnAndTitledForTheScale) {
    // A short path, which the field shows whole: the 8.3 name of the ROM's folder.
    wchar_t short_path[MAX_PATH] = {};
    ASSERT_GT(GetShortPathNameW(core::utf16_copy(rom_path.c_str()), short_path, MAX_PATH), 0u);
    std::string rom_argument = core::utf8_copy(short_path).data();
    patcher app(here, {rom_argument});
    main_window main = app.wait_main();
    ASSERT_TRUE(main.complete());
    ASSERT_EQ(main.rom(), absolute(rom_argument));

    expect_client_scaled(main.window, 410, 205, dpi);
    placed layout[] = {
        {"vexa_window", 5, 5, 400, 100},        {"Static", 5, 110, 400, 18},   {"Edit", 5, 128, 295, 25},
        {"Button", 305, 128, 100, 25},          {"Button", 5, 158, 195, 18},   {"Button", 205, 158, 200, 40},
        {"msctls_progress32", 5, 158, 195, 18}, {"Button", 205, 158, 200, 40},
    };
    auto controls = controls_of(main.window);
    ASSERT_EQ(controls.size(), 8u);
    // The progress bar and Cancel are hidden until a job has run a while.
    for (size_t i = 0; i < 6; i++) {
        SCOPED_TRACE(controls[i].text);
        expect_scaled(controls[i], layout[i], dpi);
    }
    // Rows and columns that line up at 96 dpi still do.
    EXPECT_EQ(controls[3].x + controls[3].width, controls[5].x + controls[5].width);
    EXPECT_EQ(controls[2].y, controls[3].y);
    EXPECT_EQ(controls[4].y, controls[5].y);
    EXPECT_EQ(controls[1].x, controls[2].x);

    picture banner(bannerText, bannerWidth, bannerHeight, ArtworkLayout::bgrBottomUp);
    expect_pixel_art(main.banner, banner.pixels.get(), bannerWidth, bannerHeight, dpi);
    expect_caption_icon(main.window, caption_colour::green);
    expect_title_fits(main.window, title);

    // Every text fits its control in the font of the scale, and is drawn in it, whole.
    expected_font font(dpi);
    double scale = dpi / 96.0;
    for (size_t i = 1; i < controls.size(); i++) {
        SCOPED_TRACE(controls[i].text);
        SIZE text = font.extent(without_mnemonic(controls[i].text));
        // A check box's text stands beside its box; the others have a border of up to
        // 4 units each side, the label none.
        int room = controls[i].width;
        if (i == 4) room -= GetSystemMetrics(SM_CXMENUCHECK) + int(4 * scale);
        if (i != 1 && i != 4) room -= int(8 * scale);
        EXPECT_LT(text.cx, room);
        EXPECT_LE(text.cy, controls[i].height);
    }
    // A label writes from its very corner: the window around it is the same grey.
    RECT label = in_shot(main.window, main.label);
    label.left -= 1;
    label.top -= 1;
    field_line path = laid_out(main.field, 0, font, main.rom());
    POINT origin = {0, 0};
    ClientToScreen(main.field, &origin);
    RECT frame = {};
    GetWindowRect(main.window, &frame);
    path.first += origin.x - frame.left;
    path.last += origin.x - frame.left;
    // A button's face lies inside its border and the dotted frame of the focus; a check
    // box's text right of its box.
    expect_texts_drawn(main.window,
                       {{label, "ZARVONA &ROM:"},
                        {inset(in_shot(main.window, main.field), 3, 3, dpi), main.rom(), true, &path},
                        {inset(in_shot(main.window, main.browse), 6, 5, dpi), "&Browse ..."},
                        {inset(in_shot(main.window, main.apply), 6, 5, dpi), "&Apply patch!"},
                        {in_shot(main.window, main.backup), "Make a bac&kup copy", true, nullptr, true}},
                       font);
    EXPECT_FALSE(save_screenshot(main.window, "patcher_" + shot_name("main")).empty());

    EXPECT_EQ(app.close(main.window), 0);
}

TEST_F(AtDisplayScale, MessageWindowsAreLaidOutDrawnAndTitledForTheScale) {
    // An archive whose ROM is not the one the patch was made for gives the message of
    // most lines; a plain ROM that is not, the one of the longest lines.
    const std::string archive = here.path("ZARVONA (Japan).zip");
    write_file(archive,
               make_zip({zip_file("ZARVONA (Japan).gba", pattern_bytes(rom.original.size(), 98))}).bytes);
    const std::string other_rom = here.path("other.gba");
    write_file(other_rom, pattern_bytes(rom.original.size(), 99));
    struct job_message {
        std::string path, text;
        const char* icon_text;
        const char* name;
    };
    const job_message jobs[] = {
        {rom_path, success, iconSuccessText, "message_success"},
        {archive, sized(wrongArchiveRomMessage, "293KB"), iconFailureText, "message_zip_wrong_rom"},
        {other_rom, wrong_rom, iconFailureText, "message_wrong_rom"},
    };
    for (const job_message& job : jobs) {
        SCOPED_TRACE(job.name);
        patcher app(here, {job.path});
        main_window main = app.wait_main();
        ASSERT_TRUE(main.complete());
        message_window message = app.apply(main);
        ASSERT_TRUE(message.complete());
        ASSERT_NO_FATAL_FAILURE(expect_message_window(message, job.text.c_str(), job.icon_text, job.name));
        EXPECT_EQ(app.ok(message), 0);
    }
    {
        // A trimmed copy of a ROM padded with 0xFF, as flash cart tools make them: the
        // message's extra line, and the ROM rewritten whole.
        bytes padded = pattern_bytes(200000, 61);
        padded.resize(300000, 0xFF);
        bytes translated = padded;
        for (size_t at = 64; at < 200000; at += 1009) translated[at] ^= 0xA5;
        const bytes patch = make_patch(padded, translated);
        ASSERT_FALSE(patch.empty());
        write_file(here.patch, patch);
        const std::string trimmed = here.path("trimmed.gba");
        write_file(trimmed, bytes(padded.begin(), padded.begin() + 200000));
        patcher app(here, {trimmed});
        main_window main = app.wait_main();
        ASSERT_TRUE(main.complete());
        message_window message = app.apply(main);
        ASSERT_TRUE(message.complete());
        ASSERT_NO_FATAL_FAILURE(expect_message_window(message,
                                                      "Boing! Patching successful!\nYour trimmed ROM is now "
                                                      "full size again (293KB).\nPlease press OK to exit.",
                                                      iconSuccessText, "message_trimmed"));
        EXPECT_EQ(app.ok(message), 0);
        EXPECT_TRUE(read_file(trimmed) == translated);

        // In a .zip file, the message of most lines of all.
        const std::string zipped = here.path("trimmed.zip");
        write_file(zipped,
                   make_zip({zip_file("T.gba", bytes(padded.begin(), padded.begin() + 200000))}).bytes);
        patcher archive_app(here, {zipped});
        main = archive_app.wait_main();
        ASSERT_TRUE(main.complete());
        message = archive_app.apply(main);
        ASSERT_TRUE(message.complete());
        ASSERT_NO_FATAL_FAILURE(expect_message_window(
            message,
            "Boing! Patching successful!\nYour trimmed ROM is now full size again (293KB).\n"
            "The patched ROM was saved beside the .zip file as \"T.gba\".\nThe .zip file was not changed.\n"
            "Please press OK to exit.",
            iconSuccessText, "message_zip_trimmed"));
        EXPECT_EQ(archive_app.ok(message), 0);
        EXPECT_TRUE(read_file(here.path("T.gba")) == translated);
    }
    {
        fs::remove(native(here.patch));
        patcher app(here, {rom_path});
        message_window message = app.wait_message();
        ASSERT_TRUE(message.complete());
        ASSERT_NO_FATAL_FAILURE(
            expect_message_window(message, patch_missing, iconFailureText, "message_patch_missing"));
        EXPECT_EQ(app.ok(message), 0);
    }
}

namespace {

// The display's scale that programs started from now on see (Wine reads LogPixels as a
// program starts); the prefix's own, 96, is put back at the end.
class log_pixels {
public:
    ~log_pixels() { set(96); }
    bool set(DWORD dpi) {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_SET_VALUE,
                            nullptr, &key, nullptr) != ERROR_SUCCESS)
            return false;
        LONG set =
            RegSetValueExW(key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi);
        RegCloseKey(key);
        return set == ERROR_SUCCESS;
    }
};

// The patcher under Windows' high-contrast colours: a prefix of its own whose system
// colours are those of the "High Contrast Black" scheme, without a visual style.
class AtHighContrast : public PatcherProgram {
protected:
    void SetUp() override {
        wchar_t set[4] = {};
        if (!GetEnvironmentVariableW(L"ZARVONA_HIGH_CONTRAST", set, 4))
            GTEST_SKIP() << "ZARVONA_HIGH_CONTRAST is not set: the high-contrast test set-up sets it";
        ASSERT_EQ(system_colour(COLOR_BTNFACE), 0x000000u) << "the prefix's colours";
        ASSERT_EQ(system_colour(COLOR_WINDOWTEXT), 0xFFFFFFu) << "the prefix's colours";
        PatcherProgram::SetUp();
    }

    // Each text of the window in the colour the system gives it, on the button face as
    // the window itself is.
    void expect_system_colours(HWND window, const screen_image& shown,
                               const std::vector<std::pair<RECT, int>>& texts) {
        uint32_t face = system_colour(COLOR_BTNFACE);
        RECT client = {};
        GetClientRect(window, &client);
        MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
        RECT frame = {};
        GetWindowRect(window, &frame);
        // The client area's bottom left corner, beside every control.
        EXPECT_EQ(
            shown.colour(uint32_t(client.left - frame.left + 1), uint32_t(client.bottom - frame.top - 2)),
            face);
        for (const auto& text : texts) {
            text_colours found = colours_in(shown, text.first);
            EXPECT_EQ(found.background, face) << std::hex << found.background;
            EXPECT_EQ(found.text, system_colour(text.second)) << std::hex << found.text;
        }
    }

    log_pixels scale;
};

}  // namespace

// Both windows draw with the system's colours, at 96 and at 192 dots per inch, so that
// every text stands out from its background as the player's scheme makes it.
TEST_F(AtHighContrast, BothWindowsUseTheSystemColours) {
    for (uint32_t dpi : {96u, 192u}) {
        SCOPED_TRACE(dpi);
        ASSERT_TRUE(scale.set(dpi));
        std::string name = "high_contrast_" + std::to_string(dpi);
        patcher app(here, {rom_path});
        main_window main = app.wait_main();
        ASSERT_TRUE(main.complete());
        screen_image shown;
        shot(main.window, name + "_main", &shown);
        expect_system_colours(main.window, shown,
                              {{in_shot(main.window, main.label), COLOR_WINDOWTEXT},
                               {inset(in_shot(main.window, main.field), 3, 3, dpi), COLOR_WINDOWTEXT},
                               {inset(in_shot(main.window, main.browse), 6, 5, dpi), COLOR_BTNTEXT},
                               {inset(in_shot(main.window, main.apply), 6, 5, dpi), COLOR_BTNTEXT}});

        message_window message = app.apply(main);
        ASSERT_TRUE(message.complete());
        // The second run turns the ROM back into the original.
        EXPECT_EQ(message.message(), as_shown(dpi == 96 ? success : restoredMessage));
        shot(message.window, name + "_message", &shown);
        // The icon on the window's face, not on the grey it was drawn on.
        picture icon_picture = shown_icon(iconSuccessText);
        expect_pixel_art(message.icon, icon_picture.pixels.get(), iconSize, iconSize, dpi);
        expect_system_colours(message.window, shown,
                              {{inset(in_shot(message.window, message.text), 3, 3, dpi), COLOR_WINDOWTEXT},
                               {inset(in_shot(message.window, message.ok), 6, 5, dpi), COLOR_BTNTEXT}});
        EXPECT_EQ(app.ok(message), 0);
    }
}

// Without a ROM, Apply is disabled and drawn in the system's colour for disabled text,
// not embossed in the edges' one colour; the focus ring on Browse is as wide as a pixel
// of the scale.
TEST_F(AtHighContrast, ADisabledApplyIsDrawnInTheDisabledTextColour) {
    for (uint32_t dpi : {96u, 192u}) {
        SCOPED_TRACE(dpi);
        ASSERT_TRUE(scale.set(dpi));
        patcher app(here);
        main_window main = app.wait_main();
        ASSERT_TRUE(main.complete());
        ASSERT_FALSE(main.apply_enabled());
        ASSERT_TRUE(wait_until([&] { return main.focus() == main.browse; }));
        screen_image shown;
        shot(main.window, "high_contrast_" + std::to_string(dpi) + "_main_apply_disabled", &shown);
        expect_system_colours(main.window, shown,
                              {{inset(in_shot(main.window, main.browse), 6, 5, dpi), COLOR_BTNTEXT},
                               {inset(in_shot(main.window, main.apply), 6, 5, dpi), COLOR_GRAYTEXT}});
        EXPECT_EQ(app.close(main.window), 0);
    }
}
