/*
 * Keeps one entry of a group checked by marking native menu entries through their identifiers.
 * create records the group before the entry is appended, and command later moves the mark.
 */
#include "toolkit/windows/menu_radio_item.h"

#include "toolkit/menu_radio_item.h"

namespace libvexa {

void pMenuRadioItem::setEnabled(bool enabled) {
    enableEntry(id, enabled);
}

void pMenuRadioItem::disable() {
    setEnabled(false);
}

bool pMenuRadioItem::enabled() {
    return entryEnabled(id);
}

void pMenuRadioItem::create(const core::array<vexa::MenuRadioItem*>& source, const char* text) {
    group = source;
    members.reset();
    for (uint32_t i = 0; i < group.size(); i++) {
        vexa::MenuRadioItem* member = group[i];
        // A null member is stored as 0, which setChecked skips.
        members.append(member ? member->p.id : 0);
    }
    // Only recorded here, as no native entry exists yet; pMenuGroup::attach applies the mark.
    startsChecked = group.size() > 0 && group[0] == self;
    copyText(text);
}

bool pMenuRadioItem::checked() {
    return entryChecked(id);
}

void pMenuRadioItem::setChecked() {
    if (!parent) return;
    for (uint32_t i = 0; i < members.size(); i++) {
        if (members[i] != 0 && members[i] != id)
            CheckMenuItem(parent, members[i], MF_BYCOMMAND | MF_UNCHECKED);
    }
    // Checked even when its group leaves it out: choosing an entry always marks it.
    CheckMenuItem(parent, id, MF_BYCOMMAND | MF_CHECKED);
}

void pMenuRadioItem::command() {
    // Read before setChecked, after which the old state is lost.
    bool was = checked();
    setChecked();
    if (!was) vexa::raise(self->onPress, vexa::EventType::Press, checked() ? 1 : 0, *self);
}

}  // namespace libvexa
