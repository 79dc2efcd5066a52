// The jackpot search and its report. The draws themselves are made by the fast
// core in draw_search.h, on the program thread and the threads of its search
// pool (parallel_search.h); this file adds the screen: the progress lines, the
// key poll and the report. The poll runs after every draw of the one-thread
// search; on several threads, after every draw the program thread walks itself
// (the whole first stretch among them) and between its other pieces of work.
// The clock is read, as a single-precision number, right before the first draw
// and right after the matching one; the elapsed time is their difference, also
// in single precision.
#include "simulation/jackpot_search.h"

#include <optional>

#include "screen/text/number_format.h"
#include "screen/text/text_output.h"
#include "screen/window/key_reading.h"
#include "screen/window/screen.h"
#include "search/parallel_search.h"
#include "simulation/clock.h"
#include "simulation/colours.h"
#include "simulation/program.h"

namespace jackpot {

namespace {

void print_progress_line(Screen& screen, std::int32_t draw_count) {
    print_tab(screen, 3);
    print_int(screen, draw_count, int_flags_none);
    print_text(screen, " draws", with_line_end);
}

void print_report(Screen& screen, std::int32_t draw_count, float elapsed_time) {
    print_newline(screen);
    set_color(screen, colours::highlight);
    print_tab(screen, 3);
    print_text(screen, "Numbers matched - JACKPOT WON!", with_line_end);
    set_color(screen, colours::text);
    print_tab(screen, 3);
    print_text(screen, "Draws until match = ", without_line_end);
    print_int(screen, draw_count, int_flag_end_line);
    print_newline(screen);
    set_color(screen, colours::time_taken);
    print_text(screen, "  Time taken = ", without_line_end);
    print_fixed(screen, "##.##", elapsed_time, fixed_flags_none);
    print_text(screen, " seconds", with_line_end);
    print_newline(screen);
    print_newline(screen);
    set_color(screen, colours::text);
    print_tab(screen, 3);
    print_text(screen, "Press ", without_line_end);
    set_color(screen, colours::highlight);
    print_text(screen, "Q", without_line_end);
    set_color(screen, colours::text);
    print_text(screen, " to quit or any other key to re-run... ", with_line_end);
    // The report, from the win line to the closing prompt, spoken whole by a
    // screen reader as it shows.
    announce_rows(screen, 7);
}

}  // namespace

void jackpot_search(Program& program, const Ticket& ticket) {
    Screen& screen = program.screen;
    program.start_time = static_cast<float>(program.clock.clock_seconds());
    const auto progress = [&](std::int32_t count) { print_progress_line(screen, count); };
    const auto poll = [&] {
        // The emptiness check needs no lock; a key that is there is taken,
        // and only the close request acts: it stops the search, which the
        // other threads have left before the program ends.
        return screen.key_maybe_waiting() && poll_key(screen) == program.close_key;
    };
    const std::optional<std::int32_t> draw_count =
        program.search_pool != nullptr
            ? search_draws_on_pool(program.random, ticket, progress, poll, *program.search_pool)
            : search_draws_on_threads(program.random, ticket, progress, poll, 1);
    if (!draw_count) end_program(program);
    program.end_time = static_cast<float>(program.clock.clock_seconds());
    program.elapsed_time = program.end_time - program.start_time;
    program.draw_count = *draw_count;
    print_report(screen, program.draw_count, program.elapsed_time);
}

}  // namespace jackpot
