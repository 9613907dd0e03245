// The resources of the patcher's program file, read back from a bare program that
// carries them, and what Windows makes of them when that program runs.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/utf.h"
#include "tests/support/driver.h"
#include "tests/support/scratch.h"

namespace {

// This is language id 1033 (sublanguage 1 shifted left by 10, plus primary language 9), the number
// that the test of the manifest's languages spells out.
const WORD english = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

#if defined(_WIN64)
const char* const architecture = "amd64";
// Kept apart from the program's own architecture because the 32-bit manifest spells the two
// differently, "x86" and "X86", and the attribute maps are compared case by case.
const char* const controls_architecture = "amd64";
#else
const char* const architecture = "x86";
const char* const controls_architecture = "X86";
#endif

// The probe, loaded for its resources only.
struct probe_file {
    // The empty wide literal in front turns the macro's narrow path into a wide one. The flags map
    // the file as data, so none of the probe's code runs. Each test asserts that the handle isn't
    // null before it reads anything: FindResourceExW takes a null module to mean the running
    // program, which here would be the test itself.
    HMODULE module = LoadLibraryExW(L"" ZARVONA_RESOURCES_PROBE, nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ~probe_file() {
        if (module) FreeLibrary(module);
    }

    // The bytes of one resource in US English; empty when there is none.
    std::vector<uint8_t> resource(LPCWSTR type, LPCWSTR name) const {
        HRSRC found = FindResourceExW(module, type, name, english);
        if (!found) return {};
        // The pointer leads into the mapped module and needs no release of its own. The bytes are
        // copied out, so what resource() returns stays valid after the destructor has freed the
        // module.
        auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(module, found)));
        return std::vector<uint8_t>(bytes, bytes + SizeofResource(module, found));
    }

    // The manifest's text; empty when there is none.
    std::string manifest() const {
        // Manifest id 1 is the one Windows applies when it starts a program. The bytes are taken
        // as they stand, so a byte order mark would stay in the text and fail the check that it
        // begins with the XML declaration.
        std::vector<uint8_t> bytes = resource(RT_MANIFEST, MAKEINTRESOURCEW(1));
        return std::string(bytes.begin(), bytes.end());
    }
};

using attributes = std::map<std::string, std::string>;

// The attributes of every element with this name, in document order. Enough for the
// flat, well-formed manifest at hand: name="value" pairs with double quotes.
std::vector<attributes> elements(const std::string& xml, const std::string& name) {
    std::vector<attributes> found;
    // The space after the name keeps "dpiAware" from matching "dpiAwareness". It also means that
    // an element without attributes isn't found: a plain <application> tag doesn't count as an
    // "application" here.
    for (size_t at = xml.find("<" + name + " "); at != std::string::npos;
         at = xml.find("<" + name + " ", at + 1)) {
        size_t end = xml.find('>', at);
        // Skips "<", the name and the space, and stops before ">". For <a b="c"> with at = 0 and
        // end = 8 it takes 5 characters from index 3: b="c". A ">" within a value would end the
        // element too early.
        std::string inside = xml.substr(at + name.size() + 2, end - at - name.size() - 2);
        attributes pairs;
        size_t position = 0;
        while ((position = inside.find('=', position)) != std::string::npos) {
            // The name runs from the last space before "=". The first pair has no space before it,
            // so rfind gives npos, and adding 1 wraps round to 0, the start of the text.
            size_t start = inside.rfind(' ', position) + 1;
            size_t open = position + 1, close = inside.find('"', open + 1);
            EXPECT_EQ(inside[open], '"');
            pairs[inside.substr(start, position - start)] = inside.substr(open + 1, close - open - 1);
            // Going on from the closing quote skips any "=" inside the value. In b="c" the "=" is
            // at 1, the quotes are at 2 and 4, and the value is the one character at 3.
            position = close;
        }
        found.push_back(pairs);
    }
    return found;
}

// Holds both kinds of directory entry in one form, so that a group entry and a file entry can be
// compared field by field, apart from where.
struct icon_entry {
    uint32_t width, height, bits, size, where;  // where: the offset in a file, the id in a group
};

