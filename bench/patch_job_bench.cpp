// The patch job on real files against the least any patcher must do with them.
//
// Job: patchFiles, the job on files that the patcher runs, on a 32 MiB ROM and a patch of about 0.7 MB with
// about 20,000 hunks, backup off: read both files, apply with its three checksums, write the patched image to
// a new file, make sure it reached the disk (fsync) and reads back equal, rename it over the ROM and sync the
// directory. The runs alternate between patching and unpatching, which is the same work.
//
// Baseline: read both files, copy the ROM, zlib's crc32 over the copy twice, write it
// back over the ROM and fsync it: the same reads, checksums and durable write, without
// the patch's own work and without the job's read-back check and rename.
//
// The same job on the ROM inside a .zip archive (stored, as an archiver keeps bytes
// that do not compress), which writes the ROM as a new file beside it, against reading
// the archive, the archive's own CRC-32 over the entry, copying it, CRC-32 over the
// copy and writing that to a new file with fsync.
//
// Writing 32 MiB through to the disk takes most of both, so the same pair is also
// measured in memory: ups::apply on the two images against copying the ROM and zlib's
// crc32 over the copy twice; and the engine's CRC-32 against zlib's on the ROM.

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/measure.h"
#include "core/string.h"
#include "job/file_job.h"
#include "job/messages.h"
#include "patch/crc32.h"
#include "patch/ups.h"
#include "patch/ups_writer.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t romSize = 32u << 20;
constexpr uint32_t hunkCount = 20000;
constexpr int rounds = 11;

std::vector<uint8_t> readAll(const std::string& path) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return {};
    fseek(f, 0, SEEK_END);
    long length = ftell(f);
    fseek(f, 0, SEEK_SET);
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    size_t got = fread(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    if (got != bytes.size()) bytes.clear();
    return bytes;
}

// Makes the ROM and the patch: runs of 24 to 40 changed bytes spread evenly.
void makeFiles(const std::string& romPath, const std::string& patchPath, uint32_t* patchLength) {
    std::vector<uint8_t> rom(romSize), patched;
    uint32_t state = 12345;
    auto next = [&state] { return state = state * 1103515245u + 12345u, state >> 8; };
    for (auto& b : rom) b = static_cast<uint8_t>(next());
    patched = rom;
    uint32_t spacing = romSize / hunkCount;
    for (uint32_t h = 0; h < hunkCount; h++) {
        uint32_t start = h * spacing + next() % (spacing / 2);
        uint32_t run = 24 + next() % 17;
        for (uint32_t i = start; i < start + run && i < romSize; i++) patched[i] ^= 1 + next() % 255;
    }
    uint8_t* patch = patch::ups_create(rom.data(), romSize, patched.data(), romSize, patchLength);
    if (!patch || !write_durably(romPath, rom.data(), rom.size()) ||
        !write_durably(patchPath, patch, *patchLength)) {
        fprintf(stderr, "could not make the benchmark's files\n");
        exit(1);
    }
    delete[] patch;
}

void putLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; i++) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A .zip archive holding the ROM, stored, under the name name.
void makeArchive(const std::string& romPath, const std::string& zipPath, const std::string& name) {
    std::vector<uint8_t> rom = readAll(romPath), zip;
    uint32_t crc = static_cast<uint32_t>(crc32(0, rom.data(), static_cast<uInt>(rom.size())));
    uint32_t size = static_cast<uint32_t>(rom.size()), nameLength = static_cast<uint32_t>(name.size());
    auto header = [&](uint32_t signature, bool central) {
        putLe(zip, signature, 4);
        if (central) putLe(zip, 20, 2);  // made by
        putLe(zip, 20, 2);               // needed to extract
        putLe(zip, 0, 2);                // flags
        putLe(zip, 0, 2);                // stored
        putLe(zip, 0, 4);                // time and date
        putLe(zip, crc, 4);
        putLe(zip, size, 4);
        putLe(zip, size, 4);
        putLe(zip, nameLength, 2);
        putLe(zip, 0, 2);  // extra
        if (central) {
            putLe(zip, 0, 2);  // comment
            putLe(zip, 0, 2);  // disk
            putLe(zip, 0, 2);  // internal attributes
            putLe(zip, 0, 4);  // external attributes
            putLe(zip, 0, 4);  // the local header's offset
        }
        zip.insert(zip.end(), name.begin(), name.end());
    };
    header(0x04034b50, false);
    zip.insert(zip.end(), rom.begin(), rom.end());
    uint32_t central = static_cast<uint32_t>(zip.size());
    header(0x02014b50, true);
    uint32_t centralLength = static_cast<uint32_t>(zip.size()) - central;
    putLe(zip, 0x06054b50, 4);
    putLe(zip, 0, 4);  // disks
    putLe(zip, 1, 2);
    putLe(zip, 1, 2);
    putLe(zip, centralLength, 4);
    putLe(zip, central, 4);
    putLe(zip, 0, 2);
    if (!write_durably(zipPath, zip.data(), zip.size())) {
        fprintf(stderr, "could not make the benchmark's archive\n");
        exit(1);
    }
}

