// Feeds arbitrary bytes to the reader of the known copies' file, as they come and with
// their checksum made right (so that the fuzzer reaches past it), and checks what any
// answer must be: every label zero-terminated printable UTF-8 within its room, every
// bridge inside the file's block, and a file read rewritten byte for byte by the writer.
// A job then meets the copies with a ROM of the first copy's size, which must end in
// an outcome without touching memory it does not own.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/file.h"
#include "job/chosen_file.h"
#include "job/known_copies.h"
#include "patch/crc32.h"

namespace {

uint8_t* copied(const std::vector<uint8_t>& bytes) {
    uint8_t* block = new uint8_t[bytes.size() ? bytes.size() : 1];
    if (!bytes.empty()) memcpy(block, bytes.data(), bytes.size());
    return block;
}

class Nowhere : public JobOutput {
public:
    Placement reserve(const JobReport&) override { return Placement::placed; }
    void fileRead(PatchJob&) override {}
    Placement place(PatchJob&, const JobReport&, core::string*, core::write_failure*) override {
        return Placement::placed;
    }
};

void check(const std::vector<uint8_t>& file) {
    KnownCopies copies;
    uint8_t* block = copied(file);
    CopiesRead read = copies.take(block, static_cast<uint32_t>(file.size()));
    if (read != CopiesRead::read) {
        if (copies.count() != 0) abort();
        return;
    }
    if (copies.count() > knownCopiesMost) abort();
    std::vector<KnownCopy> listed;
    for (uint32_t i = 0; i < copies.count(); i++) {
        const KnownCopy& copy = copies.copy(i);
        size_t length = strnlen(copy.label, sizeof copy.label);
        if (length == 0 || length == sizeof copy.label) abort();
        for (size_t k = 0; k < length; k++) {
            uint8_t byte = static_cast<uint8_t>(copy.label[k]);
            if (byte < 0x20 || byte == 0x7F) abort();
        }
        if (copy.bridge < block || copy.bridge + copy.bridgeLength > block + file.size()) abort();
        listed.push_back(copy);
    }
    uint32_t length = 0;
    uint8_t* written = writeKnownCopies(copies.expected(), listed.data(), copies.count(), &length);
    if (!written || length != file.size() || memcmp(written, file.data(), length) != 0) abort();
    delete[] written;

    // A patch from a ROM of zeros to one of 0xFF, of the first copy's size (kept small).
    uint32_t size = copies.count() ? copies.copy(0).size : 16;
    if (size == 0 || size > 4096) size = 16;
    PatchJob job;
    static const uint8_t header[] = {'U', 'P', 'S', '1'};
    std::vector<uint8_t> patch(header, header + 4);
    for (int image = 0; image < 2; image++) {
        uint32_t value = size;
        while (true) {
            uint8_t x = value & 0x7F;
            value >>= 7;
            if (!value) {
                patch.push_back(x | 0x80);
                break;
            }
            patch.push_back(x);
            value--;
        }
    }
    std::vector<uint8_t> zeros(size, 0), ones(size, 0xFF);
    uint32_t crcs[] = {patch::crc32(zeros.data(), size), patch::crc32(ones.data(), size)};
    for (uint32_t crc : crcs) {
        for (int i = 0; i < 4; i++) patch.push_back(static_cast<uint8_t>(crc >> (8 * i)));
    }
    uint32_t own = patch::crc32(patch.data(), static_cast<uint32_t>(patch.size()));
    for (int i = 0; i < 4; i++) patch.push_back(static_cast<uint8_t>(own >> (8 * i)));
    job.takePatch(copied(patch), static_cast<uint32_t>(patch.size()));
    job.takeKnownCopies(copied(file), static_cast<uint32_t>(file.size()));
    std::vector<uint8_t> rom(size, 0x11);
    core::archive_memory source(rom.data(), rom.size());
    ChosenFile chosen;
    chosen.source = &source;
    chosen.name = "fuzz.gba";
    chosen.held = true;
    Nowhere output;
    JobReport report;
    patchChosenFile(job, chosen, output, report);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::vector<uint8_t> file(data, data + size);
    check(file);
    // The same bytes with a right checksum after them.
    uint32_t crc = patch::crc32(data, static_cast<uint32_t>(size));
    for (int i = 0; i < 4; i++) file.push_back(static_cast<uint8_t>(crc >> (8 * i)));
    check(file);
    return 0;
}
