#pragma once

#include <chrono>
#include <cstdint>

#include "job/job_progress.h"
#include "toolkit/button.h"
#include "toolkit/canvas.h"
#include "toolkit/checkbox.h"
#include "toolkit/editbox.h"
#include "toolkit/label.h"
#include "toolkit/progressbar.h"
#include "toolkit/window.h"

class MessageWindow;
class Patcher;

// The window where the user picks the ROM, chooses whether to keep a backup and starts
// patching. The Apply button is enabled only while the ROM path shown is one that may
// be patched, and is then the default button, which Enter presses.
class MainWindow : public vexa::Window {
public:
    // Neither is owned; both must outlive the window. The job's outcome goes to messages.
    MainWindow(Patcher& patcher, MessageWindow& messages);

    // Makes the window and its controls, hidden, centred on the screen, with the
    // patcher's ROM path in the field. After the toolkit's init and resolvePaths.
    void create();
    // Reads the ROM path back from the field into the patcher and checks it. When it
    // may be patched, enables Apply and gives it the focus; otherwise empties the field
    // and the path, disables Apply and gives Browse the focus. Returns whether it may.
    bool checkRomPath();

    // The close box: hides the window and asks the main loop to end, without a message.
    uintptr_t handleClose(vexa::Event event);
    // Browse: lets the user pick the ROM file (or its archive) in the system's file
    // dialog; a ROM that may be patched leaves the focus on its path.
    uintptr_t handleBrowse(vexa::Event event);
    // Files dropped anywhere on the window: the first one whose name is a ROM's or an
    // archive's (isRomFileName) is taken as Browse takes a chosen file; a drop without
    // one changes nothing.
    uintptr_t handleDrop(vexa::Event event);
    // Apply: checks the ROM path again, runs the patch job with this window busy, its
    // buttons disabled, and shows the job's outcome in the message window, which takes
    // this window's place.
    uintptr_t handleApply(vexa::Event event);
    // Cancel, Escape or the close box while a job runs: the job stops before it writes
    // (or finishes the writing it began), and this window comes back with its ROM.
    uintptr_t handleCancel(vexa::Event event);
    // From the main loop, every round: while a job runs, shows how far it is once it has
    // run a while; once it has ended, shows its outcome, or this window again after a cancel.
    void tick();

    // "Choose another ROM..." in the message window: this window again, its ROM field
    // empty and Browse focused, for the next job.
    uintptr_t handleAnother(vexa::Event event);

    vexa::Canvas bannerCanvas;
    vexa::Label romLabel;
    vexa::Editbox romField;
    vexa::Button browseButton;
    vexa::Checkbox backupBox;
    vexa::Button applyButton;
    // In the bottom row while a long job runs, in place of the backup box and Apply.
    vexa::Progressbar progressBar;
    vexa::Button cancelButton;

private:
    // Shows path in the ROM field and checks it; a path that may be patched keeps the focus.
    void chooseRom(const char* path);
    // checkRomPath, giving ready the focus when the path may be patched.
    bool settleRom(vexa::FormControl& ready);

    // The job's progress in the bottom row, or the backup box and Apply again.
    void showProgress(bool shown);
    void endJob();

    Patcher& patcher;
    MessageWindow& messages;
    std::chrono::steady_clock::time_point jobStarted;
    bool progressShown = false;
    JobStage stageShown = JobStage::starting;
};
