// The screen's text as a screen reader walks it: what a range reads, and where
// it goes when it is expanded to a unit or moved by units.
#include "screen/platform/text_ranges.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace jackpot {
namespace {

constexpr int columns = ScreenText::columns;

// The place before a cell, row and column from 1.
constexpr int at(int row, int column) { return (row - 1) * columns + column - 1; }

void write(ScreenText& text, int row, int column, const std::string& characters) {
    for (char c : characters) text.put(row, column++, static_cast<std::uint8_t>(c));
}

// A screen of a few rows: words apart by one blank and by several, a row that
// starts with blanks, a word that fills a row to its last cell, and blank rows
// between and after them.
ScreenText sample_screen() {
    ScreenText text;
    write(text, 1, 1, "Use your  own numbers");
    write(text, 2, 3, "(y or n) ?");
    write(text, 4, 75, "ending");
    return text;
}

// What the sample screen reads as a whole: each row without its trailing
// blanks, the 30 rows lines apart.
std::u16string sample_screen_text() {
    std::u16string text = u"Use your  own numbers\r\n  (y or n) ?\r\n\r\n";
    text += std::u16string(74, u' ') + u"ending";
    for (int row = 5; row <= ScreenText::rows; ++row) text += u"\r\n";
    return text;
}

TEST(TextRangesTest, TheWholeScreenReadsAsItsRowsWithoutTrailingBlanksLinesApart) {
    EXPECT_EQ(range_text(sample_screen(), whole_text()), sample_screen_text());
    std::u16string blank_screen;
    for (int row = 2; row <= ScreenText::rows; ++row) blank_screen += u"\r\n";
    EXPECT_EQ(range_text(ScreenText{}, whole_text()), blank_screen);
}

TEST(TextRangesTest, EachCellReadsAsTheCharacterItsGlyphShows) {
    ScreenText text;
    // A smiling face, the pound sign, sharp s, a box corner, the blank glyph of
    // byte 0 between two letters, and the house of byte 127.
    const std::uint8_t glyphs[] = {1, 156, 225, 201, 'a', 0, 'b', 127};
    for (int i = 0; i < 8; ++i) text.put(1, i + 1, glyphs[i]);
    EXPECT_EQ(range_text(text, {at(1, 1), at(1, 9)}), u"\u263a\u00a3\u00df\u2554a b\u2302");
}

TEST(TextRangesTest, ARangeLosesTrailingBlanksOnlyWhereItReachesTheRowsEnd) {
    const ScreenText text = sample_screen();
    struct Case {
        TextRange range;
        std::u16string reads;
    };
    const Case cases[] = {
        // Within a row, blanks and all.
        {{at(1, 4), at(1, 11)}, u" your  "},
        {{at(1, 22), at(1, 25)}, u"   "},
        // To a row's end: its trailing blanks go, and no line end follows.
        {{at(1, 11), at(2, 1)}, u"own numbers"},
        {{at(3, 1), at(4, 1)}, u""},
        // Past a row's end: the line end, then the next row from its start.
        {{at(1, 17), at(2, 6)}, u"mbers\r\n  (y "},
        {{at(2, 11), at(4, 2)}, u" ?\r\n\r\n "},
        // The last cell of a row that holds a character.
        {{at(4, 80), at(5, 1)}, u"g"},
        {{at(30, 1), text_end}, u""},
        // Empty ranges read nothing.
        {{at(1, 1), at(1, 1)}, u""},
        {{text_end, text_end}, u""},
    };
    for (const auto& [range, reads] : cases) {
        EXPECT_EQ(range_text(text, range), reads) << range.start << " to " << range.end;
    }
}

TEST(TextRangesTest, TextIsCutToTheLengthAskedFor) {
    const ScreenText text = sample_screen();
    EXPECT_EQ(range_text(text, whole_text(), 0), u"");
    EXPECT_EQ(range_text(text, whole_text(), 5), u"Use y");
    EXPECT_EQ(range_text(text, whole_text(), 23), u"Use your  own numbers\r\n");
    EXPECT_EQ(range_text(text, whole_text(), -1), sample_screen_text());
    EXPECT_EQ(range_text(text, whole_text(), 100000), sample_screen_text());
}

TEST(TextRangesTest, TheCaretIsAnEmptyRangeAtTheCursorsCellHeldToTheGrid) {
    ScreenText text;
    text.move_cursor(2, 5);
    EXPECT_EQ(caret_range(text), (TextRange{at(2, 5), at(2, 5)}));
    text.move_cursor(30, 80);
    EXPECT_EQ(caret_range(text), (TextRange{at(30, 80), at(30, 80)}));
    // A cursor past the last column (after a row was written to its end) is at
    // the row's last cell.
    text.move_cursor(3, 81);
    EXPECT_EQ(caret_range(text), (TextRange{at(3, 80), at(3, 80)}));
    EXPECT_EQ(range_at_cell(0, 0), (TextRange{0, 0}));
    EXPECT_EQ(range_at_cell(99, 99), (TextRange{at(30, 80), at(30, 80)}));
}

struct UnitCase {
    TextRange range;
    TextUnit unit;
    TextRange unit_range;
};

TEST(TextRangesTest, ARangeExpandsToTheUnitItsStartLiesIn) {
    const ScreenText text = sample_screen();
    const UnitCase cases[] = {
        // A character is its cell.
        {{at(1, 5), at(1, 5)}, TextUnit::character, {at(1, 5), at(1, 6)}},
        {{at(1, 5), at(3, 1)}, TextUnit::character, {at(1, 5), at(1, 6)}},
        // A word takes its blanks up to the next word.
        {{at(1, 1), at(1, 1)}, TextUnit::word, {at(1, 1), at(1, 5)}},
        {{at(1, 6), at(1, 6)}, TextUnit::word, {at(1, 5), at(1, 11)}},
        {{at(1, 9), at(1, 10)}, TextUnit::word, {at(1, 5), at(1, 11)}},
        {{at(1, 12), at(2, 4)}, TextUnit::word, {at(1, 11), at(1, 15)}},
        // The last word of a row ends at the row's end; blanks at a row's start
        // make a word of their own, as does a blank row.
        {{at(1, 30), at(1, 30)}, TextUnit::word, {at(1, 15), at(2, 1)}},
        {{at(2, 2), at(2, 2)}, TextUnit::word, {at(2, 1), at(2, 3)}},
        {{at(3, 40), at(3, 40)}, TextUnit::word, {at(3, 1), at(4, 1)}},
        {{at(4, 80), at(4, 80)}, TextUnit::word, {at(4, 75), at(5, 1)}},
        // A line, and a paragraph, is the row.
        {{at(2, 7), at(2, 7)}, TextUnit::line, {at(2, 1), at(3, 1)}},
        {{at(2, 7), at(4, 7)}, TextUnit::line, {at(2, 1), at(3, 1)}},
        {{at(2, 1), at(3, 1)}, TextUnit::line, {at(2, 1), at(3, 1)}},
        {{at(2, 7), at(2, 7)}, TextUnit::paragraph, {at(2, 1), at(3, 1)}},
        // A format run, a page and the document are the whole screen.
        {{at(2, 7), at(2, 9)}, TextUnit::format, whole_text()},
        {{at(2, 7), at(2, 7)}, TextUnit::page, whole_text()},
        {{at(30, 80), text_end}, TextUnit::document, whole_text()},
        // At the very end: the last unit.
        {{text_end, text_end}, TextUnit::character, {at(30, 80), text_end}},
        {{text_end, text_end}, TextUnit::word, {at(30, 1), text_end}},
        {{text_end, text_end}, TextUnit::line, {at(30, 1), text_end}},
        {{text_end, text_end}, TextUnit::document, whole_text()},
    };
    for (const auto& [range, unit, unit_range] : cases) {
        EXPECT_EQ(enclosing_unit(text, range, unit), unit_range)
            << range.start << " to " << range.end << " by unit " << static_cast<int>(unit);
    }
}

struct MoveCase {
    TextRange range;
    TextUnit unit;
    int count;
    int moved;
    TextRange arrives;
};

void expect_moves(const ScreenText& text, std::span<const MoveCase> cases) {
    for (const auto& [range, unit, count, moved, arrives] : cases) {
        TextRange moving = range;
        EXPECT_EQ(move_range(text, moving, unit, count), moved)
            << range.start << " to " << range.end << " by " << count << " of unit " << static_cast<int>(unit);
        EXPECT_EQ(moving, arrives) << range.start << " to " << range.end << " by " << count << " of unit "
                                   << static_cast<int>(unit);
    }
}

TEST(TextRangesTest, AnEmptyRangeMovesFromBoundaryToBoundaryAndStaysEmpty) {
    const ScreenText text = sample_screen();
    const MoveCase cases[] = {
        {{at(1, 5), at(1, 5)}, TextUnit::character, 3, 3, {at(1, 8), at(1, 8)}},
        {{at(1, 5), at(1, 5)}, TextUnit::character, -2, -2, {at(1, 3), at(1, 3)}},
        {{at(1, 80), at(1, 80)}, TextUnit::character, 1, 1, {at(2, 1), at(2, 1)}},
        // From inside a word, the first step forward reaches the next word,
        // the first step back this word's start.
        {{at(1, 6), at(1, 6)}, TextUnit::word, 1, 1, {at(1, 11), at(1, 11)}},
        {{at(1, 6), at(1, 6)}, TextUnit::word, -1, -1, {at(1, 5), at(1, 5)}},
        {{at(1, 15), at(1, 15)}, TextUnit::word, 2, 2, {at(2, 3), at(2, 3)}},
        {{at(2, 3), at(2, 3)}, TextUnit::word, -2, -2, {at(1, 15), at(1, 15)}},
        {{at(2, 9), at(2, 9)}, TextUnit::line, 2, 2, {at(4, 1), at(4, 1)}},
        {{at(2, 9), at(2, 9)}, TextUnit::line, -1, -1, {at(2, 1), at(2, 1)}},
        // The text's ends stop it: it moves as far as it can.
        {{at(1, 3), at(1, 3)}, TextUnit::character, -5, -2, {0, 0}},
        {{at(30, 78), at(30, 78)}, TextUnit::character, 5, 3, {text_end, text_end}},
        {{at(29, 5), at(29, 5)}, TextUnit::line, 4, 2, {text_end, text_end}},
        {{at(1, 2), at(1, 2)}, TextUnit::document, 1, 1, {text_end, text_end}},
        {{text_end, text_end}, TextUnit::document, -1, -1, {0, 0}},
        {{0, 0}, TextUnit::word, -1, 0, {0, 0}},
        {{text_end, text_end}, TextUnit::line, 1, 0, {text_end, text_end}},
        // No count, no move.
        {{at(1, 6), at(1, 6)}, TextUnit::word, 0, 0, {at(1, 6), at(1, 6)}},
    };
    expect_moves(text, cases);
}

TEST(TextRangesTest, ARangeMovesFromItsStartsUnitAndBecomesTheUnitItArrivesAt) {
    const ScreenText text = sample_screen();
    const MoveCase cases[] = {
        {{at(1, 5), at(1, 11)}, TextUnit::word, 1, 1, {at(1, 11), at(1, 15)}},
        // A range inside a word goes from the word's start.
        {{at(1, 6), at(1, 8)}, TextUnit::word, 1, 1, {at(1, 11), at(1, 15)}},
        {{at(1, 6), at(1, 8)}, TextUnit::word, -1, -1, {at(1, 1), at(1, 5)}},
        {{at(1, 6), at(3, 8)}, TextUnit::line, 3, 3, {at(4, 1), at(5, 1)}},
        {{at(4, 1), at(5, 1)}, TextUnit::line, -3, -3, {at(1, 1), at(2, 1)}},
        {{at(1, 2), at(1, 3)}, TextUnit::character, 79, 79, {at(2, 1), at(2, 2)}},
        // Never to the empty place after the last unit: the last line is as
        // far as a line goes, and the whole screen cannot move at all.
        {{at(28, 1), at(29, 1)}, TextUnit::line, 5, 2, {at(30, 1), text_end}},
        {{at(30, 1), text_end}, TextUnit::line, 1, 0, {at(30, 1), text_end}},
        {whole_text(), TextUnit::document, 1, 0, whole_text()},
        {{at(1, 6), at(1, 8)}, TextUnit::line, -1, 0, {at(1, 6), at(1, 8)}},
        // No count, no move.
        {{at(1, 6), at(1, 8)}, TextUnit::word, 0, 0, {at(1, 6), at(1, 8)}},
    };
    expect_moves(text, cases);
}

TEST(TextRangesTest, AnEndMovesByUnitBoundariesAndTakesTheOtherAlongWhenItPassesIt) {
    const ScreenText text = sample_screen();
    struct Case {
        TextRange range;
        RangeEnd end;
        TextUnit unit;
        int count;
        int moved;
        TextRange arrives;
    };
    const Case cases[] = {
        {{at(1, 1), at(1, 1)}, RangeEnd::end, TextUnit::word, 2, 2, {at(1, 1), at(1, 11)}},
        {{at(1, 1), at(1, 5)}, RangeEnd::end, TextUnit::line, 1, 1, {at(1, 1), at(2, 1)}},
        {{at(2, 4), at(2, 6)}, RangeEnd::start, TextUnit::line, -1, -1, {at(2, 1), at(2, 6)}},
        {{at(2, 4), at(2, 6)}, RangeEnd::start, TextUnit::character, -4, -4, {at(1, 80), at(2, 6)}},
        // Past the other end: the range becomes empty where this end arrives.
        {{at(2, 4), at(2, 6)}, RangeEnd::start, TextUnit::line, 1, 1, {at(3, 1), at(3, 1)}},
        {{at(2, 4), at(2, 6)}, RangeEnd::end, TextUnit::word, -3, -3, {at(1, 15), at(1, 15)}},
        // Held by the text's ends.
        {{at(30, 70), at(30, 75)}, RangeEnd::end, TextUnit::line, 3, 1, {at(30, 70), text_end}},
        {{at(1, 3), at(1, 4)}, RangeEnd::start, TextUnit::document, -1, -1, {0, at(1, 4)}},
        {{0, at(1, 4)}, RangeEnd::start, TextUnit::character, -1, 0, {0, at(1, 4)}},
    };
    for (const auto& [range, end, unit, count, moved, arrives] : cases) {
        TextRange moving = range;
        EXPECT_EQ(move_range_end(text, moving, end, unit, count), moved) << range.start << " to " << range.end;
        EXPECT_EQ(moving, arrives) << range.start << " to " << range.end;
    }
}

TEST(TextRangesTest, AnEndPutAtAPlaceTakesTheOtherAlongWhenItPassesIt) {
    TextRange range{at(2, 1), at(3, 1)};
    set_range_end(range, RangeEnd::end, at(2, 40));
    EXPECT_EQ(range, (TextRange{at(2, 1), at(2, 40)}));
    set_range_end(range, RangeEnd::start, at(1, 1));
    EXPECT_EQ(range, (TextRange{at(1, 1), at(2, 40)}));
    set_range_end(range, RangeEnd::start, at(5, 1));
    EXPECT_EQ(range, (TextRange{at(5, 1), at(5, 1)}));
    set_range_end(range, RangeEnd::end, at(4, 1));
    EXPECT_EQ(range, (TextRange{at(4, 1), at(4, 1)}));
    set_range_end(range, RangeEnd::end, text_end + 5);
    EXPECT_EQ(range, (TextRange{at(4, 1), text_end}));
    EXPECT_EQ(range_end(range, RangeEnd::start), at(4, 1));
    EXPECT_EQ(range_end(range, RangeEnd::end), text_end);
}

TEST(TextRangesTest, TextIsFoundWithinTheRangeInTheCellsOfOneRow) {
    ScreenText text = sample_screen();
    write(text, 6, 1, "own numbers or Lucky Dip");
    struct Case {
        TextRange within;
        std::u16string wanted;
        bool backward;
        bool ignore_case;
        std::optional<TextRange> found;
    };
    const Case cases[] = {
        {whole_text(), u"own", false, false, TextRange{at(1, 11), at(1, 14)}},
        {whole_text(), u"own", true, false, TextRange{at(6, 1), at(6, 4)}},
        {whole_text(), u"or", false, false, TextRange{at(2, 6), at(2, 8)}},
        {{at(2, 7), text_end}, u"or", false, false, TextRange{at(6, 13), at(6, 15)}},
        // Only wholly inside the range.
        {{at(1, 12), at(6, 3)}, u"own", false, false, std::nullopt},
        {{at(1, 11), at(1, 14)}, u"own", true, false, TextRange{at(1, 11), at(1, 14)}},
        // Letters in either case, when asked.
        {whole_text(), u"lucky dip", false, false, std::nullopt},
        {whole_text(), u"lucky dip", false, true, TextRange{at(6, 16), at(6, 25)}},
        {whole_text(), u"USE", true, true, TextRange{at(1, 1), at(1, 4)}},
        // Blanks are characters too, but a row's end is no blank.
        {whole_text(), u"your  own", false, false, TextRange{at(1, 5), at(1, 14)}},
        {whole_text(), u"ending ", false, false, std::nullopt},
        {whole_text(), u"ending\r\n", false, false, std::nullopt},
        {whole_text(), u"", false, false, std::nullopt},
        {whole_text(), u"nowhere", false, false, std::nullopt},
    };
    for (const auto& [within, wanted, backward, ignore_case, found] : cases) {
        EXPECT_EQ(find_text(text, within, wanted, backward, ignore_case), found)
            << std::string(wanted.begin(), wanted.end()) << (backward ? " backward" : "")
            << (ignore_case ? " in any case" : "");
    }
}

TEST(TextRangesTest, ARangeLiesOnTheCellsOfEachRowItHoldsACellOf) {
    EXPECT_EQ(row_spans({at(2, 5), at(2, 9)}), (std::vector<RowSpan>{{2, 5, 8}}));
    EXPECT_EQ(row_spans({at(2, 75), at(4, 3)}), (std::vector<RowSpan>{{2, 75, 80}, {3, 1, 80}, {4, 1, 2}}));
    EXPECT_EQ(row_spans({at(29, 1), text_end}), (std::vector<RowSpan>{{29, 1, 80}, {30, 1, 80}}));
    EXPECT_TRUE(row_spans({at(2, 5), at(2, 5)}).empty());
}

}  // namespace
}  // namespace jackpot
