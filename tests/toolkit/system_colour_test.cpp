// The system's colours as the player has set them, read while the program runs.

#include "toolkit/system_colour.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

// Sets the button face for the test's life, then puts the player's colour back.
class ButtonFace {
public:
    explicit ButtonFace(COLORREF colour) : previous(GetSysColor(COLOR_BTNFACE)) { set(colour); }
    ~ButtonFace() { set(previous); }
    ButtonFace(const ButtonFace&) = delete;
    ButtonFace& operator=(const ButtonFace&) = delete;

private:
    static void set(COLORREF colour) {
        const int element = COLOR_BTNFACE;
        SetSysColors(1, &element, &colour);
    }
    COLORREF previous;
};

}  // namespace

TEST(SystemColour, TheButtonFaceAsRedGreenBlue) {
    // Three different channels, so that an order mixed up shows.
    const struct {
        COLORREF set;
        uint32_t read;
    } cases[] = {{RGB(0x10, 0x20, 0x30), 0x102030}, {RGB(0xF0, 0x80, 0x01), 0xF08001}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read);
        ButtonFace face(c.set);
        ASSERT_EQ(GetSysColor(COLOR_BTNFACE), c.set);
        EXPECT_EQ(vexa::systemColour(vexa::SystemColour::buttonFace), c.read);
    }
}
