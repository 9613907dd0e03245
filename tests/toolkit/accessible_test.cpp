// What screen readers read of the toolkit's windows and controls through MSAA: the
// children of a window, each answering for itself, and a control with items of its own
// answering for itself only.

#include "toolkit/windows/accessible.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <oleacc.h>

#include <vector>

#include "tests/support/accessibility.h"
#include "tests/support/gui.h"
#include "toolkit/button.h"
#include "toolkit/checkbox.h"
#include "toolkit/editbox.h"
#include "toolkit/label.h"
#include "toolkit/listbox.h"
#include "toolkit/progressbar.h"
#include "toolkit/radiobox.h"
#include "toolkit/toolkit.h"
#include "toolkit/window.h"
#include "toolkit/windows/button.h"
#include "toolkit/windows/checkbox.h"
#include "toolkit/windows/editbox.h"
#include "toolkit/windows/label.h"
#include "toolkit/windows/listbox.h"
#include "toolkit/windows/progressbar.h"
#include "toolkit/windows/radiobox.h"
#include "toolkit/windows/window.h"

namespace {

class Accessible : public testing::Test {
protected:
    static void SetUpTestSuite() { vexa::toolkit().init(); }
};

size_t childWindowCount(HWND parent) {
    size_t count = 0;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) count++;
    return count;
}

}  // namespace

// A screen reader walking a window finds each of its controls answering name, role and
// state, as in a message box: the message a static text named with it, the default
// button described by it. The window's own name and description stay its own.
TEST_F(Accessible, EveryChildOfAWindowAnswersNameRoleAndState) {
    vexa::Window window;
    window.create(vexa::Window::Centered, 320, 160, "Patcher not patched");
    vexa::Label message;
    message.create(0, 300, 18, "Wrong ROM.");
    vexa::Label label;
    label.create(0, 80, 18, "ROM:");
    vexa::Editbox field;
    field.create(0, 200, 22, "zarvona.gba");
    vexa::Button ok;
    ok.create(0, 80, 24, "&OK");
    window.attach(message, 10, 10);
    window.attach(label, 10, 40);
    window.attach(field, 90, 40);
    window.attach(ok, 120, 90);
    ok.setAccessibleDescription("Wrong ROM.");
    ASSERT_TRUE(showInFront(window));
    ok.focus();
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == ok.p.hwnd; }));

    // Alerted, the window is a dialog described by its message; its children stay theirs.
    for (bool alerted : {false, true}) {
        SCOPED_TRACE(alerted);
        if (alerted) window.alert("Wrong ROM.");
        std::vector<driver::accessible_object> children = driver::accessible_children(window.p.hwnd);
        ASSERT_EQ(children.size(), childWindowCount(window.p.hwnd));
        for (const driver::accessible_object& child : children) {
            EXPECT_TRUE(child.found);
            EXPECT_TRUE(child.answers);
            EXPECT_NE(child.role, 0);
            EXPECT_NE(child.name, "Patcher not patched");
        }
        // The window's own hidden status bar comes first, then the controls in the order of Tab.
        ASSERT_EQ(children.size(), 5u);
        EXPECT_TRUE(children[0].state & STATE_SYSTEM_INVISIBLE);
        EXPECT_EQ(children[1].name, "Wrong ROM.");
        EXPECT_EQ(children[1].role, ROLE_SYSTEM_STATICTEXT);
        EXPECT_FALSE(children[1].state & STATE_SYSTEM_INVISIBLE);
        EXPECT_EQ(children[2].name, "ROM:");
        EXPECT_EQ(children[2].role, ROLE_SYSTEM_STATICTEXT);
        EXPECT_EQ(children[3].name, "ROM:");
        EXPECT_EQ(children[3].role, ROLE_SYSTEM_TEXT);
        EXPECT_EQ(children[3].description, "");
        EXPECT_TRUE(children[3].state & STATE_SYSTEM_FOCUSABLE);
        EXPECT_FALSE(children[3].state & STATE_SYSTEM_FOCUSED);
        EXPECT_EQ(children[4].name, "OK");
        EXPECT_EQ(children[4].role, ROLE_SYSTEM_PUSHBUTTON);
        EXPECT_EQ(children[4].description, "Wrong ROM.");
        EXPECT_TRUE(children[4].state & STATE_SYSTEM_FOCUSED);
        driver::accessible_object self = driver::accessible_of(window.p.hwnd);
        EXPECT_EQ(self.name, "Patcher not patched");
        EXPECT_EQ(self.role, alerted ? ROLE_SYSTEM_DIALOG : ROLE_SYSTEM_CLIENT);
        EXPECT_EQ(self.description, alerted ? "Wrong ROM." : "");
    }

    // A description given back is gone.
    ok.setAccessibleDescription(nullptr);
    EXPECT_EQ(driver::accessible_of(ok.p.hwnd).description, "");
    EXPECT_EQ(driver::accessible_of(ok.p.hwnd).name, "OK");
}

