#include "toolkit/windows/menu_group.h"

#include "core/utf.h"
#include "toolkit/widget.h"
#include "toolkit/windows/menu_radio_item.h"
#include "toolkit/windows/window.h"

namespace libvexa {

void pMenuGroup::setEnabled(bool enabled) {
    enableEntry(identifier(), enabled);
    // Windows repaints a menu bar only when asked; pop-up menus are drawn as they open.
    if (barWindow) DrawMenuBar(barWindow);
}

void pMenuGroup::disable() {
    setEnabled(false);
}

bool pMenuGroup::enabled() {
    return entryEnabled(identifier());
}

void pMenuGroup::create(const char* text) {
    hmenu = CreatePopupMenu();
    copyText(text);
}

void pMenuGroup::attach(pMenuControl& entry) {
    if (!hmenu) return;
    UINT_PTR id = entry.id;
    switch (entry.pWidget::self->type) {
    case vexa::WidgetType::MenuGroup: {
        pMenuGroup& group = static_cast<pMenuGroup&>(entry);
        // A group that was never created has no menu to open.
        if (!group.hmenu) return;
        AppendMenuW(hmenu, MF_POPUP, reinterpret_cast<UINT_PTR>(group.hmenu), core::utf16_copy(group.text));
        group.barWindow = nullptr;
        break;
    }
    case vexa::WidgetType::MenuItem:
    case vexa::WidgetType::MenuCheckItem:
        AppendMenuW(hmenu, MF_STRING, id, core::utf16_copy(entry.text));
        break;
    case vexa::WidgetType::MenuRadioItem:
        AppendMenuW(hmenu, MF_STRING, id, core::utf16_copy(entry.text));
        if (static_cast<pMenuRadioItem&>(entry).startsChecked) {
            CheckMenuItem(hmenu, entry.id, MF_BYCOMMAND | MF_CHECKED);
        }
        break;
    case vexa::WidgetType::MenuSeparator: AppendMenuW(hmenu, MF_SEPARATOR, id, L""); break;
    default: break;
    }
    entry.parent = hmenu;
}

UINT pMenuGroup::identifier() {
    return static_cast<UINT>(reinterpret_cast<UINT_PTR>(hmenu));
}

void pWindow::attach(pMenuGroup& group) {
    if (!hmenu || !group.hmenu) return;
    AppendMenuW(hmenu, MF_POPUP, reinterpret_cast<UINT_PTR>(group.hmenu), core::utf16_copy(group.text));
    // The group's enable state acts on its heading in the menu bar.
    group.parent = hmenu;
    group.barWindow = hwnd;
    if (!menu.visible()) {
        menu.setVisible(true);
        return;
    }
    // A visible bar shows the new heading only once it is drawn again; should the bar
    // now take another line, the window grows rather than the client area shrinking.
    DrawMenuBar(hwndMeasure);
    DrawMenuBar(hwnd);
    setSize(width, height);
}

}  // namespace libvexa