void zipBaseline(const std::string& zipPath, const std::string& patchPath, const std::string& outPath) {
    std::vector<uint8_t> patch = readAll(patchPath);
    std::vector<uint8_t> zip = readAll(zipPath);
    // The entry's data: after the local header of 30 bytes and the name.
    size_t nameLength = zip.size() > 30 ? zip[26] | zip[27] << 8 : 0;
    if (patch.empty() || zip.size() < 30 + nameLength + romSize) exit(1);
    const uint8_t* entry = zip.data() + 30 + nameLength;
    uLong first = crc32(0, entry, romSize);
    std::vector<uint8_t> copy(entry, entry + romSize);
    uLong second = crc32(0, copy.data(), romSize);
    if (first != second || !write_durably(outPath, copy.data(), copy.size())) {
        fprintf(stderr, "archive baseline failed\n");
        exit(1);
    }
    fs::remove(outPath);
}

void baseline(const std::string& romPath, const std::string& patchPath) {
    std::vector<uint8_t> patch = readAll(patchPath);
    std::vector<uint8_t> rom = readAll(romPath);
    std::vector<uint8_t> copy(rom);
    uLong first = crc32(0, copy.data(), static_cast<uInt>(copy.size()));
    uLong second = crc32(0, copy.data(), static_cast<uInt>(copy.size()));
    if (patch.empty() || rom.empty() || first != second ||
        !write_durably(romPath, copy.data(), copy.size())) {
        fprintf(stderr, "baseline failed\n");
        exit(1);
    }
}

void job(const std::string& romPath, const std::string& patchPath) {
    JobReport report;
    if (!patchFiles(patchPath.c_str(), romPath.c_str(), "", report)) {
        fprintf(stderr, "job failed: %s\n", wordReport(report, Voice::console).data());
        exit(1);
    }
}

void baselineInMemory(const std::vector<uint8_t>& rom) {
    std::vector<uint8_t> copy(rom);
    uLong first = crc32(0, copy.data(), static_cast<uInt>(copy.size()));
    uLong second = crc32(0, copy.data(), static_cast<uInt>(copy.size()));
    if (first != second) exit(1);
}

void applyInMemory(const std::vector<uint8_t>& patch, const std::vector<uint8_t>& rom) {
    patch::ups engine;
    uint8_t* output = nullptr;
    uint32_t length = 0;
    if (engine.apply(patch.data(), static_cast<uint32_t>(patch.size()), rom.data(),
                     static_cast<uint32_t>(rom.size()), &output, &length) != patch::ups_result::success) {
        fprintf(stderr, "apply failed\n");
        exit(1);
    }
    delete[] output;
}

}  // namespace

