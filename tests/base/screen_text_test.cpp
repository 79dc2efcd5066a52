/*
 * Tests the 80-column, 30-row screen grid with its 1-based cursor. It starts blank with the cursor
 * at 1,1, ignores writes outside rows 1–30 and columns 1–80 and reads those cells as blank, and
 * scrolls rows up with blank rows coming in at the bottom. Its change count grows only when a
 * glyph or the cursor actually differs.
 */
#include "base/screen_text.h"

#include <gtest/gtest.h>

namespace jackpot {
namespace {

TEST(ScreenTextTest, StartsBlankWithTheCursorHome) {
    const ScreenText text;
    EXPECT_EQ(text.row_utf8(1), std::string(80, ' '));
    EXPECT_EQ(text.row_utf8(30), std::string(80, ' '));
    EXPECT_EQ(text.cursor_row(), 1);
    EXPECT_EQ(text.cursor_column(), 1);
}

TEST(ScreenTextTest, CellsOffTheGridAreLeftAloneAndReadBlank) {
    ScreenText text;
    for (const auto& [row, column] : {std::pair{0, 1}, {31, 1}, {1, 0}, {1, 81}, {-5, -5}}) {
        text.put(row, column, 'x');
        EXPECT_EQ(text.at(row, column), ' ');
    }
    EXPECT_EQ(text.changes(), 0u);
    // Equality with a fresh grid shows that neither a cell nor the cursor moved.
    EXPECT_TRUE(text == ScreenText{});
}

TEST(ScreenTextTest, ScrollingMovesRowsUpAndBringsInBlankOnes) {
    ScreenText text;
    for (int row = 1; row <= 30; ++row) text.put(row, 1, static_cast<std::uint8_t>('A' + row - 1));
    // Scrolling by 2 brings row 3 ('C') to row 1 and row 30 to row 28.
    text.scroll_up(2);
    EXPECT_EQ(text.at(1, 1), 'C');
    EXPECT_EQ(text.at(28, 1), '^');  // the 30th letter from A
    EXPECT_EQ(text.at(29, 1), ' ');
    EXPECT_EQ(text.at(30, 1), ' ');
    // A scroll of more than the 30 rows blanks the whole grid.
    text.scroll_up(40);
    EXPECT_EQ(text.at(1, 1), ' ');
}

TEST(ScreenTextTest, CountsOnlyRealChanges) {
    ScreenText text;
    text.put(3, 4, 'q');
    const std::uint64_t after_one = text.changes();
    EXPECT_GT(after_one, 0u);
    text.put(3, 4, 'q');
    text.move_cursor(1, 1);
    text.scroll_up(0);
    EXPECT_EQ(text.changes(), after_one) << "the same glyph, the same cursor, no scroll";
    text.move_cursor(3, 5);
    EXPECT_GT(text.changes(), after_one);
}

}  // namespace
}  // namespace jackpot
