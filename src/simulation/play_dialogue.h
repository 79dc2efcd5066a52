// The play dialogue: the choice between a random pick and numbers of one's own,
// the entry of six numbers with its checks, and the display of the ticket.
#pragma once

#include "search/ticket.h"

namespace jackpot {

struct Program;

// Asks "Use your own numbers (y or n) ?" until the answer is y, n or q (in
// either case). q ends the program; n makes and shows a random pick; y runs
// read_own_numbers. Returns the run's ticket with the cursor at column 1 below
// the closing blank lines and the text colour set.
Ticket choose_ticket(Program& program);

// Prompts for six numbers until they are all different and all from 1 to 49;
// returns them sorted, after showing them from column 3.
Ticket read_own_numbers(Program& program);

}  // namespace jackpot
