// The start and the end of every run: an empty key queue and a freshly seeded
// random source before the title screen; after the closing prompt, the wait for a
// key and the quit test.
#pragma once

namespace jackpot {

struct Program;

// Drops every queued key, then seeds the random source with 5000 times the
// clock reading.
void start_run(Program& program);

// Waits for a key. Ends the program when the Q key is held at that moment or the
// key taken is the close request; otherwise clears the screen and returns.
void finish_run(Program& program);

}  // namespace jackpot
