#include "app/message_window.h"

#include <cstring>

#include "app/patcher.h"
#include "app/text_fit.h"
#include "artwork/artwork.h"
#include "core/string.h"
#include "job/messages.h"
#include "toolkit/system_colour.h"
#include "toolkit/text_measure.h"

namespace {

// The layout, in 96-dpi units: the text field's place, its width and height for the
// usual messages, the margin right of it and the room below it for the buttons.
constexpr int32_t fieldX = 42;
constexpr uint32_t fieldWidth = 318;
constexpr uint32_t fieldHeight = 100;
constexpr uint32_t rightOfField = 5;
constexpr uint32_t belowField = 40;

// The grey of the button face that the artwork's icons were drawn on: what their
// transparent pixels carry, besides the blends of their edges.
constexpr uint32_t artworkFace = 0xF0F0F0;

uint32_t fieldTextWidth(const char* text, void* field) {
    return vexa::textWidth(*static_cast<vexa::Editbox*>(field), text);
}

// text as a label shows it: every "&" itself, none marking a mnemonic.
core::string withoutMnemonics(const char* text) {
    core::string shown(text);
    shown.replace("&", "&&");
    return shown;
}

core::string words(const char* key) {
    return say(key, Voice::window);
}

}  // namespace

MessageWindow::MessageWindow(Patcher& patcher) : patcher(patcher) {}

void MessageWindow::create() {
    Window::create(Window::Centered, fieldX + fieldWidth + rightOfField, fieldHeight + belowField,
                   words("ui.title").data());
    iconCanvas.create(0, iconSize, iconSize);
    showIcon(patcher.iconSuccess);
    // The message as a message box gives it to screen readers, a static text named with
    // it; of no size, since the field beside it shows the message to the eye.
    messageLabel.create(0, 0, 0, "");
    // The field wraps its paragraphs itself, at word boundaries.
    textField.create(
        vexa::Editbox::Multiline | vexa::Editbox::Readonly | vexa::Editbox::HorizontalScrollNever, fieldWidth,
        fieldHeight, "");
    anotherButton.create(0, 150, 25, words("ui.another").data());
    okButton.create(0, 100, 25, words("ui.ok").data());

    attach(iconCanvas, 5, 5);
    attach(messageLabel, fieldX, 5);
    attach(textField, fieldX, 5);
    attach(anotherButton, 105, fieldHeight + 10);
    attach(okButton, 260, fieldHeight + 10);
    anotherButton.setVisible(false);

    setCancelButton(okButton);
    onClose = core::make_callback(&MessageWindow::handleClose, this);
    okButton.onPress = core::make_callback(&MessageWindow::handleClose, this);
    anotherButton.onPress = core::make_callback(&MessageWindow::handleAnother, this);
}

void MessageWindow::layOut(uint32_t width, uint32_t height) {
    textField.setSize(width, height);
    // The buttons keep to the right edge, under the field.
    const int32_t clientWidth = fieldX + static_cast<int32_t>(width + rightOfField);
    move(anotherButton, clientWidth - 260, static_cast<int32_t>(height + 10));
    move(okButton, clientWidth - 105, static_cast<int32_t>(height + 10));
    setSize(static_cast<uint32_t>(clientWidth), height + belowField);
}

void MessageWindow::showResult(bool success, const char* message, vexa::Window* replaced, bool another) {
    core::string title = words("ui.title");
    setTitle(say(success ? "ui.title.patched" : "ui.title.failed", Voice::window, {{"{title}", title.data()}})
                 .data());
    // What screen readers call the icon, and the text whose value is the message.
    core::string outcome = words(success ? "ui.success" : "ui.failure");
    showIcon(success ? patcher.iconSuccess : patcher.iconFailure);
    iconCanvas.setAccessibleName(outcome.data());
    messageLabel.setText(withoutMnemonics(message).data());
    messageLabel.setAccessibleName(message);

    // The field as it comes; wider when a word needs it, then as tall as its lines need,
    // each as far as the work area lets the window grow.
    layOut(fieldWidth, fieldHeight);
    textField.setText(message);
    textField.setAccessibleName(outcome.data());
    const uint32_t around = fieldX + rightOfField;
    const uint32_t widest = largestWidth() > around + fieldWidth ? largestWidth() - around : fieldWidth;
    uint32_t width = vexa::widthForLine(textField, widest_word(message, fieldTextWidth, &textField));
    if (width > widest) width = widest;
    if (width > fieldWidth) layOut(width, fieldHeight);
    const uint32_t tallest =
        largestHeight() > belowField + fieldHeight ? largestHeight() - belowField : fieldHeight;
    uint32_t height = vexa::heightForLines(textField, vexa::lineCount(textField));
    if (height > tallest) height = tallest;
    if (height > fieldHeight) layOut(width > fieldWidth ? width : fieldWidth, height);

    vexa::Button& chosen = another ? anotherButton : okButton;
    vexa::Button& other = another ? okButton : anotherButton;
    anotherButton.setVisible(another);
    setDefaultButton(&chosen);
    chosen.setAccessibleDescription(message);
    other.setAccessibleDescription(nullptr);
    setVisible(true);
    // Hidden only once this window shows, so that one of the two is always there.
    if (replaced) replaced->hide();
    chosen.focus();
    // The message itself, whole, for screen readers to read at once.
    alert(message);
}

uintptr_t MessageWindow::handleClose(vexa::Event) {
    hide();
    patcher.quit = true;
    return 0;
}

uintptr_t MessageWindow::handleAnother(vexa::Event event) {
    // The main window shows first, so that one of the two is always there.
    if (onAnother.bound()) onAnother(event);
    hide();
    return 1;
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
            // The canvas shows every pixel opaque: the icon's plain background takes the
            // window's own face colour, whatever the player's colours (high contrast too).
            uint32_t faceColour = vexa::systemColour(vexa::SystemColour::buttonFace);
            for (uint32_t i = 0; i < iconSize * iconSize; i++) {
                if (pixels[i] >> 24 == 0 && (pixels[i] & 0xFFFFFF) == artworkFace) pixels[i] = faceColour;
            }
        } else {
            memset(pixels, 0, bytes);
        }
    }
    iconCanvas.redraw();
}
