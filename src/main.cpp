// jackpot: how many draws of a six-from-forty-nine lottery pass before a given
// ticket comes up. The command line is accepted and ignored.
#include <cstdlib>

#include "random/random_source.h"
#include "screen/platform/platform_sdl.h"
#include "screen/window/screen.h"
#include "search/parallel_search.h"
#include "search/search_pool.h"
#include "simulation/clock.h"
#include "simulation/program.h"

namespace {

[[noreturn]] void exit_process(int status) { std::exit(status); }

}  // namespace

int main(int, char**) {
    // Static, so that they outlive the exit handler that closes the screen: it
    // is registered after they are made and therefore runs before they go.
    static jackpot::SdlPlatform platform;
    static jackpot::Screen screen(platform);
    static jackpot::SystemClock clock;
    static jackpot::RandomSource random;
    static jackpot::Program program(screen, random, clock, exit_process);
    // The search's threads, ended and joined at exit.
    static jackpot::SearchPool search_pool(jackpot::search_threads());
    program.search_pool = &search_pool;
    jackpot::run_program(program);
}