int main(int argc, char** argv) {
    // The files go beside the build tree by default: a real disk, not a tmpfs.
    fs::path directory = argc > 1 ? fs::path(argv[1]) : fs::current_path() / "patch-job-bench-data";
    fs::create_directories(directory);
    std::string romPath = (directory / "rom.gba").string();
    std::string patchPath = (directory / "zarvona.ups").string();
    uint32_t patchLength = 0;
    makeFiles(romPath, patchPath, &patchLength);
    printf("ROM %u bytes, patch %u bytes with %u hunks, in %s\n", romSize, patchLength, hunkCount,
           directory.string().c_str());

    std::vector<double> baselineTimes, jobTimes;
    for (int round = 0; round < rounds; round++) {
        auto start = std::chrono::steady_clock::now();
        baseline(romPath, patchPath);
        baselineTimes.push_back(seconds_since(start));
        start = std::chrono::steady_clock::now();
        job(romPath, patchPath);
        jobTimes.push_back(seconds_since(start));
    }
    // The archive holds the ROM as the first run left it, which is the same work.
    std::string zipPath = (directory / "rom.zip").string(), entryPath = (directory / "entry.gba").string();
    makeArchive(romPath, zipPath, "entry.gba");
    std::vector<double> zipBaselineTimes, zipJobTimes;
    for (int round = 0; round < rounds; round++) {
        auto start = std::chrono::steady_clock::now();
        zipBaseline(zipPath, patchPath, entryPath);
        zipBaselineTimes.push_back(seconds_since(start));
        start = std::chrono::steady_clock::now();
        job(zipPath, patchPath);
        zipJobTimes.push_back(seconds_since(start));
        fs::remove(entryPath);
    }

    std::vector<uint8_t> patch = readAll(patchPath), rom = readAll(romPath);
    std::vector<double> memoryBaselineTimes, applyTimes;
    for (int round = 0; round < rounds; round++) {
        auto start = std::chrono::steady_clock::now();
        baselineInMemory(rom);
        memoryBaselineTimes.push_back(seconds_since(start));
        start = std::chrono::steady_clock::now();
        applyInMemory(patch, rom);
        applyTimes.push_back(seconds_since(start));
    }

    std::vector<double> zlibTimes, ourTimes, portableTimes;
    for (int round = 0; round < rounds; round++) {
        auto start = std::chrono::steady_clock::now();
        uLong theirs = crc32(0, rom.data(), static_cast<uInt>(rom.size()));
        zlibTimes.push_back(seconds_since(start));
        start = std::chrono::steady_clock::now();
        uint32_t ours = patch::crc32(rom.data(), static_cast<uint32_t>(rom.size()));
        ourTimes.push_back(seconds_since(start));
        start = std::chrono::steady_clock::now();
        uint32_t portable = patch::crc32_portable(rom.data(), static_cast<uint32_t>(rom.size()));
        portableTimes.push_back(seconds_since(start));
        if (theirs != ours || ours != portable) {
            fprintf(stderr, "CRC-32 differs from zlib's\n");
            return 1;
        }
    }

    double base = median(baselineTimes), work = median(jobTimes);
    double memoryBase = median(memoryBaselineTimes), apply = median(applyTimes);
    printf("On files, %d runs each:\n", rounds);
    printf("  baseline (read both, copy, zlib crc32 twice, write + fsync)  median %7.1f ms\n", base * 1e3);
    printf("  patch job (patchFiles, backup off)                           median %7.1f ms\n", work * 1e3);
    printf("  ratio job / baseline: %.2f (target: at most 1.08)\n", work / base);
    double zipBase = median(zipBaselineTimes), zipWork = median(zipJobTimes);
    printf("The ROM inside a .zip archive, written beside it, %d runs each:\n", rounds);
    printf("  baseline (read both, CRC-32 of the entry, copy, crc32, write + fsync) median %7.1f ms\n",
           zipBase * 1e3);
    printf("  patch job (patchFiles on the archive)                        median %7.1f ms\n", zipWork * 1e3);
    printf("  ratio job / baseline: %.2f (target: at most 1.15)\n", zipWork / zipBase);
    printf("In memory, %d runs each:\n", rounds);
    printf("  baseline (copy, zlib crc32 twice)                            median %7.1f ms\n",
           memoryBase * 1e3);
    printf("  ups::apply                                                   median %7.1f ms\n", apply * 1e3);
    printf("  ratio apply / baseline: %.2f\n", apply / memoryBase);
    printf("CRC-32 of the 32 MiB ROM, %d runs each:\n", rounds);
    printf("  zlib crc32                                                   median %7.1f ms\n",
           median(zlibTimes) * 1e3);
    printf("  patch::crc32                                                 median %7.1f ms\n",
           median(ourTimes) * 1e3);
    printf("  patch::crc32_portable                                        median %7.1f ms\n",
           median(portableTimes) * 1e3);
    fs::remove_all(directory);
    return 0;
}
