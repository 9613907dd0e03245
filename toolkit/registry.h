#pragma once

#include <cstdint>

#include "core/array.h"

namespace vexa {
class Widget;
}

namespace libvexa {

// Identifiers start here, above the command identifiers that dialogs use (1 to 9).
constexpr uint32_t firstWidgetId = 100;

// Every widget constructed in the process, by identifier. One counter hands out
// identifiers to every kind alike, in construction order; they are never reused.
// The identifier comes back from Windows in WM_COMMAND, WM_NOTIFY and GetDlgCtrlID.
class Registry {
public:
    // Records widget under the next identifier and returns that identifier.
    uint32_t add(vexa::Widget* widget);

    // Forgets the widget of id, which is being destroyed; the identifier stays spent.
    void remove(uint32_t id);

    // The widget registered under id; null when there is none or it was destroyed.
    vexa::Widget* lookup(uint32_t id);

private:
    // Not owned. Entry i has the identifier firstWidgetId + i; null once destroyed.
    core::array<vexa::Widget*> widgets;
};

// The process-wide registry, made on first use.
Registry& registry();

}  // namespace libvexa
