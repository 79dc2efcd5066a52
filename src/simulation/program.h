// The values that live as long as the program: the screen and the services the
// runs use, the run's Ticket, the close request's key string and the values the
// stages of a run work on. Created once at start-up by main (or by a test) and
// handed to every stage; no run reads a value before it has written it.
#pragma once

#include <cstdint>
#include <string>

#include "screen/text/line_items.h"
#include "screen/window/screen.h"
#include "search/ticket.h"

namespace jackpot {

class Clock;
class RandomSource;
class SearchPool;

// Ends the process with a status; the shipped one is std::exit, a test's one
// throws so that the test sees the way out.
using ExitFunction = void (*)(int status);

struct Program {
    Program(Screen& screen, RandomSource& random, Clock& clock, ExitFunction exit)
        : screen(screen), random(random), clock(clock), exit(exit) {}

    Screen& screen;
    RandomSource& random;
    Clock& clock;
    ExitFunction exit;

    Ticket ticket{};
    std::string close_key;

    // The play dialogue's values.
    InputLine input_line;
    std::string answer;
    Ticket entered_numbers{};
    Ticket lucky_pick{};

    // The threads the search runs on besides the program thread (search_threads
    // in all, the program thread among them); none: the program thread alone.
    SearchPool* search_pool = nullptr;

    // The search's values. The draws themselves live inside the search, which
    // makes them a block at a time (draw_search.h).
    std::int32_t draw_count = 0;
    float start_time = 0;
    float end_time = 0;
    float elapsed_time = 0;
};

// The arguments of Screen::open, by name. The defaults are the program's own:
// mode 18 (a 640 by 480 window of 80 by 30 text cells), 8 bits per pixel (256
// palette colours), the mode's default number of pages, a window the user cannot
// switch to full screen, and the default refresh rate.
struct ScreenSettings {
    int mode = 18;
    int depth = 8;
    int pages = 0;
    int flags = screen_flag_no_fullscreen;
    int refresh_rate = 0;
};

// Opens the screen with `settings`; returns what Screen::open returns.
int open_screen(Screen& screen, const ScreenSettings& settings);
// Opens the screen as the program does, with the default settings.
int open_program_screen(Screen& screen);

// The program's entry point: opens the screen and performs runs until a way out
// ends the program. Never returns.
[[noreturn]] void run_program(Program& program);

// Releases the strings that live as long as the main loop and ends the program
// with status 0: the way out of a run the user ends (q, a held Q, the close
// box). A window that cannot open ends the program with status 1 in
// run_program, and the display lost (base/failure.h) ends it with status 1
// where it is met.
[[noreturn]] void end_program(Program& program);

}  // namespace jackpot
