// The title screen of every run, row by row and colour by colour, decoded from
// the pixels.
#include "simulation/title_screen.h"
#include "support/screen_fixture.h"

namespace jackpot::testing {
namespace {

using TitleScreenTest = ScreenTest;

struct ExpectedRow {
    int row;
    int first_column;
    const char* text;  // empty: the whole row is blank
    int colour;
};

const ExpectedRow title_rows[] = {
    {1, 1, "", 0},
    {2, 1, "", 0},
    {3, 30, "KESTRAVELLONIMBURQUADE", 15},
    {4, 28, "  demo by www.example.org", 19},
    {5, 1, "", 0},
    {6, 1, "", 0},
    {7, 1, "", 0},
    {8, 20, "How many draws away might be the jackpot?", 15},
    {9, 19, "(4,000 weekly draws in an average lifetime)", 20},
    {10, 1, "", 0},
    {11, 1, "", 0},
    {12, 1, "", 0},
    {13, 1, "", 0},
};

void expect_title(const DecodedScreen& shown) {
    for (const ExpectedRow& expected : title_rows) {
        SCOPED_TRACE(::testing::Message() << "row " << expected.row << "\n" << shown.dump());
        const std::string text = expected.text;
        EXPECT_EQ(shown.row_text(expected.row), std::string(expected.first_column - 1, ' ') + text);
        for (int column = 1; column <= 80; ++column) {
            const Cell& cell = shown.cell(expected.row, column);
            EXPECT_EQ(cell.background, 0);
            const bool in_text = column >= expected.first_column &&
                                 column < expected.first_column + static_cast<int>(text.size());
            if (in_text && cell.character != ' ') {
                EXPECT_EQ(cell.foreground, expected.colour) << "column " << column;
            }
        }
    }
}

TEST_F(TitleScreenTest, EveryRowAndColourOfTheTitle) {
    show_title(screen);
    expect_title(decoded());
    // The choice prompt starts on row 14, column 1, in colour 15.
    EXPECT_EQ(get_cursor(screen), (CursorPosition{14, 1}));
    EXPECT_EQ(screen.text.foreground, 15);
}

TEST_F(TitleScreenTest, TheTitleIsTheSameAfterTheScreenWasCleared) {
    show_title(screen);
    print_text(screen, "a run's worth of text", true);
    clear_screen(screen);
    show_title(screen);
    expect_title(decoded());
    EXPECT_EQ(decoded().row_text(14), "");
}

TEST_F(TitleScreenTest, TheWindowShowsTheTitle) {
    show_title(screen);
    platform.wait_passes(2);
    expect_title(DecodedScreen(platform.shown_frame()));
}

}  // namespace
}  // namespace jackpot::testing
