// The patcher's entry: the application record and both windows live for the whole run;
// main starts the toolkit, shows the first window and polls the message queue until a
// window's close handler sets the quit flag.
#include <windows.h>

#include "app/main_window.h"
#include "app/message_window.h"
#include "app/patcher.h"
#include "core/arguments.h"
#include "core/file.h"
#include "job/messages.h"
#include "toolkit/toolkit.h"

namespace {

// Constructed in this order, before main; the windows refer to the record.
Patcher patcher;
MessageWindow messageWindow(patcher);
MainWindow mainWindow(patcher, messageWindow);

}  // namespace

int main(int argc, char** argv) {
    vexa::Toolkit& toolkit = vexa::toolkit();
    toolkit.init();
    core::arguments arguments(argc, argv);
    patcher.resolvePaths(arguments.count(), arguments.texts());
    mainWindow.create();
    messageWindow.create();

    if (!core::file_exists(patcher.patchPath.data())) {
        messageWindow.showResult(false, wordPatchMissing(Voice::window).data());
    } else {
        mainWindow.setVisible(true);
        mainWindow.checkRomPath();
    }

    // Polls rather than blocks: the quit flag is set inside run, by a close handler.
    while (!patcher.quit) {
        // Before the queue is drained: what the job's end or its progress changes is
        // painted in the same round.
        mainWindow.tick();
        while (toolkit.pending()) toolkit.run();
        Sleep(20);
    }
    toolkit.term();
    return 0;
}