// The entries of an icon directory: the .ico file's (16-byte entries ending in the image
// offset) or a group resource's (14-byte entries ending in the icon id).
std::vector<icon_entry> icon_entries(const std::vector<uint8_t>& directory, size_t entry_size) {
    std::vector<icon_entry> found;
    // A directory too short for its header or for the count it states gives an empty list, which
    // the callers' check for five entries then reports.
    if (directory.size() < 6) return found;
    // Reads a little-endian 16-bit number: the bytes 00 01 give 256. The bounds are checked before
    // each use, not in here.
    auto word = [&](size_t at) { return uint32_t{directory[at]} | uint32_t{directory[at + 1]} << 8; };
    EXPECT_EQ(word(0), 0u);
    EXPECT_EQ(word(2), 1u);  // icons, not cursors
    uint32_t count = word(4);
    // Five entries need 6 + 5 * 14 = 76 bytes in a group and 6 + 5 * 16 = 86 in a file.
    if (directory.size() < 6 + count * entry_size) return found;
    for (uint32_t i = 0; i < count; i++) {
        size_t at = 6 + i * entry_size;
        // Width and height have one byte each, which can't hold 256, so 0 stands for it. The size
        // in bytes is put together from two 16-bit halves, the lower one first.
        icon_entry entry{directory[at] ? directory[at] : 256u, directory[at + 1] ? directory[at + 1] : 256u,
                         word(at + 6), word(at + 8) | word(at + 10) << 16, word(at + 12)};
        // Only the file's entry has an upper half to its offset. In a group, at + 14 is already
        // the next entry, or past the end of the data after the last one.
        if (entry_size == 16) entry.where |= word(at + 14) << 16;
        found.push_back(entry);
    }
    return found;
}

// Whether the first element named inner lies inside the first one named outer.
bool nested(const std::string& xml, const std::string& inner, const std::string& outer) {
    // Both names match as beginnings of tags, so a caller adds a space to inner where a longer
    // name starts the same way ("dpiAware "). Outer can't take that space, because its closing tag
    // is built from it as well.
    size_t open = xml.find("<" + outer), at = xml.find("<" + inner), close = xml.find("</" + outer + ">");
    return open != std::string::npos && at != std::string::npos && close != std::string::npos && open < at &&
           at < close;
}

// The text of the first element named name, between its tags.
std::string text_of(const std::string& xml, const std::string& name) {
    size_t at = xml.find("<" + name);
    // Not an element whose name only begins so (dpiAware, dpiAwareness).
    while (at != std::string::npos && xml[at + 1 + name.size()] != ' ' && xml[at + 1 + name.size()] != '>')
        at = xml.find("<" + name, at + 1);
    if (at == std::string::npos) return "";
    // The text is returned as written, with any white space around it. A missing closing tag gives
    // an empty string, the same as a missing element.
    size_t start = xml.find('>', at) + 1, end = xml.find("</" + name + ">", start);
    return end == std::string::npos ? "" : xml.substr(start, end - start);
}

// The ids Windows gives its versions in a manifest's supportedOS.
const char windows7[] = "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}";
// Lower case matters: the ids are compared as plain text both with the manifest and with the
// probe's last line, which prints its digits in lower case.
const char windows8[] = "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}";
const char windows81[] = "{1f676c76-80e1-4239-95bb-83d0f6d0da78}";
const char windows10[] = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}";  // and 11

std::string utf8(const std::wstring& text) {
    // The string is built from the pointer before the temporary result of utf8_copy is destroyed
    // at the end of the statement.
    return core::utf8_copy(text.c_str()).data();
}

// Binary mode keeps the bytes unchanged, without translating line ends. A file that can't be
// opened gives an empty vector.
std::vector<uint8_t> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(Resources, TheManifestNamesTheProgramAndVersion6OfTheCommonControls) {
    probe_file probe;
    ASSERT_NE(probe.module, nullptr);
    std::string xml = probe.manifest();
    ASSERT_FALSE(xml.empty());
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"", 0), 0u) << xml;

    auto assembly = elements(xml, "assembly");
    ASSERT_EQ(assembly.size(), 1u);
    EXPECT_EQ(assembly[0],
              (attributes{{"xmlns", "urn:schemas-microsoft-com:asm.v1"}, {"manifestVersion", "1.0"}}));

    auto identities = elements(xml, "assemblyIdentity");
    // Elements come in document order, so the program's own identity must be first. Whole maps are
    // compared, so an extra attribute fails the test just as a missing one does.
    ASSERT_EQ(identities.size(), 2u);
    EXPECT_EQ(identities[0], (attributes{{"type", "win32"},
                                         {"name", "Zarvona Fan Translation Patcher"},
                                         {"version", "1.0.0.0"},
                                         {"processorArchitecture", architecture}}));
    EXPECT_EQ(identities[1], (attributes{{"type", "win32"},
                                         {"name", "Microsoft.Windows.Common-Controls"},
                                         {"version", "6.0.0.0"},
                                         {"processorArchitecture", controls_architecture},
                                         {"publicKeyToken", "6595b64144ccf1df"},
                                         {"language", "*"}}));
    // The second identity is the one dependency.
    size_t dependency = xml.find("<dependency>"), dependent = xml.find("<dependentAssembly>");
    size_t second = xml.find("<assemblyIdentity", xml.find("<assemblyIdentity") + 1);
    // A start tag that isn't found gives npos, the largest size_t, which can't be less than
    // anything, so the comparison with it on the left fails.
    EXPECT_LT(dependency, dependent);
    EXPECT_LT(dependent, second);
    EXPECT_LT(second, xml.find("</dependentAssembly>"));
}

