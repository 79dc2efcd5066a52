// The start and the end of every run.
#include "simulation/run_cycle.h"

#include "base/keys.h"
#include "random/random_source.h"
#include "screen/text/text_output.h"
#include "screen/window/key_reading.h"
#include "simulation/clock.h"
#include "simulation/program.h"

namespace jackpot {

namespace {

constexpr double seed_per_second = 5000;

}  // namespace

void start_run(Program& program) {
    // Keys left from the previous run, a close request among them, must not
    // answer this run's prompts.
    while (!poll_key(program.screen).empty()) {
    }
    program.random.seed_random(program.clock.clock_seconds() * seed_per_second, RandomSource::choice_mersenne_twister);
}

void finish_run(Program& program) {
    Screen& screen = program.screen;
    wait_key(screen);
    // Both tests are made every time, in this order, so the poll always takes
    // the key that ended the wait (or an older one) out of the queue.
    const bool q_held = key_is_down(screen, set1::q) != 0;
    const std::string key = poll_key(screen);
    if (q_held || key == program.close_key) end_program(program);
    clear_screen(screen);
}

}  // namespace jackpot
