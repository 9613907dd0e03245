#include "app/text_fit.h"

#include <gtest/gtest.h>

#include <string>

#include "core/utf.h"

namespace {

// The cells a line takes: one for an ASCII character, two for any other, as wide
// characters take about twice the room.
uint32_t cellsOf(const char* text) {
    uint32_t cells = 0, length = 0;
    while (text[length]) length++;
    for (uint32_t at = 0; at < length;) {
        uint32_t code;
        at += core::utf8_decode(text + at, length - at, &code);
        cells += code < 0x80 ? 1 : 2;
    }
    return cells;
}

// A line fits when it takes at most *context cells.
bool fitsCells(const char* text, void* context) {
    return cellsOf(text) <= *static_cast<uint32_t*>(context);
}

}  // namespace

TEST(TextFit, ShortensALineInTheMiddleUntilItFits) {
    const std::string kanji = "\xE3\x82\xBC\xE3\x83\xAB\xE3\x83\xB4\xE3\x82\xA9\xE3\x83\x8A";  // ゼルヴォナ
    const std::string dots = "\xE2\x80\xA6";
    struct Case {
        std::string line;
        uint32_t cells;
        std::string shown;
    } cases[] = {
        {"ZARVONA (Japan).gba", 19, "ZARVONA (Japan).gba"},
        {"ZARVONA (Japan).gba", 100, "ZARVONA (Japan).gba"},
        // The ellipsis takes two cells; the start keeps the odd character.
        {"ZARVONA (Japan).gba", 18, "ZARVONA " + dots + "pan).gba"},
        {"ZARVONA (Japan).gba", 11, "ZARVO" + dots + ".gba"},
        {"ZARVONA (Japan).gba", 3, "Z" + dots},
        {"ZARVONA (Japan).gba", 2, dots},
        {"ZARVONA (Japan).gba", 0, dots},
        // Wide characters are kept whole.
        {kanji + ".gba", 14, kanji + ".gba"},
        {kanji + ".gba", 13, "\xE3\x82\xBC\xE3\x83\xAB\xE3\x83\xB4\xE3\x82\xA9" + dots + "gba"},
        {kanji + ".gba", 12, "\xE3\x82\xBC\xE3\x83\xAB\xE3\x83\xB4" + dots + "gba"},
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line + " in " + std::to_string(c.cells));
        uint32_t cells = c.cells;
        core::string shown = fit_line(c.line.c_str(), fitsCells, &cells);
        EXPECT_EQ(std::string(shown.data()), c.shown);
    }
}

TEST(TextFit, EveryLongLineFitsAndKeepsItsEnds) {
    // Names of up to 255 characters, the longest a file may have, of either kind.
    for (const std::string& unit : {std::string("W"), std::string("\xE3\x83\xAD")}) {
        for (uint32_t count = 1; count <= 255; count += 7) {
            std::string line;
            for (uint32_t i = 0; i < count; i++) line += unit;
            line += ".gba";
            for (uint32_t cells : {24u, 40u, 77u}) {
                SCOPED_TRACE(testing::Message() << count << " x " << unit << " in " << cells);
                core::string shown = fit_line(line.c_str(), fitsCells, &cells);
                EXPECT_TRUE(fitsCells(shown.data(), &cells));
                std::string text = shown.data();
                if (text == line) continue;
                // Shortened around an ellipsis, keeping both ends, and no more than one
                // character shorter than the room allows.
                EXPECT_NE(text.find("\xE2\x80\xA6"), std::string::npos);
                EXPECT_EQ(text.compare(0, unit.size(), unit), 0);
                EXPECT_EQ(text.substr(text.size() - 3), "gba");
                EXPECT_GE(cellsOf(text.c_str()) + 1, cells);
            }
        }
    }
}