TEST(Resources, TheManifestDeclaresTheProgramAwareOfLongPaths) {
    probe_file probe;
    ASSERT_NE(probe.module, nullptr);
    std::string xml = probe.manifest();
    // Windows reads the setting inside application/windowsSettings of the v3 namespace.
    auto application = elements(xml, "application");
    // One, although the compatibility section has an application element too: that one is written
    // without attributes, and elements() passes over it.
    ASSERT_EQ(application.size(), 1u);
    EXPECT_EQ(application[0], (attributes{{"xmlns", "urn:schemas-microsoft-com:asm.v3"}}));
    auto setting = elements(xml, "longPathAware");
    ASSERT_EQ(setting.size(), 1u);
    EXPECT_EQ(setting[0], (attributes{{"xmlns", "http://schemas.microsoft.com/SMI/2016/WindowsSettings"}}));
    size_t at = xml.find("<longPathAware ");
    size_t settings = xml.find("<windowsSettings>");
    // Each search takes the first match, so the setting has to stand in the manifest's first
    // windowsSettings block.
    EXPECT_LT(xml.find("<application "), settings);
    EXPECT_LT(settings, at);
    EXPECT_LT(at, xml.find("</windowsSettings>"));
    EXPECT_NE(xml.find(">true</longPathAware>", at), std::string::npos);
}

TEST(Resources, TheManifestDeclaresTheProgramAwareOfEachMonitorsScale) {
    probe_file probe;
    ASSERT_NE(probe.module, nullptr);
    std::string xml = probe.manifest();
    // Windows 10 1703 and later read dpiAwareness (the first value they know wins),
    // Windows 8.1 and 10 before it dpiAware, and Windows 7 takes "true" of "true/pm".
    auto aware = elements(xml, "dpiAware");
    ASSERT_EQ(aware.size(), 1u);
    EXPECT_EQ(aware[0], (attributes{{"xmlns", "http://schemas.microsoft.com/SMI/2005/WindowsSettings"}}));
    EXPECT_EQ(text_of(xml, "dpiAware"), "true/pm");
    auto awareness = elements(xml, "dpiAwareness");
    ASSERT_EQ(awareness.size(), 1u);
    EXPECT_EQ(awareness[0], (attributes{{"xmlns", "http://schemas.microsoft.com/SMI/2016/WindowsSettings"}}));
    EXPECT_EQ(text_of(xml, "dpiAwareness"), "PerMonitorV2, PerMonitor");
    EXPECT_TRUE(nested(xml, "dpiAware ", "windowsSettings"));
    EXPECT_TRUE(nested(xml, "dpiAwareness ", "windowsSettings"));
}

TEST(Resources, TheManifestRunsTheProgramWithTheRightsOfWhoeverStartsIt) {
    probe_file probe;
    ASSERT_NE(probe.module, nullptr);
    std::string xml = probe.manifest();
    // Without it, Windows' installer detection would ask for administrator rights for
    // a 32-bit program with "patch" in its name.
    auto trust = elements(xml, "trustInfo");
    ASSERT_EQ(trust.size(), 1u);
    EXPECT_EQ(trust[0], (attributes{{"xmlns", "urn:schemas-microsoft-com:asm.v3"}}));
    auto level = elements(xml, "requestedExecutionLevel");
    ASSERT_EQ(level.size(), 1u);
    EXPECT_EQ(level[0], (attributes{{"level", "asInvoker"}, {"uiAccess", "false"}}));
    // The three checks form a chain from the inside out: execution level, privileges, security,
    // trustInfo.
    EXPECT_TRUE(nested(xml, "requestedExecutionLevel", "requestedPrivileges"));
    EXPECT_TRUE(nested(xml, "requestedPrivileges", "security"));
    EXPECT_TRUE(nested(xml, "security", "trustInfo"));
}

