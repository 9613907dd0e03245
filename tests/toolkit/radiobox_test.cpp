// Radio boxes on real windows: groups listed by the application and copied by each box.

#include "toolkit/radiobox.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <new>

#include "tests/support/gui.h"
#include "toolkit/toolkit.h"
#include "toolkit/window.h"
#include "toolkit/windows/radiobox.h"
#include "toolkit/windows/toolkit.h"
#include "toolkit/windows/window.h"

namespace {

// Holds a window, three boxes and a log for each box. The group array stores plain pointers and
// owns none of the boxes.
class Radiobox : public testing::Test {
protected:
    static void SetUpTestSuite() { vexa::toolkit().init(); }
    void SetUp() override { window.create(vexa::Window::Centered, 300, 200, "radio boxes"); }

    // Creates the three boxes in list order with one shared array and attaches them.
    void createGroup() {
        // The list is complete before the first create, since each box copies it at that moment
        // and would miss members appended later.
        group.append(&a);
        group.append(&b);
        group.append(&c);
        a.create(group, 0, 120, 20, "Europe");
        b.create(group, 0, 120, 20, "Japan");
        c.create(group, 0, 120, 20, "USA");
        window.attach(a, 10, 10);
        window.attach(b, 10, 40);
        window.attach(c, 10, 70);
        // The slots are bound after creation and attaching, so the logs hold only what is raised
        // from here on.
        a.onPress = logA.slot();
        b.onPress = logB.slot();
        c.onPress = logC.slot();
    }
    void show() { ASSERT_TRUE(showInFront(window)); }
    std::vector<bool> states() { return {a.checked(), b.checked(), c.checked()}; }
    // Sums all three logs, so an event raised by the wrong box makes a test fail too.
    size_t eventCount() { return logA.events.size() + logB.events.size() + logC.events.size(); }

    vexa::Window window;
    vexa::Radiobox a, b, c;
    core::array<vexa::Radiobox*> group;
    EventLog logA, logB, logC;
};

}  // namespace

TEST_F(Radiobox, OnlyTheFirstOfTheGroupIsCheckedAfterCreation) {
    createGroup();
    EXPECT_EQ(a.type, vexa::WidgetType::Radiobox);
    EXPECT_EQ(states(), (std::vector<bool>{true, false, false}));
    // BS_RADIOBUTTON, not BS_AUTORADIOBUTTON: Windows leaves the state to the toolkit.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(b.p.hwnd, GWL_STYLE)), 0x50010004u);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(c.p.hwnd, WM_GETFONT, 0, 0)), vexa::toolkit().p->font);
    // The copy holds identifiers instead of pointers and includes the box itself: b's copy starts
    // with a and ends with c.
    ASSERT_EQ(b.p.members.size(), 3u);
    EXPECT_EQ(b.p.members[0], a.p.id);
    EXPECT_EQ(b.p.members[2], c.p.id);
    wchar_t text[32] = {};
    GetWindowTextW(b.p.hwnd, text, 32);
    EXPECT_STREQ(text, L"Japan");
    EXPECT_EQ(eventCount(), 0u);
}

TEST_F(Radiobox, ABoxThatItsGroupDoesNotListFirstStartsUnchecked) {
    core::array<vexa::Radiobox*> reversed;
    reversed.append(&b);
    reversed.append(&a);
    // Created first but listed second: the place in the list decides the initial check, and the
    // order of creation does not.
    a.create(reversed, 0, 120, 20, "second in the list");
    EXPECT_FALSE(a.checked());
    b.create(reversed, 0, 120, 20, "first in the list");
    EXPECT_TRUE(b.checked());
    EXPECT_FALSE(a.checked());
}

TEST_F(Radiobox, ClickingTheCheckedBoxRaisesNothing) {
    createGroup();
    show();
    click(a.p.hwnd);
    // No event is expected, so there is none to wait for. The test waits until the click itself
    // has been handled; before that, an empty log would prove nothing.
    ASSERT_TRUE(pumpUntil([&] { return clickHandled(a.p.hwnd); }));
    EXPECT_EQ(eventCount(), 0u);
    EXPECT_EQ(states(), (std::vector<bool>{true, false, false}));
}

