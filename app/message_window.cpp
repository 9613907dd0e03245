#include "app/message_window.h"

#include <cstring>

#include "app/artwork.h"
#include "app/patcher.h"

MessageWindow::MessageWindow(Patcher& patcher) : patcher(patcher) {}

void MessageWindow::create() {
    Window::create(Window::Centered, 365, 140, windowTitle);
    iconCanvas.create(0, iconSize, iconSize);
    showIcon(patcher.iconSuccess);
    textField.create(vexa::Editbox::Multiline | vexa::Editbox::Readonly, 318, 100, "");
    okButton.create(0, 100, 25, "OK");

    attach(iconCanvas, 5, 5);
    attach(textField, 42, 5);
    attach(okButton, 260, 110);

    onClose = core::make_callback(&MessageWindow::handleClose, this);
    okButton.onPress = core::make_callback(&MessageWindow::handleClose, this);
}

void MessageWindow::showResult(bool success, const char* message) {
    showIcon(success ? patcher.iconSuccess : patcher.iconFailure);
    textField.setText(message);
    setVisible(true);
    okButton.focus();
}

uintptr_t MessageWindow::handleClose(vexa::Event) {
    hide();
    patcher.quit = true;
    return 0;
}

// The icon goes into the window's caption and into the canvas beside the text. A
// picture that could not be decoded (memory ran out at start-up) leaves the caption's
// icon as it was and the canvas blank.
void MessageWindow::showIcon(const uint8_t* icon) {
    const uint32_t bytes = iconSize * iconSize * 4;
    // setIcon copies the pixels bytewise; the block comes from new[] and is aligned for words.
    if (icon) setIcon(iconSize, iconSize, reinterpret_cast<const uint32_t*>(icon));
    if (uint32_t* pixels = iconCanvas.buffer()) {
        if (icon) {
            memcpy(pixels, icon, bytes);
        } else {
            memset(pixels, 0, bytes);
        }
    }
    iconCanvas.redraw();
}
