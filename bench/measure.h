#pragma once

// What the benchmarks measure with: times, their medians, and the durable write that
// their baselines make.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

inline double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Writes the file and makes sure it reached the disk (fsync); false when any step failed.
inline bool write_durably(const std::string& path, const uint8_t* data, size_t length) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool good = fwrite(data, 1, length, f) == length;
    good = fflush(f) == 0 && good;
    good = fsync(fileno(f)) == 0 && good;
    return fclose(f) == 0 && good;
}