TEST(Resources, TheManifestNamesWindows7To11AsSupported) {
    probe_file probe;
    ASSERT_NE(probe.module, nullptr);
    std::string xml = probe.manifest();
    auto compatibility = elements(xml, "compatibility");
    ASSERT_EQ(compatibility.size(), 1u);
    EXPECT_EQ(compatibility[0], (attributes{{"xmlns", "urn:schemas-microsoft-com:compatibility.v1"}}));
    std::vector<attributes> expected;
    for (const char* id : {windows7, windows8, windows81, windows10}) expected.push_back({{"Id", id}});
    // Comparing the whole list fixes the order as well and allows no further ids. The probe's
    // report is checked against the same order.
    EXPECT_EQ(elements(xml, "supportedOS"), expected);
    size_t inner = xml.find("<application>", xml.find("<compatibility "));
    EXPECT_LT(inner, xml.find("<supportedOS "));
    // The first supportedOS is checked against the opening tag and the last one against the
    // closing tag, which encloses those between them too.
    EXPECT_LT(xml.rfind("<supportedOS "), xml.find("</application>", inner));
    EXPECT_LT(xml.find("</application>", inner), xml.find("</compatibility>"));
}

TEST(Resources, TheManifestIsTheOnlyOneAndInUsEnglish) {
    probe_file probe;
    ASSERT_NE(probe.module, nullptr);
    std::vector<std::wstring> names;
    EnumResourceNamesW(
        probe.module, RT_MANIFEST,
        [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR list) -> BOOL {
            // A name may be a number held in the pointer itself, and reading that as a string
            // would access an invalid address. Such an id is turned into its digits, 1 into "1".
            // The list comes through the LONG_PTR because a lambda passed as a Windows callback
            // can't capture.
            reinterpret_cast<std::vector<std::wstring>*>(list)->push_back(
                IS_INTRESOURCE(name) ? std::to_wstring(reinterpret_cast<uintptr_t>(name)) : name);
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&names));
    EXPECT_EQ(names, std::vector<std::wstring>{L"1"});
    std::vector<WORD> languages;
    EnumResourceLanguagesW(
        probe.module, RT_MANIFEST, MAKEINTRESOURCEW(1),
        [](HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR list) -> BOOL {
            reinterpret_cast<std::vector<WORD>*>(list)->push_back(language);
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&languages));
    EXPECT_EQ(languages, std::vector<WORD>{1033});
}

