// The patch job on a ROM inside a .7z archive against the least any patcher must do
// with it.
//
//   sevenzip_job_bench ORIGINAL TRANSLATED ARCHIVE
//
// ARCHIVE holds ORIGINAL (the 32 MiB demo ROM), packed with 7-Zip's defaults (scripts/bench
// makes it with 7zz). Job: patchFiles on the archive, as the patcher runs it: read the
// headers, choose the entry by its recorded size and CRC-32, decode its solid block into
// the job's block, apply with the three checksums, write the patched image to a new file
// beside the archive, fsync it and read it back. Baseline: the same decoder unpacking that
// entry alone into memory with its CRC-32 check, the copy into the output's block, the
// output's CRC-32 and a durable write of it: what the format and the engine must do.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/sevenzip_archive.h"
#include "bench/measure.h"
#include "core/file.h"
#include "job/file_job.h"
#include "job/messages.h"
#include "patch/crc32.h"
#include "patch/ups_writer.h"

namespace fs = std::filesystem;

namespace {

constexpr int rounds = 9;

std::vector<uint8_t> readAll(const std::string& path) {
    uint32_t length = 0;
    uint8_t* block = core::read_whole_file(path.c_str(), &length);
    std::vector<uint8_t> bytes(block, block + (block ? length : 0));
    delete[] block;
    return bytes;
}

// Keeps an entry's bytes in one block of its size.
class Block : public core::archive_sink {
public:
    explicit Block(size_t size) : bytes(size) {}
    uint8_t* room(uint32_t* length) override {
        if (at == bytes.size()) return nullptr;
        *length = static_cast<uint32_t>(bytes.size() - at);
        return bytes.data() + at;
    }
    void filled(uint32_t length) override { at += length; }
    std::vector<uint8_t> bytes;
    size_t at = 0;
};

void baseline(const std::string& archivePath, const std::string& outputPath) {
    core::file_reader file;
    if (!file.open(archivePath.c_str())) exit(1);
    core::archive_file source(file);
    core::sevenzip_reader archive;
    if (archive.open(source, archivePath.c_str()) != core::archive_result::ok || archive.count() != 1) {
        fprintf(stderr, "the archive does not open as one entry\n");
        exit(1);
    }
    // The least any patcher does: the entry decoded into memory with its CRC-32 checked
    // (the reader does it as it goes), copied into the output's block, the output's
    // CRC-32 computed, and the output written durably.
    Block block(archive.entry(0).recorded.size);
    bool good = archive.extract(0, block) == core::archive_result::ok;
    std::vector<uint8_t> output(block.bytes);
    volatile uint32_t checksum = patch::crc32(output.data(), static_cast<uint32_t>(output.size()));
    (void)checksum;
    if (!good || !write_durably(outputPath, output.data(), output.size())) {
        fprintf(stderr, "baseline failed\n");
        exit(1);
    }
}

void job(const std::string& patchPath, const std::string& archivePath) {
    JobReport report;
    if (!patchFiles(patchPath.c_str(), archivePath.c_str(), "", report)) {
        fprintf(stderr, "job failed: %s\n", wordReport(report, Voice::console).data());
        exit(1);
    }
    fs::remove(report.placedAt.data());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: sevenzip_job_bench ORIGINAL TRANSLATED ARCHIVE\n");
        return 2;
    }
    const std::string archivePath = argv[3];
    const fs::path folder = fs::path(archivePath).parent_path();
    std::vector<uint8_t> original = readAll(argv[1]), translated = readAll(argv[2]);
    uint32_t patchLength = 0;
    uint8_t* patch =
        patch::ups_create(original.data(), static_cast<uint32_t>(original.size()), translated.data(),
                          static_cast<uint32_t>(translated.size()), &patchLength);
    const std::string patchPath = (folder / "zarvona.ups").string();
    const std::string baselinePath = (folder / "baseline.gba").string();
    if (original.empty() || !patch || !write_durably(patchPath, patch, patchLength)) {
        fprintf(stderr, "could not make the patch\n");
        return 1;
    }
    delete[] patch;
    printf("ROM %zu bytes in a .7z of %ju bytes, patch %u bytes\n", original.size(),
           static_cast<uintmax_t>(fs::file_size(archivePath)), patchLength);

    std::vector<double> baselineTimes, jobTimes;
    for (int round = 0; round < rounds; round++) {
        auto start = std::chrono::steady_clock::now();
        baseline(archivePath, baselinePath);
        baselineTimes.push_back(seconds_since(start));
        fs::remove(baselinePath);
        start = std::chrono::steady_clock::now();
        job(patchPath, archivePath);
        jobTimes.push_back(seconds_since(start));
    }
    double base = median(baselineTimes), work = median(jobTimes);
    printf("A ROM in a .7z archive, %d runs each:\n", rounds);
    printf("  baseline (decode + CRC-32, copy, output CRC-32, write + fsync) median %7.1f ms\n", base * 1e3);
    printf("  patch job (patchFiles on the archive)                        median %7.1f ms\n", work * 1e3);
    printf("  ratio job / baseline: %.2f (target: at most 1.10)\n", work / base);
    fs::remove(patchPath);
    return 0;
}
