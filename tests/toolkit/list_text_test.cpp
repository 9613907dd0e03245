/*
 * Checks how the texts given to a list are cut up: a header into titles and a row into cells at
 * tabs, a whole text into rows at line feeds. Each function fills a vector passed in by the caller
 * and replaces what it held, which the tests exercise by reusing one vector. Empty or null input
 * gives one empty title or cell, but no row.
 */
#include "toolkit/list_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies the strings into standard ones, so that a whole list compares and prints in one
// expectation.
std::vector<std::string> texts(core::vector<core::string>& list) {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < list.size(); i++) out.push_back(list[i].data());
    return out;
}

using Texts = std::vector<std::string>;

}  // namespace

TEST(ListText, ColumnsAreTheTitlesBetweenTabsAndThereIsAlwaysOne) {
    core::vector<core::string> titles;
    libvexa::splitColumns(titles, "Name\tSize\tType");
    EXPECT_EQ(texts(titles), (Texts{"Name", "Size", "Type"}));
    // Three tabs make four titles, the last one empty because nothing follows the final tab.
    libvexa::splitColumns(titles, "Name\t\tType\t");  // empty titles count
    EXPECT_EQ(texts(titles), (Texts{"Name", "", "Type", ""}));
    libvexa::splitColumns(titles, "");
    EXPECT_EQ(texts(titles), (Texts{""}));
    libvexa::splitColumns(titles, nullptr);
    EXPECT_EQ(texts(titles), (Texts{""}));
    // The literal is split before the e because a hex escape takes in every hex digit that follows
    // it.
    libvexa::splitColumns(titles,
                          "Datei \xE2\x80\x93 Gr\xC3\xB6\xC3\x9F"
                          "e");  // UTF-8 stays whole
    EXPECT_EQ(texts(titles), (Texts{"Datei \xE2\x80\x93 Gr\xC3\xB6\xC3\x9F"
                                    "e"}));
}

TEST(ListText, RowsAreTheLinesAndAnEmptyTextHasNone) {
    core::vector<core::string> rows;
    libvexa::splitRows(rows, "a\tb\nc\td");
    // The tabs stay in the rows, for splitCells to cut later.
    EXPECT_EQ(texts(rows), (Texts{"a\tb", "c\td"}));
    libvexa::splitRows(rows, "one\n\nthree");  // an empty line is an empty row
    EXPECT_EQ(texts(rows), (Texts{"one", "", "three"}));
    libvexa::splitRows(rows, "");
    EXPECT_EQ(rows.size(), 0u);
    libvexa::splitRows(rows, "x");
    // The row from the call before must be gone: null clears the vector too.
    libvexa::splitRows(rows, nullptr);
    EXPECT_EQ(rows.size(), 0u);
}

TEST(ListText, CellsBeyondTheLastColumnAreDropped) {
    core::vector<core::string> cells;
    libvexa::splitCells(cells, "a\tb\tc\td\te", 3);
    EXPECT_EQ(texts(cells), (Texts{"a", "b", "c"}));
    libvexa::splitCells(cells, "a\tb", 3);  // fewer: only those
    EXPECT_EQ(texts(cells), (Texts{"a", "b"}));
    libvexa::splitCells(cells, "a\t\tc", 3);
    EXPECT_EQ(texts(cells), (Texts{"a", "", "c"}));
    libvexa::splitCells(cells, "", 2);  // an empty row has one empty cell
    EXPECT_EQ(texts(cells), (Texts{""}));
    libvexa::splitCells(cells, nullptr, 2);
    EXPECT_EQ(texts(cells), (Texts{""}));
    libvexa::splitCells(cells, "a\tb", 0);  // no column, no cell
    EXPECT_EQ(cells.size(), 0u);
}
