#include "app/text_fit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/utf.h"

namespace {

// The cells a text takes: one for an ASCII character, two for any other, as wide
// characters take about twice the room. Each text measured is kept, to see what was.
struct Cells {
    std::vector<std::string> measured;
};

uint32_t cellsOf(const char* text, void* context) {
    static_cast<Cells*>(context)->measured.push_back(text);
    uint32_t cells = 0, length = 0;
    while (text[length]) length++;
    for (uint32_t at = 0; at < length;) {
        uint32_t code;
        at += core::utf8_decode(text + at, length - at, &code);
        cells += code < 0x80 ? 1 : 2;
    }
    return cells;
}

}  // namespace

TEST(TextFit, TheWidestWordIsMeasuredAlone) {
    const std::string kanji = "\xE3\x82\xBC\xE3\x83\xAB\xE3\x83\xB4\xE3\x82\xA9\xE3\x83\x8A";  // ゼルヴォナ
    struct Case {
        std::string text;
        uint32_t widest;
    } cases[] = {
        {"Boing! Patching successful!", 11},
        // Paragraphs and their words: a line feed ends a word as a space does.
        {"Error: UPS patch is corrupted.\nPlease re-download.", 12},
        {"a\nbb\nccc", 3},
        // A file's name is one word, however long; wide characters take two cells.
        {"saved as \"ZARVONA (Japan).gba\".", 13},
        {"saved as " + kanji + ".gba", 14},
        {"  spaces   between  ", 7},
        {"", 0},
        {" \n \n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Cells cells;
        EXPECT_EQ(widest_word(c.text.c_str(), cellsOf, &cells), c.widest);
        // Never a space or a line feed in what is measured, and never an empty word.
        for (const std::string& word : cells.measured) {
            EXPECT_FALSE(word.empty());
            EXPECT_EQ(word.find_first_of(" \n"), std::string::npos) << word;
        }
    }
}

TEST(TextFit, EveryWordOfALongMessageIsMeasured) {
    std::string message;
    std::vector<std::string> words;
    for (uint32_t i = 0; i < 300; i++) {
        words.push_back(std::string(i % 37 + 1, 'W'));
        message += words.back() + (i % 9 == 8 ? "\n" : " ");
    }
    Cells cells;
    EXPECT_EQ(widest_word(message.c_str(), cellsOf, &cells), 37u);
    EXPECT_EQ(cells.measured, words);
}
