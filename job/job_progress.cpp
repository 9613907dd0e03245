#include "job/job_progress.h"

namespace {

// Where each stage begins and ends in the share: taking the ROM in is nearly all the time
// a long job takes (a slow disk, the data of a solid archive before the ROM); patching and
// writing run at the speed of memory and of the disk's writes.
struct StageSpan {
    uint32_t from, to;
};

StageSpan spanOf(JobStage stage) {
    switch (stage) {
    case JobStage::starting: return {0, 0};
    case JobStage::reading:
    case JobStage::unpacking: return {0, 9000};
    case JobStage::patching: return {9000, 9500};
    case JobStage::writing: return {9500, JobProgress::shareWhole};
    case JobStage::finished: break;
    }
    return {JobProgress::shareWhole, JobProgress::shareWhole};
}

}  // namespace

void JobProgress::begin(JobStage stage, uint64_t bytes) {
    done.store(0, std::memory_order_relaxed);
    toDo.store(bytes, std::memory_order_relaxed);
    current.store(static_cast<uint32_t>(stage), std::memory_order_relaxed);
    publish();
}

void JobProgress::expect(uint64_t bytes) {
    if (bytes > toDo.load(std::memory_order_relaxed)) toDo.store(bytes, std::memory_order_relaxed);
}

void JobProgress::advance(uint64_t bytes) {
    done.store(bytes, std::memory_order_relaxed);
    publish();
}

void JobProgress::finish() {
    current.store(static_cast<uint32_t>(JobStage::finished), std::memory_order_relaxed);
    shown.store(shareWhole, std::memory_order_relaxed);
    moved();
}

void JobProgress::publish() {
    StageSpan span = spanOf(stage());
    uint64_t total = toDo.load(std::memory_order_relaxed), part = done.load(std::memory_order_relaxed);
    if (part > total) part = total;
    uint32_t within = total == 0 ? 0 : static_cast<uint32_t>((span.to - span.from) * part / total);
    uint32_t share = span.from + within;
    // A stage that learns of more to do, or an archive entry taken again, never takes the
    // bar back.
    if (share > shown.load(std::memory_order_relaxed)) shown.store(share, std::memory_order_relaxed);
    moved();
}
