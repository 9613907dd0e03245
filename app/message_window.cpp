#include "app/message_window.h"

#include <cstring>

#include "app/patcher.h"
#include "app/text_fit.h"
#include "artwork/artwork.h"
#include "core/string.h"
#include "toolkit/system_colour.h"
#include "toolkit/text_measure.h"

namespace {

// The layout, in 96-dpi units: the text field's width and its height for the usual
// messages, the most lines it grows to show whole (beyond them it scrolls), and the
// room below it for the buttons.
constexpr uint32_t fieldWidth = 318;
constexpr uint32_t fieldHeight = 100;
constexpr uint32_t mostLines = 20;
constexpr uint32_t clientWidth = 365;
constexpr uint32_t belowField = 40;

const char patchedTitle[] = " - patched";
// Short enough that the whole title fits the caption at every scale.
const char notPatchedTitle[] = " - failed";

// The grey of the button face that the artwork's icons were drawn on: what their
// transparent pixels carry, besides the blends of their edges.
constexpr uint32_t artworkFace = 0xF0F0F0;

// The field, and the width it gives a line.
struct FieldMeasure {
    vexa::Editbox& field;
    uint32_t width;
};

bool fitsField(const char* text, void* context) {
    FieldMeasure& measure = *static_cast<FieldMeasure*>(context);
    // Narrower than the line, leaving the caret its pixel: the field cannot scroll.
    return vexa::textWidth(measure.field, text) < measure.width;
}

// The message with each line that is wider than the field shortened in the middle:
// the field does not wrap, and would hide the rest of such a line (a long file name
// from an archive) past its right edge.
core::string fittedToField(vexa::Editbox& field, const char* message) {
    FieldMeasure measure = {field, vexa::lineWidth(field)};
    core::vector<core::string> lines;
    core::split(lines, "\n", message);
    core::string fitted;
    for (uint32_t i = 0; i < lines.size(); i++) {
        if (i > 0) fitted.append("\n");
        fitted.append(fit_line(lines[i].data(), fitsField, &measure));
    }
    return fitted;
}

// text as a label shows it: every "&" itself, none marking a mnemonic.
core::string withoutMnemonics(const char* text) {
    core::string shown(text);
    shown.replace("&", "&&");
    return shown;
}

}  // namespace

MessageWindow::MessageWindow(Patcher& patcher) : patcher(patcher) {}

void MessageWindow::create() {
    Window::create(Window::Centered, clientWidth, fieldHeight + belowField, windowTitle);
    iconCanvas.create(0, iconSize, iconSize);
    showIcon(patcher.iconSuccess);
    // The message as a message box gives it to screen readers, a static text named with
    // it; of no size, since the field beside it shows the message to the eye.
    messageLabel.create(0, 0, 0, "");
    textField.create(vexa::Editbox::Multiline | vexa::Editbox::Readonly, fieldWidth, fieldHeight, "");
    anotherButton.create(0, 150, 25, "&Choose another ROM...");
    okButton.create(0, 100, 25, "OK");

    attach(iconCanvas, 5, 5);
    attach(messageLabel, 42, 5);
    attach(textField, 42, 5);
    attach(anotherButton, 105, fieldHeight + 10);
    attach(okButton, 260, fieldHeight + 10);
    anotherButton.setVisible(false);

    setCancelButton(okButton);
    onClose = core::make_callback(&MessageWindow::handleClose, this);
    okButton.onPress = core::make_callback(&MessageWindow::handleClose, this);
    anotherButton.onPress = core::make_callback(&MessageWindow::handleAnother, this);
}

void MessageWindow::layOut(uint32_t height) {
    textField.setSize(fieldWidth, height);
    move(anotherButton, 105, static_cast<int32_t>(height + 10));
    move(okButton, 260, static_cast<int32_t>(height + 10));
    setSize(clientWidth, height + belowField);
}

void MessageWindow::showResult(bool success, const char* message, vexa::Window* replaced, bool another) {
    core::string title(windowTitle);
    setTitle(title.append(success ? patchedTitle : notPatchedTitle).data());
    // What screen readers call the icon, and the text whose value is the message.
    const char* outcome = success ? "Success" : "Error";
    showIcon(success ? patcher.iconSuccess : patcher.iconFailure);
    iconCanvas.setAccessibleName(outcome);
    messageLabel.setText(withoutMnemonics(message).data());
    messageLabel.setAccessibleName(message);

    // The field as it comes, then as tall as the message's lines need.
    layOut(fieldHeight);
    core::string shown = fittedToField(textField, message);
    textField.setText(shown.data());
    textField.setAccessibleName(outcome);
    uint32_t lines = 1;
    for (const char* at = shown.data(); *at; at++) lines += *at == '\n';
    uint32_t height = vexa::heightForLines(textField, lines < mostLines ? lines : mostLines);
    if (height > fieldHeight) layOut(height);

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
