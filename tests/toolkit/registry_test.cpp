/*
 * Checks the table that ties identifiers to widgets: add hands out the next number, lookup turns a
 * number back into the pointer, and remove empties its place for good. Each test makes its own
 * Registry, so counting starts at 100 every time.
 */
#include "toolkit/registry.h"

#include <gtest/gtest.h>

#include "toolkit/widget.h"

TEST(Registry, HandsOutIdentifiersFrom100InOrder) {
    libvexa::Registry registry;
    vexa::Widget a, b, c;
    EXPECT_EQ(registry.add(&a), 100u);
    EXPECT_EQ(registry.add(&b), 101u);
    EXPECT_EQ(registry.add(&c), 102u);
    EXPECT_EQ(registry.lookup(100), &a);
    EXPECT_EQ(registry.lookup(101), &b);
    EXPECT_EQ(registry.lookup(102), &c);
}

TEST(Registry, UnknownIdentifiersFindNothing) {
    libvexa::Registry registry;
    vexa::Widget a;
    // 0, 1 and 99 lie below the first identifier, where subtracting 100 from an unsigned number
    // would wrap around.
    for (uint32_t id : {0u, 1u, 99u, 100u, 0xFFFFu, 0xFFFFFFFFu})
        EXPECT_EQ(registry.lookup(id), nullptr) << id;
    registry.add(&a);
    EXPECT_EQ(registry.lookup(99), nullptr);
    EXPECT_EQ(registry.lookup(101), nullptr);
    EXPECT_EQ(registry.lookup(0xFFFFFFFFu), nullptr);
}

TEST(Registry, ARemovedWidgetIsNotFoundAndItsIdentifierIsNotReused) {
    libvexa::Registry registry;
    vexa::Widget a, b, c;
    registry.add(&a);
    registry.add(&b);
    registry.remove(100);
    EXPECT_EQ(registry.lookup(100), nullptr);
    EXPECT_EQ(registry.lookup(101), &b);
    // 102 and not the freed 100, so an old identifier cannot come to mean another widget.
    EXPECT_EQ(registry.add(&c), 102u);
    registry.remove(5);  // never handed out: nothing happens
    registry.remove(1000);
    EXPECT_EQ(registry.lookup(101), &b);
    EXPECT_EQ(registry.lookup(102), &c);
}

TEST(Registry, GrowsPastItsFirstBlock) {
    libvexa::Registry registry;
    vexa::Widget widget;
    for (uint32_t i = 0; i < 300; i++) ASSERT_EQ(registry.add(&widget), 100 + i);
    EXPECT_EQ(registry.lookup(399), &widget);
    EXPECT_EQ(registry.lookup(400), nullptr);
}
