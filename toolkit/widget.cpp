/*
 * Ties each public object to its platform object and its registry entry for its whole life, and
 * supplies the platform defaults for kinds without a native window.
 */
#include "toolkit/widget.h"

#include "toolkit/registry.h"

namespace vexa {

Widget::Widget() : Widget(*new libvexa::pWidget) {}

Widget::Widget(libvexa::pWidget& platform) : type(WidgetType::Widget), p(platform) {
    p.self = this;
    p.id = libvexa::registry().add(this);
}

Widget::~Widget() {
    // Must come before the delete, because the identifier is read from the platform object.
    libvexa::registry().remove(p.id);
    delete &p;
}

void Widget::setVisible(bool visible) {
    p.setVisible(visible);
}

void Widget::hide() {
    p.hide();
}

bool Widget::visible() {
    return p.visible();
}

uintptr_t Widget::handle() {
    return p.handle();
}

}  // namespace vexa

namespace libvexa {

void pWidget::setVisible(bool) {}

void pWidget::hide() {}

// Stays true even after hide, which does nothing at this level.
bool pWidget::visible() {
    return true;
}

uintptr_t pWidget::handle() {
    return 0;
}

pWidget::~pWidget() = default;

}  // namespace libvexa
