// The main loop (run_program): opens the screen once, then performs runs until
// the user quits. A run is start_run, show_title, choose_ticket, jackpot_search
// and finish_run, in that order. A run the user ends goes out through
// end_program; a window that cannot open ends the program here, with status 1.
#include <cstdio>
#include <cstdlib>

#include "base/keys.h"
#include "screen/text/text_output.h"
#include "screen/window/screen.h"
#include "simulation/jackpot_search.h"
#include "simulation/play_dialogue.h"
#include "simulation/program.h"
#include "simulation/run_cycle.h"
#include "simulation/title_screen.h"

namespace jackpot {

int open_screen(Screen& screen, const ScreenSettings& settings) {
    return screen.open(settings.mode, settings.depth, settings.pages, settings.flags, settings.refresh_rate);
}

int open_program_screen(Screen& screen) { return open_screen(screen, ScreenSettings{}); }

void end_program(Program& program) {
    for (std::string* text : {&program.close_key, &program.answer}) {
        text->clear();
        text->shrink_to_fit();
    }
    program.exit(0);
    std::abort();  // an exit function that returns is a broken seam
}

void run_program(Program& program) {
    Screen& screen = program.screen;
    open_program_screen(screen);
    if (!screen.has_window()) {
        // Without a window no key can ever arrive: say why and stop rather than
        // wait forever.
        std::fprintf(stderr, "jackpot: cannot open the window: %s\n", screen.open_error().c_str());
        program.exit(1);
        std::abort();
    }
    program.ticket = Ticket{};
    program.close_key = close_request;

    for (;;) {
        start_run(program);
        show_title(screen);
        program.ticket = choose_ticket(program);
        jackpot_search(program, program.ticket);
        finish_run(program);
    }
}

}  // namespace jackpot
