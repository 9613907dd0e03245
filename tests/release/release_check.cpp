// The files of a release, checked before they are packed: both patcher programs as
// Windows reads them, and the 64-bit one patching a copy of the original ROM as a player
// would. scripts/release runs this under Wine and names the files in the environment:
//   ZARVONA_RELEASE_FILES       the folder with zarvona-patcher.exe,
//                               zarvona-patcher-32bit.exe and zarvona.ups
//   ZARVONA_RELEASE_VERSION     the version both programs carry, as 1.2.3
//   ZARVONA_RELEASE_ORIGINAL    the ROM the patch was made from
//   ZARVONA_RELEASE_TRANSLATED  the ROM the patch makes of it
// The ReleasePrograms tests need no ROM; the release test runs them on the unpacked
// archive. Each file read or run is listed as "checked: SHA-256  NAME", so that
// scripts/release can tell that it packs the bytes that were checked.
#include <windows.h>

#include <bcrypt.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "job/version.h"
#include "core/utf.h"
#include "tests/support/driver.h"
#include "tests/support/scratch.h"
#include "tests/support/screenshot.h"

namespace fs = std::filesystem;
using bytes = std::vector<uint8_t>;

namespace {

const std::string title = "ZARVONA Fan Translation Patcher";
const char success[] = "Boing! Patching successful!\r\nPlease press OK to exit.";
const WORD english = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

// A patch job on a 32 MiB ROM takes a while under Wine on a busy machine.
constexpr driver::milliseconds job_timeout{300000};

// The environment variable's value in UTF-8; empty when it is not set.
std::string setting(const wchar_t* name) {
    wchar_t value[4096] = {};
    DWORD length = GetEnvironmentVariableW(name, value, 4096);
    if (length == 0 || length >= 4096) return "";
    return core::utf8_copy(value).data();
}

std::string required(const wchar_t* name) {
    std::string value = setting(name);
    EXPECT_FALSE(value.empty()) << core::utf8_copy(name).data() << " is not set: scripts/release sets it";
    return value;
}

bytes read_file(const std::string& path) {
    std::ifstream in(fs::u8path(path), std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string in_folder(const std::string& folder, const std::string& name) {
    return (fs::u8path(folder) / fs::u8path(name)).u8string();
}

struct program_file {
    const char* name;
    WORD machine;
    const char* architecture;  // the manifest's, and the common controls'
    const char* controls_architecture;
    const char* description;
};

const program_file programs[] = {
    {"zarvona-patcher.exe", IMAGE_FILE_MACHINE_AMD64, "amd64", "amd64", "ZARVONA Fan Translation Patcher"},
    {"zarvona-patcher-32bit.exe", IMAGE_FILE_MACHINE_I386, "x86", "X86",
     "ZARVONA Fan Translation Patcher (32-bit)"},
};

// A program file loaded for its resources only, whatever its machine.
struct resources {
    HMODULE module;
    explicit resources(const std::string& path)
        : module(LoadLibraryExW(core::utf16_copy(path.c_str()), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}
    ~resources() {
        if (module) FreeLibrary(module);
    }
    bytes resource(LPCWSTR type, LPCWSTR name) const {
        HRSRC found = FindResourceExW(module, type, name, english);
        if (!found) return {};
        auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, found)));
        return bytes(data, data + SizeofResource(module, found));
    }
    // The manifest's text; empty when there is none.
    std::string manifest() const {
        bytes found = resource(RT_MANIFEST, MAKEINTRESOURCEW(1));
        return std::string(found.begin(), found.end());
    }
};

// The text of one string of the version resource, as UTF-8; empty when it is missing.
std::string version_string(const bytes& block, const char* name) {
    std::wstring query = L"\\StringFileInfo\\040904B0\\" + std::wstring(core::utf16_copy(name).data());
    wchar_t* text = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&text), &length) || !text)
        return "";
    return core::utf8_copy(std::wstring(text, wcsnlen(text, length)).c_str()).data();
}

// The SHA-256 of data as 64 lower-case hexadecimal digits, made by Windows' own
// cryptography; empty when that fails.
std::string sha256(const bytes& data) {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    uint8_t digest[32] = {};
    bool made = BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) == 0 &&
                BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) == 0 &&
                BCryptHashData(hash, const_cast<uint8_t*>(data.data()), ULONG(data.size()), 0) == 0 &&
                BCryptFinishHash(hash, digest, sizeof digest, 0) == 0;
    if (hash) BCryptDestroyHash(hash);
    if (algorithm) BCryptCloseAlgorithmProvider(algorithm, 0);
    if (!made) return "";
    std::string text;
    for (uint8_t byte : digest) {
        const char digits[] = "0123456789abcdef";
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// Lists a file as the check read or ran it.
void list_checked(const std::string& name, const bytes& data) {
    std::string digest = sha256(data);
    ASSERT_EQ(digest.size(), 64u) << "no SHA-256 of " << name;
    printf("checked: %s  %s\n", digest.c_str(), name.c_str());
    fflush(stdout);
}

}  // namespace

