// The entry points that the page's script calls: one patch job for the page's life.
// Pointers are offsets into the module's memory; texts are zero-terminated UTF-8.

#include <emscripten/emscripten.h>

#include <cstdint>
#include <new>

#include "core/memory.h"
#include "core/string.h"
#include "job/archive_rom.h"
#include "job/rom_size.h"
#include "patch/crc32.h"
#include "web/page_job.h"

namespace {

// Tells the page's script how far the job is, on the thread the job runs on (the worker's,
// where there is one): at each new step and each whole percent, not at every count, so
// that a long job sends the page a hundred or so messages.
EM_JS(void, page_progress_moved, (uint32_t stage, uint32_t share), {
    if (Module.onProgress) Module.onProgress(stage, share);
});

class PageProgress final : public JobProgress {
protected:
    void moved() override {
        uint32_t percent = share() / (shareWhole / 100);
        JobStage now = stage();
        if (percent == shownPercent && now == shownStage) return;
        shownPercent = percent;
        shownStage = now;
        page_progress_moved(static_cast<uint32_t>(now), share());
    }

private:
    uint32_t shownPercent = UINT32_MAX;
    JobStage shownStage = JobStage::starting;
};

PageJob job;
PageProgress* progress = nullptr;  // the last job's, from new
uint32_t roomLength = 0;           // of the last page_room

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE uint8_t* page_patch_block(uint32_t length) {
    return job.patchBlock(length);
}

// 1 when the patch is whole, else 0 with the message set.
EMSCRIPTEN_KEEPALIVE uint32_t page_describe_patch() {
    return job.describePatch() ? 1 : 0;
}

// The files the page's input takes, for its accept attribute: ".gba,.zip,application/zip".
EMSCRIPTEN_KEEPALIVE const char* page_accept() {
    static core::string accept;
    accept = romFileAccept();
    return accept.data();
}

// The original's size in bytes as players read it ("33,554,432"); valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* page_original_size() {
    static core::string grouped;
    grouped = groupedNumber(job.summary().a.size);
    return grouped.data();
}

// A block for the file of the known copies that the page carries; 0 without memory.
EMSCRIPTEN_KEEPALIVE uint8_t* page_copies_block(uint32_t length) {
    return job.copiesBlock(length);
}

// Hands that file to the job: what reading it found (CopiesRead).
EMSCRIPTEN_KEEPALIVE uint32_t page_take_copies() {
    return static_cast<uint32_t>(job.takeCopies());
}

// What the expected ROM's header says, in the page's words; empty without one.
EMSCRIPTEN_KEEPALIVE const char* page_expected_words() {
    return job.expectedWords();
}

EMSCRIPTEN_KEEPALIVE uint32_t page_original_crc32() {
    return job.summary().a.crc32;
}

// length is the file's size as the browser gives it, a whole number of bytes.
// 1 when the job wants the file's bytes (page_room), 0 when it has decided already.
EMSCRIPTEN_KEEPALIVE uint32_t page_begin(const char* name, double length) {
    uint64_t bytes = length >= 0 && length < 9007199254740992.0 ? static_cast<uint64_t>(length) : UINT64_MAX;
    // The share only rises: each job has one of its own. Without the memory for it the job
    // runs all the same, its progress unseen.
    delete progress;
    progress = new (std::nothrow) PageProgress;
    return job.begin(name, bytes, progress) ? 1 : 0;
}

// Where the file's next bytes go (0 when no more are wanted); page_room_length says how
// many may go there.
EMSCRIPTEN_KEEPALIVE uint8_t* page_room() {
    roomLength = 0;
    return job.room(&roomLength);
}

EMSCRIPTEN_KEEPALIVE uint32_t page_room_length() {
    return roomLength;
}

EMSCRIPTEN_KEEPALIVE void page_filled(uint32_t length) {
    job.filled(length);
}

EMSCRIPTEN_KEEPALIVE uint32_t page_run() {
    return static_cast<uint32_t>(job.run());
}

EMSCRIPTEN_KEEPALIVE uint32_t page_unreadable() {
    return static_cast<uint32_t>(job.unreadable());
}

EMSCRIPTEN_KEEPALIVE uint32_t page_outcome() {
    return static_cast<uint32_t>(job.outcome());
}

EMSCRIPTEN_KEEPALIVE const char* page_message() {
    return job.message();
}

EMSCRIPTEN_KEEPALIVE const char* page_download_name() {
    return job.downloadName();
}

EMSCRIPTEN_KEEPALIVE const uint8_t* page_output() {
    return job.output();
}

EMSCRIPTEN_KEEPALIVE uint32_t page_output_length() {
    return job.outputLength();
}

EMSCRIPTEN_KEEPALIVE void page_release_output() {
    job.releaseOutput();
}

// Browsers first run the module's code as their baseline compiler made it, and give a
// function optimised code only after it has run a while and on its next call: the one
// call that checksums a whole ROM would run unoptimised from start to end. Running the
// job's loops on a small block beforehand gets them optimised in time for the player's
// file. Returns the checksum so that nothing of it can be left out.
EMSCRIPTEN_KEEPALIVE uint32_t page_warm_up() {
    const uint32_t length = 256 * 1024;
    uint32_t sum = 0;
    for (int round = 0; round < 16; round++) {
        uint8_t* block = core::allocate_zeroed(length);
        if (!block) return sum;
        block[round] = static_cast<uint8_t>(round);
        sum ^= patch::crc32(block, length);
        delete[] block;
    }
    return sum;
}

}  // extern "C"
