/*
 * Binds member functions to objects with core::make_callback, calls the handler and checks the
 * returned value and the object's state. The fixture bodies return the event's param plus 0, 100,
 * 200 or 300, so the result alone tells which body ran. The calls and last fields of base tell
 * which object it ran on. In the types with two bases, base does not lie at the start of the
 * object, so those tests depend on a correct `this`.
 */
#include "core/callback.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct event {
    int type;
    uint32_t param;
};

using handler = core::callback<uintptr_t(event)>;

struct base {
    virtual ~base() = default;
    virtual uintptr_t handle(event e) { return 100 + e.param; }
    uintptr_t plain(event e) {
        calls++;
        last = e;
        return e.param;
    }
    int calls = 0;
    event last{};
};

struct derived : base {
    uintptr_t handle(event e) override { return 200 + e.param; }
};

// A second base class makes the member pointer carry an adjustment of `this`.
struct other {
    virtual ~other() = default;
    // Keeps other from being small: base is laid out after it, away from the start of a mixed or
    // layered object.
    int padding[7] = {};
};

struct mixed : other, base {
    uintptr_t own(event e) { return 300 + e.param + static_cast<uintptr_t>(calls); }
};

// Overrides nothing itself, so a call through base::handle has to end in the 200 version of
// derived.
struct layered : other, derived {};

}  // namespace

TEST(Callback, EmptyIsNotBound) {
    handler empty;
    EXPECT_FALSE(empty.bound());
    handler copy = empty;
    EXPECT_FALSE(copy.bound());
}

TEST(Callback, CallsTheMemberOnTheObjectAndReturnsItsResult) {
    base object;
    handler h = core::make_callback(&base::plain, &object);
    EXPECT_TRUE(h.bound());
    EXPECT_EQ(h(event{4, 0}), 0u);
    EXPECT_EQ(h(event{4, 1}), 1u);
    EXPECT_EQ(object.calls, 2);
    EXPECT_EQ(object.last.type, 4);
}

TEST(Callback, CopiesCallTheSameMemberOnTheSameObject) {
    base first, second;
    handler h = core::make_callback(&base::plain, &first);
    handler copy(h);
    handler assigned;
    assigned = h;
    copy(event{0, 7});
    assigned(event{0, 8});
    EXPECT_EQ(first.calls, 2);
    EXPECT_EQ(second.calls, 0);
    EXPECT_EQ(first.last.param, 8u);
}

TEST(Callback, VirtualMembersReachTheOverride) {
    derived object;
    handler h = core::make_callback(&base::handle, &object);
    EXPECT_EQ(h(event{0, 5}), 205u);
    base plain;
    EXPECT_EQ(core::make_callback(&base::handle, &plain)(event{0, 5}), 105u);
}

TEST(Callback, MembersOfASecondBaseGetTheirAdjustedObject) {
    mixed object;
    object.calls = 10;
    // 300 + 1 + 10: the 10 comes from calls, which own finds only with a `this` that points to the
    // whole mixed object.
    EXPECT_EQ(core::make_callback(&mixed::own, &object)(event{0, 1}), 311u);
    EXPECT_EQ(core::make_callback(&base::handle, &object)(event{0, 1}), 101u);
    // plain is declared in base, so &mixed::plain is a member pointer of base without an offset;
    // the object pointer is what has to be converted.
    handler h = core::make_callback(&mixed::plain, &object);  // inherited from base
    h(event{0, 3});
    EXPECT_EQ(object.calls, 11);
}

TEST(Callback, AMemberPointerThatAdjustsThisReachesItsBase) {
    // Members of the second base taken as members of the derived class: the member
    // pointers themselves carry the offset of that base inside the object.
    mixed object;
    // With equal addresses a lost offset would go unnoticed, so the test stops here in that case.
    ASSERT_NE(static_cast<void*>(static_cast<base*>(&object)), static_cast<void*>(&object));
    object.calls = 10;
    uintptr_t (mixed::*plain)(event) = &mixed::plain;
    handler h = core::make_callback(plain, &object);
    EXPECT_EQ(h(event{2, 3}), 3u);
    EXPECT_EQ(object.calls, 11);
    EXPECT_EQ(object.last.type, 2);

    // A virtual member taken the same way still reaches the override.
    layered overriding;
    uintptr_t (layered::*handle)(event) = &base::handle;
    EXPECT_EQ(core::make_callback(handle, &overriding)(event{0, 4}), 204u);
}
