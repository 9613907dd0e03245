/*
 * Pins how core::array picks its capacity, changes size, copies and fails. The growth table fixes
 * steps that the append and indexing tests then meet on live arrays, so changing a step breaks
 * several tests.
 */
#include "core/array.h"

#include <gtest/gtest.h>

TEST(Array, GrowthSteps) {
    // From 256 to 1048576 the steps multiply by four, and an exact request gets its own step.
    // Above that, capacity is the next multiple of 1048576 strictly beyond the request, so 2097152
    // gives 3145728.
    struct Case {
        uint32_t requested, capacity;
    } cases[] = {
        {1, 256},           {256, 256},
        {257, 1024},        {1024, 1024},
        {1025, 4096},       {4097, 16384},
        {16385, 65536},     {65537, 262144},
        {262145, 1048576},  {1048576, 1048576},
        {1048577, 2097152}, {2097152, 3145728},
        {3000000, 3145728}, {0xFFF00000u, 0xFFF00000u},  // no step above fits 32 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        EXPECT_EQ(core::array_growth(c.requested), c.capacity);
    }
}

TEST(Array, AppendGrowsInSteps) {
    core::array<int*> a;
    int values[300];
    EXPECT_EQ(a.append(&values[0]), &values[0]);
    EXPECT_EQ(a.size(), 1u);
    EXPECT_EQ(a.capacity(), 256u);
    for (int i = 1; i < 256; i++) a.append(&values[i]);
    EXPECT_EQ(a.capacity(), 256u);
    a.append(&values[256]);
    EXPECT_EQ(a.size(), 257u);
    EXPECT_EQ(a.capacity(), 1024u);
    for (uint32_t i = 0; i < 257; i++) ASSERT_EQ(a[i], &values[i]);
}

TEST(Array, ResizeOnlyGrows) {
    core::array<int> a;
    a.resize(10);
    a.resize(3);
    EXPECT_EQ(a.size(), 10u);
    a.reserve(4);  // reserve does lower the size
    EXPECT_EQ(a.size(), 4u);
    EXPECT_EQ(a.capacity(), 4u);
    // Indexing past the end grows the size to index + 1, here from 4 to 1048577.
    a[1048576] = 5;
    EXPECT_EQ(a.size(), 1048577u);
    EXPECT_EQ(a.capacity(), 2097152u);
}

TEST(Array, AssignmentCopiesIntoABlockOfItsOwn) {
    core::array<int> source, target;
    for (int i = 0; i < 5; i++) source.append(i * 10);
    target.append(99);
    target = source;
    EXPECT_EQ(target.size(), 5u);
    EXPECT_EQ(target.capacity(), 256u);
    for (uint32_t i = 0; i < 5; i++) EXPECT_EQ(target[i], source[i]);
    // Each side is written once, as a shared block would show the change in the other.
    target[0] = -1;
    source[1] = -2;
    EXPECT_EQ(source[0], 0);
    EXPECT_EQ(target[1], 10);

    core::array<int> copy(source);
    EXPECT_EQ(copy.size(), 5u);
    EXPECT_EQ(copy[1], -2);

    core::array<int> empty;
    copy = empty;
    EXPECT_EQ(copy.size(), 0u);
    EXPECT_EQ(copy.capacity(), 0u);
}

TEST(Array, TheUnreachableIndexThrowsItsText) {
    core::array<int> a;
    try {
        // Index + 1 would wrap to 0 in 32 bits, so no size can cover this index.
        a[0xFFFFFFFF];
        FAIL() << "no exception";
    } catch (const char* text) {
        EXPECT_STREQ(text, "array[] out of bounds");
    }
}
