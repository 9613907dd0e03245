/*
 * Gives each test a directory of its own and the means to fill and inspect it. Names come in as
 * UTF-8 and pass through native(), which path(), read(), write() and exists() share, so they agree
 * on where a name lies. long_path() builds nested folders to reach an exact length, and
 * pattern_bytes() makes repeatable file contents.
 */
#include "tests/support/scratch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>

#include "core/utf.h"
#include "tests/support/tree.h"

namespace fs = std::filesystem;

namespace {

std::string utf8_of(const fs::path& path) {
    auto text = path.u8string();
    // Copying by iterators works whether u8string() returns std::string, as in C++17, or
    // std::u8string, as in C++20.
    return std::string(text.begin(), text.end());
}

fs::path path_of(const std::string& utf8) {
    return fs::u8path(utf8);
}

}  // namespace

scratch_directory::scratch_directory() {
    static std::atomic<unsigned> counter{0};
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    std::random_device random;
    // The counter separates objects within one process; the clock and the random number separate
    // processes running at once.
    root = fs::temp_directory_path() / ("zarvona-test-" + std::to_string(stamp) + "-" +
                                        std::to_string(random()) + "-" + std::to_string(counter++));
    fs::create_directories(root);
}

scratch_directory::~scratch_directory() {
    remove_tree(path());
}

std::string scratch_directory::path(const std::string& name) const {
    return utf8_of(native(name));
}

fs::path scratch_directory::native(const std::string& name) const {
    // An empty name is handled apart because root / "" would end in a separator.
    return name.empty() ? root : root / path_of(name);
}

std::string scratch_directory::long_path(uint32_t units) const {
    static const char* const kana[] = {"\xE3\x82\xB2", "\xE3\x83\xBC", "\xE3\x83\xA0",
                                       "\xE6\x97\xA5", "\xE6\x9C\xAC", "\xE8\xAA\x9E"};  // ゲ ー ム 日 本 語
    const std::string separator(1, static_cast<char>(fs::path::preferred_separator));
    std::string file = "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0.gba";  // ゲーム.gba, 7 units
    std::string whole = path();
    // Units left for the folders, each with the separator before it; each folder name
    // stays within 60 characters, 180 bytes.
    int64_t budget = int64_t{units} - core::utf16_copy(whole.c_str()).length() - 1 - 7;
    if (budget < 0) return "";
    // One unit cannot hold a folder, which needs a separator and at least one character, so the
    // file name takes it and grows to 8 units.
    if (budget == 1) {
        file = "x" + file;
        budget = 0;
    }
    for (uint32_t folder = 0; budget > 0; folder++) {
        // A chunk is a separator and up to 60 characters, each one UTF-16 unit. With units 260 and
        // a root of 40, the budget is 212 and the chunks are 61, 61, 61 and 29.
        int64_t chunk = std::min<int64_t>(budget, 61);
        // Never leaves a single unit over: a budget of 62 is split into 60 and 2, not 61 and 1.
        if (budget - chunk == 1) chunk--;
        whole += separator;
        for (int64_t i = 0; i < chunk - 1; i++) whole += kana[(folder + i) % 6];
        fs::create_directory(path_of(whole));
        budget -= chunk;
    }
    return whole + separator + file;
}

std::vector<std::string> scratch_directory::names() const {
    return folder_names(path());
}

void scratch_directory::write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(native(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> scratch_directory::read(const std::string& name) const {
    // In one piece: the tests read images of 32 MiB, many times over.
    std::ifstream in(native(name), std::ios::binary | std::ios::ate);
    // Opening at the end makes tellg() the size. A file that does not open counts as 0 bytes, so
    // it reads like an empty one; exists() tells them apart.
    std::streamoff size = in ? std::streamoff(in.tellg()) : 0;
    std::vector<uint8_t> bytes(size > 0 ? size_t(size) : 0);
    in.seekg(0);
    if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), size)) return {};
    return bytes;
}

bool scratch_directory::exists(const std::string& name) const {
    return fs::exists(native(name));
}

std::vector<uint8_t> pattern_bytes(size_t length, uint32_t seed) {
    std::vector<uint8_t> bytes(length);
    uint32_t state = seed * 2654435761u + 1;
    for (auto& b : bytes) {
        // Unsigned arithmetic wraps, so a seed gives the same bytes everywhere. Bits 16 to 23 are
        // used because the lowest bits of such a generator repeat quickly. Seed 0 starts from
        // state 1 and gives 198 as its first byte.
        state = state * 1103515245u + 12345u;
        b = static_cast<uint8_t>(state >> 16);
    }
    return bytes;
}
