#pragma once

#include <cstdint>

#include "core/array.h"
#include "toolkit/windows/menu_control.h"

namespace vexa {
class MenuRadioItem;
}

namespace libvexa {

class pMenuRadioItem : public pMenuControl {
public:
    void setEnabled(bool enabled) override;
    void disable() override;
    bool enabled() override;

    void create(const core::array<vexa::MenuRadioItem*>& group, const char* text);
    bool checked();
    // Checks this entry and unchecks the other members, all addressed through this
    // entry's parent.
    void setChecked();
    // The user chose the item: it is checked, and Press reports it only when it was
    // not checked before.
    void command();

    vexa::MenuRadioItem* self = nullptr;  // not owned: the public MenuRadioItem
    // The members that exclude one another, this one among them: the array is owned,
    // the members are not.
    core::array<vexa::MenuRadioItem*> group;
    // The members' identifiers, taken when the entry is created: checking an entry
    // reaches the others through them, so a member destroyed early leaves no pointer
    // behind to follow (its native entry stays, as every native menu does).
    core::array<uint32_t> members;
    // Whether the entry is checked when it is appended: it is the group's first member.
    bool startsChecked = false;
};

}  // namespace libvexa