TEST(ReleasePrograms, AreWindowProgramsForTheirMachineWithoutATimeStamp) {
    std::string folder = required(L"ZARVONA_RELEASE_FILES");
    for (const program_file& program : programs) {
        SCOPED_TRACE(program.name);
        bytes image = read_file(in_folder(folder, program.name));
        ASSERT_GT(image.size(), 0x400u);
        list_checked(program.name, image);
        auto word = [&](size_t at) { return uint32_t{image[at]} | uint32_t{image[at + 1]} << 8; };
        size_t header = word(0x3C) | size_t{word(0x3E)} << 16;
        ASSERT_LT(header + 24 + 70, image.size());
        ASSERT_EQ(memcmp(&image[header], "PE\0\0", 4), 0);
        EXPECT_EQ(word(header + 4), program.machine);
        // The link time stamp, which would make every build differ.
        EXPECT_EQ(word(header + 8) | word(header + 10) << 16, 0u);
        // The optional header's subsystem, at the same place in both formats: a window
        // program, which gets no console.
        EXPECT_EQ(word(header + 24 + 68), uint32_t(IMAGE_SUBSYSTEM_WINDOWS_GUI));
    }
}

TEST(ReleasePrograms, CarryTheManifestOfTheirArchitectureAndTheIcon) {
    std::string folder = required(L"ZARVONA_RELEASE_FILES");
    for (const program_file& program : programs) {
        SCOPED_TRACE(program.name);
        resources file(in_folder(folder, program.name));
        ASSERT_NE(file.module, nullptr);
        std::string xml = file.manifest();
        EXPECT_NE(
            xml.find("name=\"Zarvona Fan Translation Patcher\" version=\"1.0.0.0\" processorArchitecture=\"" +
                     std::string(program.architecture) + "\""),
            std::string::npos)
            << xml;
        EXPECT_NE(
            xml.find(
                "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\" processorArchitecture=\"" +
                std::string(program.controls_architecture) + "\""),
            std::string::npos)
            << xml;

        // The group of the icon's images, 32, 16, 48, 64 and 256 pixels square (256 is
        // written as 0), and the images themselves.
        const int sizes[] = {32, 16, 48, 64, 256};
        bytes group = file.resource(RT_GROUP_ICON, MAKEINTRESOURCEW(100));
        ASSERT_EQ(group.size(), 6u + 5 * 14);
        EXPECT_EQ(group[4], 5);
        for (int i = 0; i < 5; i++) {
            SCOPED_TRACE(sizes[i]);
            EXPECT_EQ(group[6 + 14 * i], sizes[i] & 0xFF);
            EXPECT_EQ(LookupIconIdFromDirectoryEx(group.data(), TRUE, sizes[i], sizes[i], LR_DEFAULTCOLOR),
                      i + 1);
            EXPECT_FALSE(file.resource(RT_ICON, MAKEINTRESOURCEW(i + 1)).empty());
        }
    }
}

// What Windows reads in the manifests beyond the assemblies: each program is aware of
// every monitor's scale, runs with the rights of whoever starts it (no elevation
// prompt from the installer detection, no redirected writes) and names Windows 7, 8,
// 8.1 and 10/11 as the versions it was made for.
TEST(ReleasePrograms, DeclareDpiAwarenessTheInvokersRightsAndTheSupportedVersionsOfWindows) {
    std::string folder = required(L"ZARVONA_RELEASE_FILES");
    const char* declarations[] = {
        "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>",
        "<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">PerMonitorV2, "
        "PerMonitor</dpiAwareness>",
        "<trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\">",
        "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>",
        "<compatibility xmlns=\"urn:schemas-microsoft-com:compatibility.v1\">",
        "<supportedOS Id=\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"/>",  // Windows 7
        "<supportedOS Id=\"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}\"/>",  // Windows 8
        "<supportedOS Id=\"{1f676c76-80e1-4239-95bb-83d0f6d0da78}\"/>",  // Windows 8.1
        "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>",  // Windows 10 and 11
    };
    for (const program_file& program : programs) {
        SCOPED_TRACE(program.name);
        resources file(in_folder(folder, program.name));
        ASSERT_NE(file.module, nullptr);
        std::string xml = file.manifest();
        for (const char* declaration : declarations)
            EXPECT_NE(xml.find(declaration), std::string::npos) << declaration;
        // The settings are read only inside application/windowsSettings.
        size_t settings = xml.find("<windowsSettings>"), end = xml.find("</windowsSettings>");
        EXPECT_LT(settings, xml.find("<dpiAware "));
        EXPECT_LT(xml.find("<dpiAwareness "), end);
    }
}

