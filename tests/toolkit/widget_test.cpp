// Each test case runs in a process of its own (ctest runs them one by one), so the
// process-wide identifier counter starts afresh in every case.

#include "toolkit/widget.h"

#include <gtest/gtest.h>

#include "toolkit/registry.h"

namespace {

// The default answer is 7, not 0, so a test can tell a result that came from the handler from the
// 0 that raise gives for an empty slot.
struct Listener {
    uintptr_t handle(vexa::Event event) {
        calls++;
        last = event;
        return result;
    }
    int calls = 0;
    vexa::Event last{};
    uintptr_t result = 7;
};

}  // namespace

TEST(Widget, TheFirstWidgetsGetIdentifiers100On) {
    vexa::Widget a, b, c;
    EXPECT_EQ(a.p.id, 100u);
    EXPECT_EQ(b.p.id, 101u);
    EXPECT_EQ(c.p.id, 102u);
}

TEST(Widget, EachWidgetIsFoundByItsIdentifierWhileItLives) {
    libvexa::Registry& registry = libvexa::registry();
    EXPECT_EQ(registry.lookup(99), nullptr);
    // On the heap, so that its life can end while second still lives. The identifier is copied
    // before the delete, because it cannot be read from the object afterwards.
    auto* first = new vexa::Widget;
    vexa::Widget second;
    uint32_t firstId = first->p.id;
    EXPECT_EQ(registry.lookup(firstId), first);
    EXPECT_EQ(registry.lookup(second.p.id), &second);
    EXPECT_EQ(registry.lookup(99), nullptr);

    delete first;
    EXPECT_EQ(registry.lookup(firstId), nullptr);
    EXPECT_EQ(registry.lookup(second.p.id), &second);
    vexa::Widget third;
    EXPECT_EQ(third.p.id, second.p.id + 1);  // identifiers are never reused
}

TEST(Widget, APlainWidgetIsKindZeroWithoutANativeObject) {
    vexa::Widget widget;
    EXPECT_EQ(widget.type, vexa::WidgetType::Widget);
    EXPECT_EQ(widget.p.self, &widget);
    EXPECT_TRUE(widget.visible());
    // Neither call has an effect on a plain widget: it stays visible, whichever of the two is
    // used.
    widget.setVisible(false);
    widget.hide();
    EXPECT_TRUE(widget.visible());
    EXPECT_EQ(widget.handle(), 0u);
}

// Every kind with its code; a new kind adds its row.
TEST(Widget, KindCodes) {
    using vexa::WidgetType;
    const WidgetType kinds[] = {
        WidgetType::Widget,        WidgetType::Window,        WidgetType::MenuControl,
        WidgetType::MenuGroup,     WidgetType::MenuItem,      WidgetType::MenuCheckItem,
        WidgetType::MenuRadioItem, WidgetType::MenuSeparator, WidgetType::FormControl,
        WidgetType::Frame,         WidgetType::Canvas,        WidgetType::Label,
        WidgetType::Button,        WidgetType::Checkbox,      WidgetType::Radiobox,
        WidgetType::Editbox,       WidgetType::Listbox,       WidgetType::Combobox,
        WidgetType::Progressbar,   WidgetType::Slider,
    };
    // The index in the array is the code expected, so a new row belongs at the position equal to
    // its value: Window at index 1 must have code 1. A row put in the middle shifts those after it
    // and fails them.
    for (uint32_t code = 0; code < sizeof kinds / sizeof kinds[0]; code++)
        EXPECT_EQ(static_cast<uint32_t>(kinds[code]), code);
    EXPECT_EQ(sizeof(WidgetType), 4u);
    EXPECT_EQ(sizeof(vexa::EventType), 4u);
}

TEST(Event, ABoundSlotReceivesTheRecordAndItsResultComesBack) {
    vexa::Widget widget;
    Listener listener;
    vexa::Callback slot = core::make_callback(&Listener::handle, &listener);
    // The parameter reaches the handler unchanged: 0x25 with the pressed bit 0x10000 arrives as
    // 0x10025.
    EXPECT_EQ(vexa::raise(slot, vexa::EventType::Input, 0x25 | vexa::pressed, widget), 7u);
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(listener.last.type, vexa::EventType::Input);
    EXPECT_EQ(listener.last.param, 0x10025u);
    EXPECT_EQ(listener.last.widget, &widget);

    // A second answer shows that raise returns what the handler said and not a fixed value. Close
    // has code 0, the same as a zeroed event, so the call count is what proves that the record
    // arrived.
    listener.result = 0;
    EXPECT_EQ(vexa::raise(slot, vexa::EventType::Close, 0, widget), 0u);
    EXPECT_EQ(listener.calls, 2);
    EXPECT_EQ(listener.last.type, vexa::EventType::Close);
    EXPECT_EQ(static_cast<uint32_t>(listener.last.type), 0u);
}

TEST(Event, AnEmptySlotDropsTheEvent) {
    vexa::Widget widget;
    // A default-constructed callback is bound to nothing. Raising it must be harmless and give 0,
    // since widgets whose events nobody listens to go the same way.
    vexa::Callback empty;
    EXPECT_EQ(vexa::raise(empty, vexa::EventType::Press, 1, widget), 0u);
}

TEST(Event, KindCodes) {
    using vexa::EventType;
    EXPECT_EQ(static_cast<uint32_t>(EventType::Close), 0u);
    EXPECT_EQ(static_cast<uint32_t>(EventType::MenuEnter), 1u);
    EXPECT_EQ(static_cast<uint32_t>(EventType::Input), 2u);
    EXPECT_EQ(static_cast<uint32_t>(EventType::Change), 3u);
    EXPECT_EQ(static_cast<uint32_t>(EventType::Press), 4u);
    EXPECT_EQ(static_cast<uint32_t>(EventType::Activate), 5u);
}
