// The title screen that every run starts with, drawn row by row from row 1,
// column 1 of a blank screen; the choice prompt follows on row 14.
#include "simulation/title_screen.h"

#include "screen/text/text_output.h"
#include "simulation/colours.h"

namespace jackpot {

namespace {

// The maker's web address in the credit line: 15 characters, so the line keeps
// its 25 characters and columns 28 to 52.
constexpr const char credit_line[] = "  demo by www.example.org";
static_assert(sizeof credit_line - 1 == 25);

}  // namespace

void show_title(Screen& screen) {
    set_cursor(screen, 2, 0);
    set_color(screen, colours::text);
    print_newline(screen);
    set_cursor(screen, 0, 30);
    print_text(screen, "KESTRAVELLONIMBURQUADE", with_line_end);
    set_color(screen, colours::credit);
    set_cursor(screen, 0, 28);
    print_text(screen, credit_line, with_line_end);
    for (int i = 0; i < 3; ++i) print_newline(screen);
    set_color(screen, colours::text);
    set_cursor(screen, 0, 20);
    print_text(screen, "How many draws away might be the jackpot?", with_line_end);
    set_color(screen, colours::note);
    set_cursor(screen, 0, 19);
    print_text(screen, "(4,000 weekly draws in an average lifetime)", with_line_end);
    for (int i = 0; i < 4; ++i) print_newline(screen);
    set_color(screen, colours::text);
}

}  // namespace jackpot
