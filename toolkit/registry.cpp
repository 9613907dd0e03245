#include "toolkit/registry.h"

namespace libvexa {

uint32_t Registry::add(vexa::Widget* widget) {
    uint32_t index = widgets.size();
    widgets.append(widget);
    return firstWidgetId + index;
}

void Registry::remove(uint32_t id) {
    if (id < firstWidgetId || id - firstWidgetId >= widgets.size()) return;
    widgets[id - firstWidgetId] = nullptr;
}

vexa::Widget* Registry::lookup(uint32_t id) {
    if (id < firstWidgetId || id - firstWidgetId >= widgets.size()) return nullptr;
    return widgets[id - firstWidgetId];
}

Registry& registry() {
    // Made inside the first widget's constructor, so it outlives every widget,
    // global ones included.
    static Registry instance;
    return instance;
}

}  // namespace libvexa
