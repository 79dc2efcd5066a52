// The jackpot search: draws until one equals the ticket, a progress line after
// every 1,000,000 draws, key polls all the while (after every draw on one
// thread; the close request ends the program), then the report and the closing
// prompt.
#pragma once

#include "search/ticket.h"

namespace jackpot {

struct Program;

// Returns once the closing prompt is on the screen; does not return when the
// close request arrives during the search.
void jackpot_search(Program& program, const Ticket& ticket);

}  // namespace jackpot
