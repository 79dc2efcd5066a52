// The title screen of every run, row by row and colour by colour, decoded from
// the pixels.
#include "simulation/title_screen.h"
#include "support/expected_colours.h"
#include "support/program_screens.h"
#include "support/screen_fixture.h"

namespace jackpot::testing {
namespace {

using TitleScreenTest = ScreenTest;

// The title screen on an otherwise blank screen.
ExpectedScreen title_alone() {
    ExpectedScreen screen = title_screen();
    screen.last_row = screen_rows;
    return screen;
}

TEST_F(TitleScreenTest, EveryRowAndColourOfTheTitle) {
    show_title(screen);
    EXPECT_TRUE(shows(decoded(), title_alone()));
    // The choice prompt starts on row 14, column 1, in the text colour.
    EXPECT_EQ(get_cursor(screen), (CursorPosition{14, 1}));
    EXPECT_EQ(screen.text.foreground, expected_colour::text);
}

TEST_F(TitleScreenTest, TheTitleIsTheSameAfterTheScreenWasCleared) {
    show_title(screen);
    print_text(screen, "a run's worth of text", true);
    clear_screen(screen);
    show_title(screen);
    EXPECT_TRUE(shows(decoded(), title_alone()));
}

TEST_F(TitleScreenTest, TheWindowShowsTheTitle) {
    show_title(screen);
    platform.wait_passes(2);
    EXPECT_TRUE(shows(DecodedScreen(platform.shown_frame()), title_alone()));
}

}  // namespace
}  // namespace jackpot::testing
