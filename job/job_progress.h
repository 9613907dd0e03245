#pragma once

#include <atomic>
#include <cstdint>

// What a running job is doing, as the player is shown it.
enum class JobStage : uint32_t {
    starting,   // nothing of the chosen file taken yet
    reading,    // the ROM file read into the job
    unpacking,  // an archive's data decoded up to and through its ROM
    patching,   // the patch applied
    writing,    // the output placed: once begun, finished whatever is asked
    finished,   // the job has ended, however it ended
};

// How far a job has come, and a request that it stop, shared between the thread that
// runs the job and one that watches it. The job's thread alone calls the step and count
// operations; any thread reads and asks to stop. Every datum is an atomic of its own, so
// a reader may see the bytes of one moment beside the stage of the next: what a bar
// shows is share(), which is one datum and never falls.
class JobProgress {
public:
    virtual ~JobProgress() = default;

    // How far the job is, in parts of shareWhole: the stage's bytes done weighed with the
    // stages before it. Never less than any earlier value; shareWhole once finished.
    uint32_t share() const { return shown.load(std::memory_order_relaxed); }
    static constexpr uint32_t shareWhole = 10000;
    JobStage stage() const { return static_cast<JobStage>(current.load(std::memory_order_relaxed)); }
    // The stage's bytes done and to do; to do is 0 while the stage does not know it.
    uint64_t bytesDone() const { return done.load(std::memory_order_relaxed); }
    uint64_t bytesToDo() const { return toDo.load(std::memory_order_relaxed); }

    // Asks the job to stop at its next safe point: before its output is placed, nothing
    // is written; once the placing has begun, it is finished first.
    void cancel() { stop.store(true, std::memory_order_relaxed); }
    bool cancelRequested() const { return stop.load(std::memory_order_relaxed); }

    // The job's thread: a new stage, of bytes to do (0 for unknown).
    void begin(JobStage stage, uint64_t bytes);
    // The job's thread: the stage's bytes to do are more than it was told (an archive's
    // data before its ROM found on the way).
    void expect(uint64_t bytes);
    // The job's thread: bytes of the stage done so far.
    void advance(uint64_t bytes);
    // The job's thread: the job has ended; the share is whole.
    void finish();

protected:
    // Called on the job's thread after every step and count: where a watcher that lives on
    // that thread (a test's, which cancels at a chosen moment) looks.
    virtual void moved() {}

private:
    void publish();

    std::atomic<uint32_t> shown{0};
    std::atomic<uint32_t> current{static_cast<uint32_t>(JobStage::starting)};
    std::atomic<uint64_t> done{0};
    std::atomic<uint64_t> toDo{0};
    std::atomic<bool> stop{false};
};
