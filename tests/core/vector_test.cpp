/*
 * Checks how core::vector grows, shrinks and moves its elements by having each element log its
 * construction and destruction. Elements take their numbers from a shared counter, so after
 * start_tracking() a new vector's elements hold their own indexes, and the shared log shows which
 * were dropped and in what order. Tests that read the numbers or the log call start_tracking()
 * first, as both outlive a test.
 */
#include "core/vector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records construction and destruction order; a pointer, so it can be moved bytewise
// (std::string cannot: it may point into itself).
std::vector<std::string> events;

// Owns its int. The implicit copy would share the pointer and delete it twice, and a bytewise move
// works only if the old place is not destroyed.
struct tracked {
    int* value;
    tracked() : value(new int(next++)) { events.push_back("make " + std::to_string(*value)); }
    ~tracked() {
        events.push_back("drop " + std::to_string(*value));
        delete value;
    }
    static int next;
};
int tracked::next = 0;

void start_tracking() {
    events.clear();
    tracked::next = 0;
}

}  // namespace

TEST(Vector, StartsEmpty) {
    core::vector<tracked> v;
    EXPECT_EQ(v.size(), 0u);
    EXPECT_EQ(v.capacity(), 0u);
}

TEST(Vector, IndexPastTheEndGrowsExactly) {
    start_tracking();
    core::vector<tracked> v;
    tracked& fifth = v[5];
    EXPECT_EQ(v.size(), 6u);
    EXPECT_EQ(v.capacity(), 6u);
    EXPECT_EQ(*fifth.value, 5);
    EXPECT_EQ(events.size(), 6u);
    v[6];  // one more element: the block grows to exactly seven
    EXPECT_EQ(v.capacity(), 7u);
    EXPECT_EQ(*v[0].value, 0);  // earlier elements survive the bytewise move
}

TEST(Vector, ShrinkingDestroysInAscendingOrder) {
    start_tracking();
    core::vector<tracked> v;
    v.resize(10);
    events.clear();
    v.resize(3);
    EXPECT_EQ(events, (std::vector<std::string>{"drop 3", "drop 4", "drop 5", "drop 6", "drop 7", "drop 8",
                                                "drop 9"}));
    EXPECT_EQ(v.size(), 3u);
    EXPECT_EQ(v.capacity(), 10u);

    events.clear();
    // A capacity below the size drops the surplus first: of elements 0 to 2 only 0 stays.
    v.reserve(1);
    EXPECT_EQ(events, (std::vector<std::string>{"drop 1", "drop 2"}));
    EXPECT_EQ(v.size(), 1u);
    EXPECT_EQ(v.capacity(), 1u);

    events.clear();
    v.reset();
    EXPECT_EQ(events, std::vector<std::string>{"drop 0"});
    EXPECT_EQ(v.capacity(), 0u);
    v[0];  // a reset vector is usable again
    EXPECT_EQ(v.size(), 1u);
}

TEST(Vector, ReserveKeepsElementsAndSetsExactCapacity) {
    start_tracking();
    core::vector<tracked> v;
    v[1];
    v.reserve(40);
    EXPECT_EQ(v.capacity(), 40u);
    EXPECT_EQ(v.size(), 2u);
    EXPECT_EQ(*v[1].value, 1);
    // Elements 2 to 39 are made in the room already reserved, so the capacity stays at 40.
    v.resize(40);
    EXPECT_EQ(v.capacity(), 40u);
    EXPECT_EQ(*v[39].value, 39);
}

TEST(Vector, TheUnreachableIndexThrowsItsText) {
    start_tracking();
    core::vector<tracked> v;
    v[2];
    try {
        // A size of this index plus one would be 2^32, which 32 bits cannot hold.
        v[0xFFFFFFFF];
        FAIL() << "no exception";
    } catch (const char* text) {
        EXPECT_STREQ(text, "vector[] out of bounds");
    }
    EXPECT_EQ(v.size(), 3u);
    EXPECT_EQ(*v[2].value, 2);
}