// What the file's properties show.
TEST(ReleasePrograms, CarryTheVersionResource) {
    std::string folder = required(L"ZARVONA_RELEASE_FILES");
    std::string version = required(L"ZARVONA_RELEASE_VERSION");
    unsigned major = 0, minor = 0, patch = 0;
    ASSERT_EQ(sscanf(version.c_str(), "%u.%u.%u", &major, &minor, &patch), 3) << version;
    for (const program_file& program : programs) {
        SCOPED_TRACE(program.name);
        std::string path = in_folder(folder, program.name);
        DWORD ignored = 0;
        DWORD size = GetFileVersionInfoSizeW(core::utf16_copy(path.c_str()), &ignored);
        ASSERT_GT(size, 0u);
        bytes block(size);
        ASSERT_TRUE(GetFileVersionInfoW(core::utf16_copy(path.c_str()), 0, size, block.data()));

        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
        ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
        EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
        EXPECT_EQ(fixed->dwFileVersionMS, major << 16 | minor);
        EXPECT_EQ(fixed->dwFileVersionLS, patch << 16);
        EXPECT_EQ(fixed->dwProductVersionMS, major << 16 | minor);
        EXPECT_EQ(fixed->dwProductVersionLS, patch << 16);
        EXPECT_EQ(fixed->dwFileType, DWORD(VFT_APP));
        EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u);  // no debug or pre-release build

        EXPECT_EQ(version_string(block, "ProductName"), "ZARVONA Fan Translation");
        EXPECT_EQ(version_string(block, "FileDescription"), program.description);
        EXPECT_EQ(version_string(block, "CompanyName"), "ZARVONA Fan Translation Team");
        EXPECT_EQ(version_string(block, "FileVersion"), version);
        EXPECT_EQ(version_string(block, "ProductVersion"), version);
        EXPECT_EQ(version_string(block, "OriginalFilename"), program.name);
        EXPECT_EQ(version_string(block, "LegalCopyright"), ZARVONA_COPYRIGHT);

        // The language and code page that the strings are given in.
        WORD* translation = nullptr;
        ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                                   reinterpret_cast<void**>(&translation), &length));
        ASSERT_EQ(length, 4u);
        EXPECT_EQ(translation[0], english);
        EXPECT_EQ(translation[1], 1200);
    }
}

TEST(ReleasePatcher, PatchesACopyOfTheOriginalAsAPlayerWould) {
    std::string folder = required(L"ZARVONA_RELEASE_FILES");
    std::string original_path = required(L"ZARVONA_RELEASE_ORIGINAL");
    std::string translated_path = required(L"ZARVONA_RELEASE_TRANSLATED");
    bytes original = read_file(original_path), translated = read_file(translated_path);
    ASSERT_FALSE(original.empty());
    ASSERT_FALSE(translated.empty());

    // The player's folder: the program and the patch as unpacked, and the ROM.
    scratch_directory player;
    for (const char* name : {"zarvona-patcher.exe", "zarvona.ups"}) {
        std::error_code failed;
        fs::copy_file(fs::u8path(in_folder(folder, name)), player.native(name), failed);
        ASSERT_FALSE(failed) << name << ": " << failed.message();
    }
    for (const char* name : {"zarvona-patcher.exe", "zarvona.ups"})
        ASSERT_NO_FATAL_FAILURE(list_checked(name, read_file(player.path(name))));
    std::string rom = player.path(fs::u8path(original_path).filename().u8string());
    player.write(fs::u8path(rom).filename().u8string(), original);

    driver::process program;
    ASSERT_TRUE(program.start(player.path("zarvona-patcher.exe"), {rom}, player.path()));
    HWND main = program.wait_window(title);
    ASSERT_NE(main, nullptr);
    HWND apply = driver::find_child(main, "Button", "&Apply patch!");
    HWND backup = driver::find_child(main, "Button", "Make a bac&kup copy");
    ASSERT_NE(apply, nullptr);
    ASSERT_NE(backup, nullptr);
    // The ROM from the command line is ready: Apply is enabled and has the focus.
    ASSERT_TRUE(
        driver::wait_until([&] { return IsWindowEnabled(apply) && driver::focused_window(main) == apply; }));
    EXPECT_EQ(driver::describe(backup).check, BST_CHECKED);
    driver::save_screenshot(main, "release_main");
    ASSERT_TRUE(driver::click(apply));

    // The message window: the program's title, which says that the ROM was patched, with OK.
    HWND message = nullptr, ok = nullptr;
    ASSERT_TRUE(driver::wait_until(
        [&] {
            for (HWND window : program.windows(title + " - patched")) {
                HWND button = driver::find_child(window, "Button", "OK");
                if (button && driver::is_visible(window) && driver::focused_window(window) == button) {
                    message = window;
                    ok = button;
                    return true;
                }
            }
            return false;
        },
        job_timeout));
    std::string shown;
    for (const driver::control& child : driver::children(message)) {
        if (child.class_name == "Edit") shown = child.text;
    }
    EXPECT_EQ(shown, success);
    driver::save_screenshot(message, "release_success");
    ASSERT_TRUE(driver::click(ok));
    DWORD code = 1;
    ASSERT_TRUE(program.wait_exit(&code));
    EXPECT_EQ(code, 0u);

    // Compared whole, without printing megabytes when they differ.
    EXPECT_TRUE(read_file(rom) == translated) << "the patched ROM is not TRANSLATED";
    EXPECT_TRUE(read_file(rom + ".original") == original) << "the backup is not ORIGINAL";
}