TEST(Resources, TheIconGroupHoldsTheProgramIconsImages) {
    probe_file probe;
    ASSERT_NE(probe.module, nullptr);
    auto group = probe.resource(RT_GROUP_ICON, MAKEINTRESOURCEW(100));
    ASSERT_FALSE(group.empty());
    auto entries = icon_entries(group, 14);
    // The order is that of the group, not of size: the image at index i has the icon id i + 1, so
    // the 256-pixel one is number 5.
    const uint32_t sizes[] = {32, 16, 48, 64, 256};
    ASSERT_EQ(entries.size(), 5u);
    for (size_t i = 0; i < 5; i++) {
        SCOPED_TRACE(sizes[i]);
        EXPECT_EQ(entries[i].width, sizes[i]);
        EXPECT_EQ(entries[i].height, sizes[i]);
        EXPECT_EQ(entries[i].bits, 32u);
        EXPECT_EQ(entries[i].where, i + 1);
        // Windows picks the image of each size from the group.
        EXPECT_EQ(
            LookupIconIdFromDirectoryEx(group.data(), TRUE, int(sizes[i]), int(sizes[i]), LR_DEFAULTCOLOR),
            int(i + 1));
    }

    // The images are those of the committed icon file, byte for byte (the largest a PNG
    // file), and load as icons of their size.
    auto file = read_file(std::filesystem::u8path(ZARVONA_SOURCE_DIR "/app/resources/zarvona.ico"));
    // The file has to list its images in the group's order, since both lists are walked with the
    // same index. Here where is an offset into the file, while in entries it is a resource id.
    auto images = icon_entries(file, 16);
    ASSERT_EQ(images.size(), 5u);
    for (size_t i = 0; i < 5; i++) {
        SCOPED_TRACE(sizes[i]);
        auto image = probe.resource(RT_ICON, MAKEINTRESOURCEW(entries[i].where));
        ASSERT_EQ(image.size(), entries[i].size);
        // This has to stop the test on failure, as the iterators below would otherwise run past
        // the end of the file's bytes.
        ASSERT_LE(images[i].where + images[i].size, file.size());
        EXPECT_EQ(image, std::vector<uint8_t>(file.begin() + images[i].where,
                                              file.begin() + images[i].where + images[i].size));
        // Holds in both directions: the 256-pixel image must begin with the PNG signature and the
        // others must not. The size is tested first so that memcmp stays inside the image.
        EXPECT_EQ(image.size() > 8 && memcmp(image.data(), "\x89PNG\r\n\x1a\n", 8) == 0, sizes[i] == 256);
        // With a width and height of 0 and no LR_DEFAULTSIZE, the icon keeps the size of its
        // image, which is what the bitmap's measures are then compared with.
        HICON icon = CreateIconFromResourceEx(image.data(), static_cast<DWORD>(image.size()), TRUE,
                                              0x00030000, 0, 0, LR_DEFAULTCOLOR);
        ASSERT_NE(icon, nullptr);
        ICONINFO info = {};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP colour = {};
        GetObjectW(info.hbmColor, sizeof colour, &colour);
        EXPECT_EQ(static_cast<uint32_t>(colour.bmWidth), entries[i].width);
        EXPECT_EQ(static_cast<uint32_t>(colour.bmHeight), entries[i].height);
        // GetIconInfo makes new bitmaps that belong to the caller, so they are deleted here in
        // addition to the icon.
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
}

TEST(Resources, WindowsTakesTheManifestAndLoadsVersion6OfTheCommonControls) {
    scratch_directory scratch;
    driver::process probe;
    // The probe has to run as a process of its own, because Windows applies a program's manifest
    // when it starts the program. Loading the file as data, as the other tests do, shows only what
    // is written in it.
    ASSERT_TRUE(probe.start(ZARVONA_RESOURCES_PROBE, {scratch.path("report.txt")}));
    // Starts as a failure, so that only an exit code really received as 0 passes.
    DWORD code = 1;
    ASSERT_TRUE(probe.wait_exit(&code));
    ASSERT_EQ(code, 0u);
    auto bytes = scratch.read("report.txt");
    // The report is raw UTF-16, two bytes for each wchar_t on Windows, so the byte count is halved
    // and the bytes are copied into the string.
    std::wstring report(bytes.size() / 2, L'\0');
    memcpy(report.data(), bytes.data(), report.size() * 2);
    std::vector<std::string> lines;
    // A line counts only when a newline ends it, and empty lines are kept. When the probe finds no
    // activation context it writes six bare newlines, which still make six lines, and the checks
    // of their contents fail instead.
    for (size_t start = 0, end; (end = report.find(L'\n', start)) != std::wstring::npos; start = end + 1)
        lines.push_back(utf8(report.substr(start, end - start)));
    ASSERT_EQ(lines.size(), 6u);
    const std::string& own = lines[0];
    const std::string& controls = lines[1];
    EXPECT_NE(own.find("Zarvona Fan Translation Patcher"), std::string::npos) << own;
    EXPECT_NE(own.find("processorArchitecture=\"" + std::string(architecture) + "\""), std::string::npos)
        << own;
    EXPECT_NE(own.find("version=\"1.0.0.0\""), std::string::npos) << own;
    // The common controls come from their side-by-side assembly in version 6.
    EXPECT_EQ(controls.rfind("Microsoft.Windows.Common-Controls,", 0), 0u) << controls;
    EXPECT_NE(controls.find("version=\"6."), std::string::npos) << controls;
    EXPECT_NE(controls.find("publicKeyToken=\"6595b64144ccf1df\""), std::string::npos) << controls;
    // The settings where Windows looks for them, the run level and the versions.
    EXPECT_EQ(lines[2], "true/pm");
    EXPECT_EQ(lines[3], "PerMonitorV2, PerMonitor");
    // The probe writes the run level as a number, then a space and the UI access flag, here 0 for
    // the manifest's "false".
    EXPECT_EQ(lines[4], std::to_string(int(ACTCTX_RUN_LEVEL_AS_INVOKER)) + " 0");
    EXPECT_EQ(lines[5], std::string(windows7) + " " + windows8 + " " + windows81 + " " + windows10);
}
