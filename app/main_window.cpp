#include "app/main_window.h"

#include <cstring>

#include "app/message_window.h"
#include "app/patcher.h"
#include "artwork/artwork.h"
#include "core/file.h"
#include "core/string.h"
#include "job/archive_rom.h"
#include "job/messages.h"
#include "toolkit/toolkit.h"

namespace {

core::string words(const char* key) {
    return say(key, Voice::window);
}

// A ROM may still be inside its archive.
core::string romFilter() {
    core::string filter = words("ui.romFiles");
    filter.append("\t").append(romFilePatterns()).append("\n").append(words("ui.allFiles").data());
    return filter.append("\t*.*");
}

}  // namespace

MainWindow::MainWindow(Patcher& patcher, MessageWindow& messages) : patcher(patcher), messages(messages) {}

void MainWindow::create() {
    const core::string title = words("ui.title");
    Window::create(Window::Centered, 410, 205, title.data());
    // setIcon copies the pixels bytewise; the block comes from new[] and is aligned for words.
    if (patcher.iconSuccess) {
        setIcon(iconSize, iconSize, reinterpret_cast<const uint32_t*>(patcher.iconSuccess));
    }

    bannerCanvas.create(0, bannerWidth, bannerHeight);
    bannerCanvas.setAccessibleName(title.data());
    uint32_t* pixels = bannerCanvas.buffer();
    if (pixels && patcher.banner) memcpy(pixels, patcher.banner, bannerWidth * bannerHeight * 4);

    // Its mnemonic takes the keyboard to the path after it.
    romLabel.create(0, 400, 18, words("ui.romLabel").data());
    // Read-only rather than disabled: nobody types into it, but the keyboard reaches it,
    // a screen reader reads the path with the label before it, and the path can be
    // selected and copied.
    romField.create(vexa::Editbox::Readonly, 295, 25, patcher.romPath.data());
    browseButton.create(0, 100, 25, words("ui.browse").data());
    backupBox.create(0, 195, 18, words("ui.backup").data());
    backupBox.setChecked(true);
    applyButton.create(0, 200, 40, words("ui.apply").data());
    progressBar.create(0, 195, 18);
    progressBar.setAccessibleName(wordStage(JobStage::reading, Voice::window).data());
    cancelButton.create(0, 200, 40, words("ui.cancel").data());

    // The order of attachment is the order of the Tab key.
    attach(bannerCanvas, 5, 5);
    attach(romLabel, 5, 110);
    attach(romField, 5, 128);
    attach(browseButton, 305, 128);
    attach(backupBox, 5, 158);
    attach(applyButton, 205, 158);
    attach(progressBar, 5, 158);
    attach(cancelButton, 205, 158);
    progressBar.hide();
    cancelButton.hide();
    cancelButton.disable();
    setCancelButton(cancelButton);

    checkRomPath();

    onClose = core::make_callback(&MainWindow::handleClose, this);
    browseButton.onPress = core::make_callback(&MainWindow::handleBrowse, this);
    applyButton.onPress = core::make_callback(&MainWindow::handleApply, this);
    cancelButton.onPress = core::make_callback(&MainWindow::handleCancel, this);
    onDrop = core::make_callback(&MainWindow::handleDrop, this);
    setDroppable(true);
    messages.onAnother = core::make_callback(&MainWindow::handleAnother, this);
}

bool MainWindow::checkRomPath() {
    return settleRom(applyButton);
}

bool MainWindow::settleRom(vexa::FormControl& ready) {
    // The field holds a path that Windows gave or takes: room for the longest there is.
    core::string shown;
    shown.reserve(core::longest_path_bytes);
    romField.text(shown.writable(), shown.capacity());
    patcher.romPath = shown;
    if (!patcher.romPathValid()) {
        romField.setText("");
        patcher.romPath = "";
        applyButton.disable();
        setDefaultButton(nullptr);
        browseButton.focus();
        return false;
    }
    applyButton.setEnabled(true);
    // Enter patches from the path and the backup box too.
    setDefaultButton(&applyButton);
    ready.focus();
    return true;
}

