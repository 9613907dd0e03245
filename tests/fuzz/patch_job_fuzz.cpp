// Runs the patch job on arbitrary bytes, two ways chosen by the first byte:
//
//   0: the rest splits into an original and a modified image, the patch between them is
//      made, and a ROM shaped from the original (as it is, trimmed, padded, mirrored, cut
//      or changed) is streamed into the job in chunks of random sizes. The outcome must
//      not depend on the chunks, and the original itself, padded or mirrored, must give
//      the modified image.
//   1: the rest is an archive (of the kind its signature names, a .zip by default), read
//      through a source that fails at a chosen read, with the patch of two small images.
//      The job must end with a reason, and with an output only for a success, the image
//      its outcome names, whichever read fails.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <memory>

#include "archive/zip_archive.h"
#include "job/patch_job.h"
#include "patch/ups_writer.h"

namespace {

using bytes = std::vector<uint8_t>;

// Small images keep a run short.
constexpr size_t largest_image = 1 << 16;

bool take_patch(PatchJob& job, const bytes& original, const bytes& modified) {
    uint32_t length = 0;
    uint8_t* patch = patch::ups_create(original.data(), static_cast<uint32_t>(original.size()),
                                       modified.data(), static_cast<uint32_t>(modified.size()), &length);
    if (!patch) abort();
    return job.takePatch(patch, length);
}

struct result {
    JobOutcome outcome;
    bytes output;
};

// The ROM given in chunks whose sizes come from seed; seed 0 gives each room whole.
result stream_rom(const bytes& original, const bytes& modified, const bytes& rom, uint32_t seed) {
    PatchJob job;
    if (!take_patch(job, original, modified)) abort();  // a patch the writer made is whole
    result r{JobOutcome::translated, {}};
    if (job.beginRom(rom.size())) {
        size_t at = 0;
        uint32_t room = 0;
        for (uint8_t* place; (place = job.romRoom(&room)) != nullptr;) {
            if (room == 0 || at >= rom.size()) abort();  // no room past the ROM's length
            uint32_t n = room;
            if (seed) {
                seed = seed * 1103515245u + 12345u;
                n = 1 + (seed >> 8) % room;
            }
            if (n > rom.size() - at) n = static_cast<uint32_t>(rom.size() - at);
            memcpy(place, rom.data() + at, n);
            job.romFilled(n);
            at += n;
        }
        if (job.apply()) r.output.assign(job.output(), job.output() + job.outputLength());
    }
    r.outcome = job.outcome();
    if ((job.output() != nullptr) != jobHasOutput(r.outcome)) abort();
    return r;
}

void rom_in_chunks(const uint8_t* data, size_t size) {
    if (size < 4) return;
    uint8_t shape = data[0];
    uint32_t seed = data[1] | data[2] << 8 | 1;
    data += 3;
    size -= 3;
    size_t cut = size / 2;
    if (cut > largest_image || size - cut > largest_image) return;
    bytes original(data, data + cut), modified(data + cut, data + size);
    bytes rom = original;
    switch (shape % 6) {
    case 0: break;
    case 1: rom.resize(rom.size() - rom.size() / 3); break;  // trimmed, or cut in its data
    case 2: rom.resize(rom.size() + 1 + shape, shape & 0x80 ? 0x00 : 0xFF); break;
    case 3:
        rom.insert(rom.end(), original.begin(), original.begin() + static_cast<long>(original.size() / 2));
        break;
    case 4:
        if (!rom.empty()) rom[shape % rom.size()] ^= 0x10;
        break;
    case 5: rom = modified; break;
    }
    result whole = stream_rom(original, modified, rom, 0);
    result chunked = stream_rom(original, modified, rom, seed);
    if (whole.outcome != chunked.outcome || whole.output != chunked.output) abort();
    // The original as it is, padded or followed by part of itself again is the original.
    bool recognisable = shape % 6 == 0 || shape % 6 == 2 || shape % 6 == 3;
    if (recognisable && !original.empty() && original != modified && rom != modified) {
        if (whole.outcome != JobOutcome::translated || whole.output != modified) abort();
    }
}

// An archive in memory whose reads fail from the chosen one on.
class failing_source : public core::archive_source {
public:
    failing_source(const uint8_t* data, size_t size, uint32_t fail_at)
        : inner(data, size), fail_at(fail_at) {}
    uint64_t size() const override { return inner.size(); }
    bool read(uint64_t offset, uint8_t* destination, uint32_t length) override {
        if (reads++ >= fail_at) return false;
        return inner.read(offset, destination, length);
    }

private:
    core::archive_memory inner;
    uint32_t fail_at;
    uint32_t reads = 0;
};

result archive_job(const uint8_t* data, size_t size, uint32_t fail_at, const bytes& original,
                   const bytes& modified) {
    PatchJob job;
    if (!take_patch(job, original, modified)) abort();
    failing_source source(data, size, fail_at);
    const core::archive_kind* kind =
        core::archive_kind_of(data, size < 64 ? static_cast<uint32_t>(size) : 64);
    std::unique_ptr<core::archive> archive(kind ? kind->make() : new core::zip_archive);
    core::archive& zip = *archive;
    core::archive_result opened = zip.open(source, "rom.zip");
    uint32_t index = 0;
    result r{JobOutcome::translated, {}};
    if (opened != core::archive_result::ok) {
        job.refuse(archiveOutcome(opened));
    } else if (job.chooseArchiveRom(zip, &index)) {
        if (index >= zip.count()) abort();
        if (job.takeArchiveRom(zip, index) && job.apply()) {
            r.output.assign(job.output(), job.output() + job.outputLength());
        }
    }
    r.outcome = job.outcome();
    if ((job.output() != nullptr) != jobHasOutput(r.outcome)) abort();
    return r;
}

void archive_through_failing_source(const uint8_t* data, size_t size) {
    if (size < 2) return;
    uint32_t fail_at = data[0];
    data++;
    size--;
    // The patch of two images: the first 64 bytes of the archive and their changed copy,
    // so that an entry holding them is the ROM.
    size_t image = size < 64 ? size : 64;
    bytes original(data, data + image), modified = original;
    for (uint8_t& b : modified) b ^= 0x5A;
    modified.push_back(0x5A);
    // Whichever read fails, an output is one of the two images, the one the outcome names.
    for (uint32_t fails : {fail_at, UINT32_MAX}) {
        result r = archive_job(data, size, fails, original, modified);
        if (r.outcome == JobOutcome::translated && r.output != modified) abort();
        if (r.outcome == JobOutcome::original && r.output != original) abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    if (data[0] & 1) {
        archive_through_failing_source(data + 1, size - 1);
    } else {
        rom_in_chunks(data + 1, size - 1);
    }
    return 0;
}
