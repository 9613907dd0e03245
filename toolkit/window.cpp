#include "toolkit/window.h"

#include "toolkit/button.h"
#include "toolkit/form_control.h"
#include "toolkit/windows/button.h"
#include "toolkit/windows/form_control.h"
#include "toolkit/windows/window.h"

namespace vexa {

Window::Window() : Window(*new libvexa::pWindow) {}

// status and menu are given the parameter rather than the member p, because p is declared after
// them and is not yet bound when they are constructed.
Window::Window(libvexa::pWindow& platform) : Widget(platform), status(platform), menu(platform), p(platform) {
    type = WidgetType::Window;
    p.pWindow::self = this;
}

void Window::create(uint32_t flags, uint32_t width, uint32_t height, const char* title) {
    p.create(flags, width, height, title);
}

void Window::setSize(uint32_t width, uint32_t height) {
    p.setSize(width, height);
}

void Window::move(int32_t x, int32_t y) {
    p.move(x, y);
}

uint32_t Window::width() {
    return p.clientWidth();
}

uint32_t Window::height() {
    return p.clientHeight();
}

uint32_t Window::largestWidth() {
    return p.largestClientWidth();
}

uint32_t Window::largestHeight() {
    return p.largestClientHeight();
}

void Window::focus() {
    p.focus();
}

bool Window::focused() {
    return p.focused();
}

void Window::minimize() {
    p.minimize();
}

void Window::setTitle(const char* text) {
    p.setTitle(text);
}

void Window::setIcon(uint32_t width, uint32_t height, const uint32_t* pixels) {
    p.setIcon(width, height, pixels);
}

void Window::setBackgroundColor(uint8_t red, uint8_t green, uint8_t blue) {
    p.setBackgroundColor(red, green, blue);
}

void Window::setOpacity(uint8_t alpha) {
    p.setOpacity(alpha);
}

void Window::enterFullscreen() {
    p.enterFullscreen();
}

void Window::exitFullscreen() {
    p.exitFullscreen();
}

void Window::alert(const char* text) {
    p.alert(text);
}

void Window::setCancelButton(Button& button) {
    // Keeps the identifier, not a pointer. Identifiers are never reused, so that of a destroyed
    // button cannot come to mean another widget. A later call replaces the earlier choice.
    p.cancelButton = button.p.id;
}

void Window::setDefaultButton(Button* button) {
    p.setDefaultButton(button ? &button->p : nullptr);
}

void Window::setBusy(bool busy) {
    p.setBusy(busy);
}

void Window::setDroppable(bool droppable) {
    p.setDroppable(droppable);
}

const char* Window::dropped(uint32_t index) {
    return p.dropped(index);
}

void Window::attach(FormControl& control, int32_t x, int32_t y) {
    // Taking the FormControl base lets one overload serve buttons, sliders and other controls
    // alike.
    p.attach(control.p, x, y);
}

void Window::attach(Window& child, int32_t x, int32_t y) {
    p.attach(child.p, x, y);
}

void Window::move(FormControl& control, int32_t x, int32_t y) {
    p.moveChild(control.p, x, y);
}

void Window::move(Window& child, int32_t x, int32_t y) {
    p.moveChild(child.p, x, y);
}

void Window::Status::setText(const char* text) {
    // Here window is the platform window, and its status is the platform's own member, not this
    // object.
    window.status.setText(text);
}

void Window::Status::setVisible(bool visible) {
    window.status.setVisible(visible);
}

void Window::Status::hide() {
    window.status.hide();
}

bool Window::Status::visible() {
    return window.status.visible();
}

void Window::Menu::setVisible(bool visible) {
    window.menu.setVisible(visible);
}

void Window::Menu::hide() {
    window.menu.hide();
}

bool Window::Menu::visible() {
    return window.menu.visible();
}

}  // namespace vexa