TEST_F(Radiobox, ClickingAnotherBoxChecksItAndUnchecksTheRest) {
    createGroup();
    show();
    click(c.p.hwnd);
    ASSERT_TRUE(pumpUntil([&] { return logC.events.size() == 1; }));
    EXPECT_EQ(states(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(logC.events[0].type, vexa::EventType::Press);
    EXPECT_EQ(logC.events[0].param, 1u);
    EXPECT_EQ(logC.events[0].widget, &c);
    // One event in all three logs together: a lost its check without raising anything.
    EXPECT_EQ(eventCount(), 1u);

    click(b.p.hwnd);
    ASSERT_TRUE(pumpUntil([&] { return logB.events.size() == 1; }));
    EXPECT_EQ(states(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(logB.params(), (std::vector<uint32_t>{1}));
    EXPECT_EQ(eventCount(), 2u);
}

TEST_F(Radiobox, TheKeyboardChecksTheFocusedBox) {
    createGroup();
    show();
    b.focus();
    // Keys go to whichever control has the focus, so the space bar is pressed only after the focus
    // has arrived at b.
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == b.p.hwnd; }));
    tapKey(VK_SPACE);
    ASSERT_TRUE(pumpUntil([&] { return logB.events.size() == 1; }));
    EXPECT_EQ(states(), (std::vector<bool>{false, true, false}));
}

TEST_F(Radiobox, SetCheckedChecksOneAndRaisesNothing) {
    createGroup();
    c.setChecked();
    EXPECT_EQ(states(), (std::vector<bool>{false, false, true}));
    // Checking the box that is already checked must not toggle it.
    c.setChecked();
    EXPECT_EQ(states(), (std::vector<bool>{false, false, true}));
    a.setChecked();
    EXPECT_EQ(states(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(eventCount(), 0u);
}

TEST_F(Radiobox, EachBoxKeepsItsOwnCopyOfTheGroup) {
    createGroup();
    // The caller's array changes after creation: the boxes do not see it.
    group.reset();
    group.append(&c);
    // The caller's array now lists only c. If b still read that array, a would keep its check; b's
    // own copy still names a.
    b.setChecked();
    EXPECT_EQ(states(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(b.p.members.size(), 3u);
}

TEST_F(Radiobox, MembersNotCreatedYetAreLeftAlone) {
    group.append(&a);
    group.append(&b);
    a.create(group, 0, 120, 20, "made");
    EXPECT_TRUE(a.checked());
    a.setChecked();  // b has no control yet
    // Creating b does not take the check from a, because b is not first in the list.
    b.create(group, 0, 120, 20, "made later");
    EXPECT_FALSE(b.checked());
    EXPECT_TRUE(a.checked());
    // b's own copy of the list names a, so a loses its check.
    b.setChecked();
    EXPECT_FALSE(a.checked());
}

TEST_F(Radiobox, ABoxWithAnEmptyGroupStartsUncheckedAndIsCheckedByAClick) {
    core::array<vexa::Radiobox*> empty;
    a.create(empty, 0, 120, 20, "alone");
    window.attach(a, 10, 10);
    EXPECT_EQ(a.p.members.size(), 0u);
    // An empty list has no first member, so creation checks nothing.
    EXPECT_FALSE(a.checked());
    a.onPress = logA.slot();
    show();
    click(a.p.hwnd);
    ASSERT_TRUE(pumpUntil([&] { return logA.events.size() == 1; }));
    EXPECT_TRUE(a.checked());
    EXPECT_EQ(logA.params(), (std::vector<uint32_t>{1}));
    EXPECT_EQ(a.p.members.size(), 0u);  // reading the group did not grow it
}

TEST_F(Radiobox, ABoxItsGroupDoesNotListIsCheckedByAClick) {
    // The group lists a and b; c was given it by mistake.
    group.append(&a);
    group.append(&b);
    a.create(group, 0, 120, 20, "a");
    b.create(group, 0, 120, 20, "b");
    c.create(group, 0, 120, 20, "c");
    window.attach(a, 10, 10);
    window.attach(b, 10, 40);
    window.attach(c, 10, 70);
    c.onPress = logC.slot();
    show();
    click(c.p.hwnd);
    ASSERT_TRUE(pumpUntil([&] { return logC.events.size() == 1; }));
    // As first in the list, a was checked at creation. The click takes that check away through c's
    // copy of the group, and checks c although that copy does not name it.
    EXPECT_EQ(states(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(logC.params(), (std::vector<uint32_t>{1}));
}

TEST_F(Radiobox, AMemberDestroyedEarlyIsLeftOutOfItsGroup) {
    // The middle box lives in storage of its own, scribbled over once it is destroyed
    // as a freed block may be: following a pointer to it then crashes.
    alignas(vexa::Radiobox) unsigned char storage[sizeof(vexa::Radiobox)];
    // Built in place so that the test decides when the destructor runs and still owns the memory
    // afterwards. The alignas above gives the raw bytes the alignment the class needs.
    auto* middle = new (storage) vexa::Radiobox;
    core::array<vexa::Radiobox*> members;
    members.append(&a);
    members.append(middle);
    members.append(&c);
    a.create(members, 0, 120, 20, "first");
    middle->create(members, 0, 120, 20, "destroyed early");
    c.create(members, 0, 120, 20, "last");
    window.attach(a, 10, 10);
    window.attach(*middle, 10, 40);
    window.attach(c, 10, 70);
    a.onPress = logA.slot();
    c.onPress = logC.slot();
    // The handle is saved now, because the object holding it is about to be overwritten.
    HWND orphan = middle->p.hwnd;
    middle->~Radiobox();
    // The pointer to middle in members dangles from here on; nothing below reads that array again.
    memset(storage, 0xA5, sizeof storage);

    show();
    click(c.p.hwnd);
    ASSERT_TRUE(pumpUntil([&] { return logC.events.size() == 1; }));
    // The destroyed box stands between a and c in the list, so unchecking a shows that c's walk
    // over its group gets past the gap.
    EXPECT_FALSE(a.checked());
    EXPECT_TRUE(c.checked());
    a.setChecked();
    EXPECT_TRUE(a.checked());
    EXPECT_FALSE(c.checked());
    // The orphaned control stays on the window and reaches nothing; the click after
    // it shows that it was handled.
    click(orphan);
    click(c.p.hwnd);
    ASSERT_TRUE(pumpUntil([&] { return logC.events.size() == 2; }));
    EXPECT_EQ(logA.events.size(), 0u);
    // a.setChecked took the check from c, so the second click on c is a change again and raises a
    // second press.
    EXPECT_EQ(logC.params(), (std::vector<uint32_t>{1, 1}));
}
