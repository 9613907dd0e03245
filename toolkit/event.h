#pragma once

#include <cstdint>

#include "core/callback.h"

namespace vexa {

class Widget;

enum class EventType : uint32_t {
    Close = 0,      // a window's close request; param 0
    MenuEnter = 1,  // a window's menu loop starts; param 0
    Input = 2,      // a key on a window or a mouse button on a canvas: the key code, plus pressed
    Change = 3,     // edit text (param 0), or a list, drop-down or track bar's new selection or position
    Press = 4,      // a button or menu entry: 0, or the new check state (0 or 1) of check and radio kinds
    Activate = 5,   // a list row activated: the selected row, 0xFFFFFFFF when none
    Drop = 6,       // files dropped on a window: how many; the window's dropped() gives their paths
};

// Added to an Input event's key code while the key or button is down.
constexpr uint32_t pressed = 0x10000;

// What every callback receives, by value.
struct Event {
    EventType type;
    uint32_t param;
    Widget* widget;  // not owned: the Widget part of the object that raised the event
};

// A callback slot of a widget: empty until the application assigns one. The result
// matters only to a window's onClose.
using Callback = core::callback<uintptr_t(Event)>;

// Calls slot with the event when it is bound and returns its result; an empty slot
// drops the event and gives 0.
inline uintptr_t raise(const Callback& slot, EventType type, uint32_t param, Widget& widget) {
    if (!slot.bound()) return 0;
    return slot(Event{type, param, &widget});
}

}  // namespace vexa