uintptr_t MainWindow::handleClose(vexa::Event event) {
    if (patcher.patchRunning()) return handleCancel(event);
    hide();
    patcher.quit = true;
    return 0;
}

uintptr_t MainWindow::handleBrowse(vexa::Event) {
    core::string chosen;
    chosen.reserve(vexa::fileDialogResultSize);
    // Owned by this window, which the dialog disables while it is open: no second dialog,
    // no Apply meanwhile.
    if (!vexa::toolkit().fileOpen(this, chosen.writable(), chosen.capacity(), "", romFilter().data()))
        return 1;
    chooseRom(chosen.data());
    return 1;
}

uintptr_t MainWindow::handleDrop(vexa::Event event) {
    // A drop of several files, a whole folder's say, brings the ROM among others.
    for (uint32_t i = 0; i < event.param; i++) {
        const char* path = dropped(i);
        if (path && isRomFileName(path)) {
            chooseRom(path);
            return 1;
        }
    }
    return 1;
}

void MainWindow::chooseRom(const char* path) {
    patcher.romPath = path;
    romField.setText(patcher.romPath.data());
    // The focus goes to the path, which a screen reader then reads with its label.
    settleRom(romField);
}

uintptr_t MainWindow::handleApply(vexa::Event) {
    if (patcher.patchRunning() || !checkRomPath()) return 1;
    // The window stays while the job runs on its own thread, answering but taking no
    // other input, until the message window takes its place: the program never seems to
    // vanish, for eyes or for a screen reader.
    browseButton.disable();
    backupBox.disable();
    applyButton.disable();
    setDefaultButton(nullptr);
    focus();
    patcher.chooseBackup(backupBox.checked());
    jobStarted = std::chrono::steady_clock::now();
    stageShown = JobStage::starting;
    if (!patcher.startPatch()) endJob();
    return 1;
}

uintptr_t MainWindow::handleCancel(vexa::Event) {
    if (patcher.patchRunning()) patcher.progress().cancel();
    cancelButton.disable();
    return 1;
}

void MainWindow::tick() {
    if (!patcher.patchRunning()) return;
    if (patcher.patchEnded()) {
        endJob();
        return;
    }
    // Most jobs end sooner: their window never flickers with a bar.
    if (!progressShown && std::chrono::steady_clock::now() - jobStarted < std::chrono::milliseconds(300))
        return;
    if (!progressShown) showProgress(true);
    const JobProgress& progress = patcher.progress();
    progressBar.setPosition(progress.share() * 100 / JobProgress::shareWhole);
    if (progress.stage() != stageShown) {
        stageShown = progress.stage();
        core::string stage = wordStage(stageShown, Voice::window);
        progressBar.setAccessibleName(stage.data());
    }
}

void MainWindow::showProgress(bool shown) {
    progressShown = shown;
    backupBox.setVisible(!shown);
    applyButton.setVisible(!shown);
    progressBar.setVisible(shown);
    cancelButton.setVisible(shown);
    cancelButton.setEnabled(shown);
    if (shown) {
        progressBar.setPosition(0);
        setDefaultButton(&cancelButton);
        cancelButton.focus();
    } else {
        setDefaultButton(nullptr);
    }
}

void MainWindow::endJob() {
    core::string message;
    bool patched = patcher.patchRunning() && patcher.finishPatch(message);
    if (progressShown) showProgress(false);
    browseButton.setEnabled(true);
    backupBox.setEnabled(true);
    if (patcher.report.outcome == JobOutcome::cancelled) {
        // Nothing was written: the same ROM, ready for another try.
        checkRomPath();
        return;
    }
    if (message.length() == 0) message = wordReport(patcher.report, Voice::window);
    messages.showResult(patched, message.data(), this, anotherRomMayMend(patcher.report));
}

uintptr_t MainWindow::handleAnother(vexa::Event) {
    // As after a start without a ROM; the backup box keeps the player's choice.
    browseButton.setEnabled(true);
    backupBox.setEnabled(true);
    romField.setText("");
    setVisible(true);
    checkRomPath();
    return 1;
}