// Each kind of control reports the role Windows derives for it, which Wine does for
// edit fields only, and a check box or radio button its check among its states.
TEST_F(Accessible, ControlsReportTheirRolesAndTheirCheck) {
    vexa::Window window;
    window.create(vexa::Window::Centered, 320, 200, "roles");
    vexa::Label label;
    label.create(0, 100, 18, "ROM:");
    vexa::Editbox field;
    field.create(0, 200, 22, "zarvona.gba");
    vexa::Button button;
    button.create(0, 80, 24, "Browse");
    vexa::Checkbox backup;
    backup.create(0, 150, 20, "Make a backup copy");
    core::array<vexa::Radiobox*> group;
    vexa::Radiobox first, second;
    group.append(&first);
    group.append(&second);
    first.create(group, 0, 100, 20, "First");
    second.create(group, 0, 100, 20, "Second");
    window.attach(label, 10, 10);
    window.attach(field, 110, 10);
    window.attach(button, 10, 40);
    window.attach(backup, 10, 70);
    window.attach(first, 10, 100);
    window.attach(second, 10, 130);
    ASSERT_TRUE(showInFront(window));
    struct {
        HWND control;
        long role;
        bool checked;
    } cases[] = {
        {label.p.hwnd, ROLE_SYSTEM_STATICTEXT, false},  {field.p.hwnd, ROLE_SYSTEM_TEXT, false},
        {button.p.hwnd, ROLE_SYSTEM_PUSHBUTTON, false}, {backup.p.hwnd, ROLE_SYSTEM_CHECKBUTTON, false},
        {first.p.hwnd, ROLE_SYSTEM_RADIOBUTTON, true},  {second.p.hwnd, ROLE_SYSTEM_RADIOBUTTON, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role);
        driver::accessible_object read = driver::accessible_of(c.control);
        EXPECT_EQ(read.role, c.role);
        EXPECT_EQ((read.state & STATE_SYSTEM_CHECKED) != 0, c.checked);
    }
    backup.setChecked(true);
    second.setChecked();
    EXPECT_TRUE(driver::accessible_of(backup.p.hwnd).state & STATE_SYSTEM_CHECKED);
    EXPECT_TRUE(driver::accessible_of(second.p.hwnd).state & STATE_SYSTEM_CHECKED);
    EXPECT_FALSE(driver::accessible_of(first.p.hwnd).state & STATE_SYSTEM_CHECKED);
}

// A screen reader hears how full a bar is as its value, and the name the program gives it.
TEST_F(Accessible, AProgressBarAnswersHowFullItIsAsItsValue) {
    vexa::Window window;
    window.create(vexa::Window::Centered, 240, 60, "bar");
    vexa::Progressbar bar;
    bar.create(0, 200, 20);
    bar.setAccessibleName("Reading the ROM...");
    window.attach(bar, 10, 10);
    ASSERT_TRUE(showInFront(window));
    struct {
        uint32_t position;
        const char* value;
    } cases[] = {{0, "0%"}, {40, "40%"}, {99, "99%"}, {100, "100%"}, {150, "100%"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        bar.setPosition(c.position);
        driver::accessible_object read = driver::accessible_of(bar.p.hwnd);
        EXPECT_EQ(read.role, ROLE_SYSTEM_PROGRESSBAR);
        EXPECT_EQ(read.value, c.value);
        EXPECT_EQ(read.name, "Reading the ROM...");
    }
}

// A list named by the program answers that name for itself, never for each of its
// elements, which keep what the system answers for them.
TEST_F(Accessible, AControlWithItemsAnswersItsOwnNameForItselfOnly) {
    vexa::Window window;
    window.create(vexa::Window::Centered, 320, 160, "list");
    vexa::Listbox list;
    list.create(vexa::Listbox::Header, 300, 120, "Name\tSize", "a.gba\t4 MiB\nb.gba\t8 MiB");
    window.attach(list, 10, 10);
    ASSERT_TRUE(showInFront(window));
    std::vector<driver::accessible_object> before = driver::accessible_children(list.p.hwnd);
    ASSERT_FALSE(before.empty());

    list.setAccessibleName("ROMs in the archive");
    list.setAccessibleDescription("Choose one");
    driver::accessible_object self = driver::accessible_of(list.p.hwnd);
    EXPECT_EQ(self.name, "ROMs in the archive");
    EXPECT_EQ(self.description, "Choose one");
    std::vector<driver::accessible_object> after = driver::accessible_children(list.p.hwnd);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(after[i].name, before[i].name);
        EXPECT_EQ(after[i].description, before[i].description);
        EXPECT_EQ(after[i].role, before[i].role);
    }
}
