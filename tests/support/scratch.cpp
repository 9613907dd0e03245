#include "tests/support/scratch.h"

#include <atomic>
#include <chrono>
#include <random>

namespace fs = std::filesystem;

namespace {

std::string utf8_of(const fs::path& path) {
    auto text = path.u8string();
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
    root = fs::temp_directory_path() / ("zarvona-test-" + std::to_string(stamp) + "-" +
                                        std::to_string(random()) + "-" + std::to_string(counter++));
    fs::create_directories(root);
}

scratch_directory::~scratch_directory() {
    std::error_code ignored;
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (auto& entry : fs::recursive_directory_iterator(root, ignored))
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root, ignored);
}

std::string scratch_directory::path(const std::string& name) const {
    return utf8_of(native(name));
}

fs::path scratch_directory::native(const std::string& name) const {
    return name.empty() ? root : root / path_of(name);
}

void scratch_directory::write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(native(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> scratch_directory::read(const std::string& name) const {
    std::ifstream in(native(name), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool scratch_directory::exists(const std::string& name) const {
    return fs::exists(native(name));
}

const char* full_device_path() {
#if defined(_WIN32)
    return "Z:\\dev\\full";
#else
    return "/dev/full";
#endif
}

std::vector<uint8_t> pattern_bytes(size_t length, uint32_t seed) {
    std::vector<uint8_t> bytes(length);
    uint32_t state = seed * 2654435761u + 1;
    for (auto& b : bytes) {
        state = state * 1103515245u + 12345u;
        b = static_cast<uint8_t>(state >> 16);
    }
    return bytes;
}
