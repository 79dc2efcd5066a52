// The values that live as long as the program: the screen and the services the
// runs use, the run's Ticket, the close request's key string and the values the
// stages of a run work on. Created once at start-up by main (or by a test) and
// handed to every stage.
#pragma once

#include <cstdint>
#include <string>

#include "simulation/ticket.h"

namespace jackpot {

class Screen;

// Ends the process with a status; the shipped one is std::exit, a test's one
// throws so that the test sees the way out.
using ExitFunction = void (*)(int status);

struct Program {
    Screen& screen;
    ExitFunction exit;

    Ticket ticket{};
    std::string close_key;
};

// The program's entry point: opens the screen and performs runs until a way out
// ends the program. Never returns.
[[noreturn]] void run_program(Program& program);

// Prints the title screen from row 1, column 1.
void show_title(Screen& screen);

// Releases the strings that live as long as the main loop and ends the program
// with status 0. Every way out passes through here.
[[noreturn]] void end_program(Program& program);

}  // namespace jackpot
