// Text output read back from the pixels: wrapping, scrolling, the deferred line
// end, tabs, control bytes, the cursor mark and clearing.
#include <string>

#include "support/expected_colours.h"
#include "support/expected_glyphs.h"
#include "support/screen_fixture.h"

namespace jackpot::testing {
namespace {

using TextOutputTest = ScreenTest;

// Letters cycle from first through the alphabet, wrapping after 'Z': repeated(28) is "A" to "Z"
// then "AB", so wrapped or scrolled pieces can be told apart by their contents.
std::string repeated(int count, char first = 'A') {
    std::string text;
    for (int i = 0; i < count; ++i) text.push_back(static_cast<char>(first + i % 26));
    return text;
}

// Fills every row with its own letter so that scrolling shows which rows moved.
void fill_rows(Screen& screen) {
    // Row r gets three copies of 'a' + r - 1, so row 1 shows "aaa" and row 2 "bbb"; after a
    // one-row scroll, row 1 shows "bbb".
    for (int row = 1; row <= 30; ++row) {
        set_cursor(screen, row, 1);
        print_text(screen, std::string(3, static_cast<char>('a' + row - 1 % 26)), false);
    }
}

TEST_F(TextOutputTest, TextAfterOpeningStartsTopLeftInWhiteOnBlack) {
    print_text(screen, "ABC", false);
    // Nothing has set a colour yet, so the opening defaults apply: foreground 15 on background 0.
    EXPECT_TRUE(shows(decoded(), ExpectedScreen{.texts = {{1, 1, "ABC", 15}}, .background = 0}));
    EXPECT_EQ(get_cursor(screen), (CursorPosition{1, 4}));
}

TEST_F(TextOutputTest, EightyCharactersWithLineEndLeaveAnEmptyRowBelow) {
    // The 80th character fills the row, and the line end then moves down twice, so row 2 stays
    // empty and the cursor lands on row 3.
    print_text(screen, repeated(80), true);
    DecodedScreen shown = decoded();
    EXPECT_EQ(shown.row_text(1), repeated(80));
    EXPECT_EQ(shown.row_text(2), "");
    EXPECT_EQ(get_cursor(screen), (CursorPosition{3, 1}));
}

TEST_F(TextOutputTest, LongTextOnTheBottomRowScrollsBeforeTheWrappedPart) {
    print_text(screen, "top", false);
    set_cursor(screen, 30, 1);
    // 100 characters from column 1 of row 30: 80 fill the bottom row, the screen scrolls once, and
    // the last 20 go on the new bottom row, leaving the cursor at column 21.
    const std::string text = repeated(100);
    print_text(screen, text, false);
    DecodedScreen shown = decoded();
    EXPECT_EQ(shown.row_text(29), text.substr(0, 80));
    EXPECT_EQ(shown.row_text(30), text.substr(80));
    EXPECT_EQ(shown.row_text(1), "");  // "top" scrolled off
    EXPECT_EQ(get_cursor(screen), (CursorPosition{30, 21}));
}

TEST_F(TextOutputTest, NewlineOnTheBottomRowScrollsAtOnce) {
    fill_rows(screen);
    // Colour 4 is set only to show that the row opened by the scroll is not painted in the text
    // colour.
    set_color(screen, 4);
    set_cursor(screen, 30, 5);
    print_newline(screen);
    // Every row has moved up by one; the new bottom row is blank in the
    // background colour, whatever the colour of text.
    ExpectedScreen expected;
    for (int row = 1; row <= 29; ++row) {
        // After one scroll, row r holds what row r + 1 held, which is 'a' + r, so row 1 expects
        // "bbb"; row 30 is left out because it is blank.
        expected.texts.push_back({row, 1, std::string(3, static_cast<char>('a' + row)), 15});
    }
    EXPECT_TRUE(shows(decoded(), expected));
    EXPECT_EQ(get_cursor(screen), (CursorPosition{30, 1}));
}

TEST_F(TextOutputTest, BottomRightCharacterDefersItsLineEndUntilTheNextWrite) {
    fill_rows(screen);
    set_cursor(screen, 30, 78);
    // "xyz" fills columns 78 to 80; the cursor stays on column 80 with its line end pending
    // instead of scrolling at once.
    print_text(screen, "xyz", false);
    EXPECT_EQ(decoded().row_text(1), "aaa");  // no scroll yet
    EXPECT_EQ(get_cursor(screen), (CursorPosition{30, 80}));

    // The pending line end is carried out before "next" is drawn: one scroll moves "xyz" up to row
    // 29, and "next" starts at column 1 of row 30.
    print_text(screen, "next", false);
    DecodedScreen shown = decoded();
    EXPECT_EQ(shown.row_text(1), "bbb");
    EXPECT_EQ(shown.text(29, 78, 80), "xyz");
    EXPECT_EQ(shown.row_text(30), "next");
    EXPECT_EQ(get_cursor(screen), (CursorPosition{30, 5}));
}

TEST_F(TextOutputTest, PendingLineEndIsCarriedOutByTabAndDroppedByCursorOrClear) {
    struct Case {
        const char* name;
        void (*after)(Screen&);
        bool scrolls;
        CursorPosition cursor;
    };
    // set_cursor(s, 0, 0) keeps both coordinates, so only its effect on the pending line end is
    // tested; the cursor stays at row 30, column 80.
    const Case cases[] = {
        {"print_tab", [](Screen& s) { print_tab(s, 3); }, true, {30, 3}},
        {"settle_cursor", [](Screen& s) { settle_cursor(s); }, true, {30, 1}},
        {"set_cursor", [](Screen& s) { set_cursor(s, 0, 0); }, false, {30, 80}},
        {"empty print_text", [](Screen& s) { print_text(s, "", false); }, false, {30, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a cleared, refilled screen so that row 1 reads "aaa" unless that
        // case scrolls.
        clear_screen(screen);
        fill_rows(screen);
        set_cursor(screen, 30, 80);
        print_text(screen, "z", false);
        c.after(screen);
        EXPECT_EQ(decoded().row_text(1), c.scrolls ? "bbb" : "aaa");
        EXPECT_EQ(get_cursor(screen), c.cursor);
        // A later write shows whether the line end is still pending.
        print_text(screen, "w", false);
        const CursorPosition after_write = get_cursor(screen);
        // c.name is a const char*, so it is turned into a string for a comparison by contents.
        if (c.name == std::string("empty print_text")) {
            // The empty write left the line end pending: "w" first scrolls, then lands at column 1
            // of the fresh bottom row, so the cursor is at column 2.
            EXPECT_EQ(after_write, (CursorPosition{30, 2}));
            EXPECT_EQ(decoded().row_text(30), "w");
        }
    }
    clear_screen(screen);
    set_cursor(screen, 30, 80);
    print_text(screen, "z", false);
    // Clearing drops the pending line end: "q" goes to row 1 without a scroll.
    clear_screen(screen);
    EXPECT_EQ(get_cursor(screen), (CursorPosition{1, 1}));
    print_text(screen, "q", false);
    EXPECT_EQ(decoded().row_text(1), "q");
}

TEST_F(TextOutputTest, PrintTabMovesRightOrToTheNextLine) {
    struct Case {
        int start_column;
        int tab;
        CursorPosition expected;
    };
    // Tab columns outside 1 to 80 (81, 160, -2) act as column 1; a tab column left of the cursor
    // moves to that column on the next row, and one equal to the cursor column stays put.
    const Case cases[] = {
        {1, 3, {5, 3}},  {5, 3, {6, 3}},   {3, 3, {5, 3}},  {1, 81, {5, 1}},
        {5, 81, {6, 1}}, {5, 160, {6, 1}}, {5, -2, {6, 1}}, {1, 80, {5, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "from column " << c.start_column << " tab " << c.tab);
        set_cursor(screen, 5, c.start_column);
        print_tab(screen, c.tab);
        EXPECT_EQ(get_cursor(screen), c.expected);
    }
    // The skipped cells keep what they showed.
    set_cursor(screen, 10, 1);
    print_text(screen, "keep", false);
    set_cursor(screen, 10, 1);
    // A tab only moves the cursor; it draws nothing over the cells it skips.
    print_tab(screen, 4);
    EXPECT_EQ(decoded().row_text(10), "keep");
}

TEST_F(TextOutputTest, TabByteWritesBlanksToTheNextTabStop) {
    set_cursor(screen, 2, 1);
    print_text(screen, "\tX", false);
    // Tab stops fall every 8 columns from column 1, so a tab from column 1 goes to column 9.
    EXPECT_EQ(decoded().text(2, 9, 9), "X");
    EXPECT_EQ(get_cursor(screen), (CursorPosition{2, 10}));

    // The blanks are drawn: they overwrite what was there.
    set_cursor(screen, 3, 1);
    print_text(screen, repeated(12), false);
    set_cursor(screen, 3, 3);
    print_text(screen, "\t", false);
    // From column 3 the tab blanks columns 3 to 8; "IJKL" in columns 9 to 12 survives.
    EXPECT_EQ(decoded().row_text(3), "AB      IJKL");

    // From a column in the middle of a run.
    set_cursor(screen, 4, 1);
    print_text(screen, "abc\tdef\tg", false);
    // "abc" takes columns 1 to 3, the tab blanks up to column 9, "def" takes 9 to 11, and the next
    // tab reaches column 17 for "g".
    EXPECT_EQ(decoded().row_text(4), "abc     def     g");

    // At column 80 a single blank, then the cursor wraps.
    set_cursor(screen, 5, 80);
    print_text(screen, "\t", false);
    EXPECT_EQ(get_cursor(screen), (CursorPosition{6, 1}));
}

TEST_F(TextOutputTest, BackspaceMovesLeftWithoutErasing) {
    set_cursor(screen, 1, 1);
    // Backspace at column 1 has nowhere to go and leaves the cursor there.
    print_text(screen, "\b", false);
    EXPECT_EQ(get_cursor(screen), (CursorPosition{1, 1}));
    print_text(screen, "abcd\b", false);
    // After "abcd" the cursor is at column 5; the backspace moves it to column 4 and the "d" stays
    // shown.
    EXPECT_EQ(get_cursor(screen), (CursorPosition{1, 4}));
    EXPECT_EQ(decoded().row_text(1), "abcd");
    // The backspace moves from column 4 to column 3, so "X" overwrites "c".
    print_text(screen, "\bX", false);
    EXPECT_EQ(decoded().row_text(1), "abXd");
}

TEST_F(TextOutputTest, CarriageReturnAndLineFeed) {
    print_text(screen, "hello\rJ", false);
    EXPECT_EQ(decoded().row_text(1), "Jello");
    // The line feed also returns to column 1, since "next" starts there on row 2.
    print_text(screen, "\nnext", false);
    EXPECT_EQ(decoded().row_text(2), "next");
}

TEST_F(TextOutputTest, BellBeepsAndDrawsNothing) {
    print_text(screen, "a\ab", false);
    // The bell byte takes no cell: "b" lands right after "a".
    EXPECT_EQ(decoded().row_text(1), "ab");
    ASSERT_EQ(platform.beeps().size(), 1u);
    EXPECT_EQ(platform.beeps()[0].frequency_hz, 1000);
    EXPECT_EQ(platform.beeps()[0].duration_ms, 250);
}

TEST_F(TextOutputTest, SetCursorOutsideTheGridIsIgnored) {
    set_cursor(screen, 7, 9);
    // A row or column out of range makes the whole call do nothing, even when the other coordinate
    // is valid.
    for (auto [row, column] : {std::pair{31, 1}, {1, 81}, {1, -1}, {-1, 1}}) {
        set_cursor(screen, row, column);
        EXPECT_EQ(get_cursor(screen), (CursorPosition{7, 9}));
    }
    // A zero coordinate keeps the current value while the other is applied: row 7 stays and the
    // column becomes 12.
    set_cursor(screen, 0, 12);
    EXPECT_EQ(get_cursor(screen), (CursorPosition{7, 12}));
    set_cursor(screen, 3, 0);
    EXPECT_EQ(get_cursor(screen), (CursorPosition{3, 12}));
}

TEST_F(TextOutputTest, SetColorKeepsTheLowEightBits) {
    set_color(screen, 300);
    print_text(screen, "c", false);
    // Only the low eight bits are kept: 300 - 256 = 44.
    EXPECT_EQ(decoded().cell(1, 1).foreground, 44);
}

TEST_F(TextOutputTest, CursorMarkPaintsOnlyTheBottomPixelRow) {
    set_cursor(screen, 5, 10);
    set_color(screen, 4);
    print_text(screen, "M", false);
    set_cursor(screen, 5, 10);
    set_color(screen, 15);
    // A write of byte 255 alone paints only the cursor mark over the cell and still advances the
    // cursor by one column.
    print_text(screen, "\xff", false);
    EXPECT_EQ(get_cursor(screen), (CursorPosition{5, 11}));
    std::vector<std::uint8_t> frame(screen.frame_buffer.begin(), screen.frame_buffer.end());
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Row 5, column 10 starts at pixel row (5 - 1) × 16 = 64 and pixel column (10 - 1) × 8
            // = 72, in a frame 640 pixels wide.
            const std::uint8_t pixel = frame[(4 * 16 + y) * 640 + 9 * 8 + x];
            // Only the bottom pixel row takes the mark's colour 15; the other rows keep the "M"
            // painted in colour 4.
            const int expected = y == 15 ? 15 : (sets(glyph_capital_m, x, y) ? 4 : 0);
            EXPECT_EQ(pixel, expected) << "pixel " << x << "," << y;
        }
    }
    EXPECT_EQ(decoded().cursor_mark(), (CursorPosition{5, 10}));

    // Inside a longer piece, byte 255 is an ordinary (blank) glyph.
    set_cursor(screen, 6, 1);
    print_text(screen,
               "a\xff"
               "b",
               false);
    DecodedScreen shown = decoded();
    EXPECT_EQ(shown.row_text(6), "a b");
    EXPECT_FALSE(shown.cell(6, 2).cursor_mark);
}

TEST_F(TextOutputTest, ClearScreenBlanksEveryPixelAndHomesTheCursor) {
    set_color(screen, 40);
    print_text(screen, "red", true);
    set_color(screen, 21);
    print_text(screen, "grey", false);
    clear_screen(screen);
    // Every pixel goes to 0 whatever colours were drawn in before.
    for (std::uint8_t pixel : screen.frame_buffer) ASSERT_EQ(pixel, 0);
    EXPECT_EQ(get_cursor(screen), (CursorPosition{1, 1}));
}

TEST_F(TextOutputTest, RunsLongerThanTheBufferWrapAndScrollCorrectly) {
    // 30 full rows and a bit: every row scrolls through.
    std::string text;
    // 31 rows of 80 plus "end" make 32 lines, so the first two (A and B) scroll off: row 1 shows
    // C, and row 29 shows the 31st row, whose letter is 'A' + 30 % 26 = 'E'.
    for (int row = 0; row < 31; ++row) text += std::string(80, static_cast<char>('A' + row % 26));
    text += "end";
    print_text(screen, text, false);
    DecodedScreen shown = decoded();
    EXPECT_EQ(shown.row_text(1), std::string(80, 'C'));
    EXPECT_EQ(shown.row_text(29), std::string(80, 'E'));
    EXPECT_EQ(shown.row_text(30), "end");
    EXPECT_EQ(get_cursor(screen), (CursorPosition{30, 4}));
}

TEST_F(TextOutputTest, TheWindowShowsWhatWasDrawn) {
    print_text(screen, "shown", false);
    // Two passes of the window thread give it time to show what was drawn before the shown frame
    // is read back.
    platform.wait_passes(2);
    std::vector<std::uint8_t> shown = platform.shown_frame();
    EXPECT_EQ(DecodedScreen(shown).row_text(1), "shown");
    EXPECT_EQ(platform.shown_palette(), vga_default_palette());
}

}  // namespace
}  // namespace jackpot::testing
