#include "app/message_window.h"

#include <cstring>

#include "app/patcher.h"
#include "app/text_fit.h"
#include "artwork/artwork.h"
#include "core/string.h"
#include "toolkit/system_colour.h"
#include "toolkit/text_measure.h"

namespace {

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

}  // namespace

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

    setCancelButton(okButton);
    onClose = core::make_callback(&MessageWindow::handleClose, this);
    okButton.onPress = core::make_callback(&MessageWindow::handleClose, this);
}

void MessageWindow::showResult(bool success, const char* message, vexa::Window* replaced) {
    // What screen readers call the icon, and the text whose value is the message.
    const char* outcome = success ? "Success" : "Error";
    showIcon(success ? patcher.iconSuccess : patcher.iconFailure);
    iconCanvas.setAccessibleName(outcome);
    textField.setText(fittedToField(textField, message).data());
    textField.setAccessibleName(outcome);
    setVisible(true);
    // Hidden only once this window shows, so that one of the two is always there.
    if (replaced) replaced->hide();
    okButton.focus();
    // The message itself, whole, for screen readers to read at once.
    alert(message);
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
