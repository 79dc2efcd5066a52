// jackpot: how many draws of a six-from-forty-nine lottery pass before a given
// ticket comes up. The command line is accepted and ignored.
#include <cstdlib>

#include "screen/platform_sdl.h"
#include "screen/screen.h"
#include "simulation/program.h"

namespace {

[[noreturn]] void exit_process(int status) { std::exit(status); }

}  // namespace

int main(int, char**) {
    // Static, so that they outlive the exit handler that closes the screen: it
    // is registered after they are made and therefore runs before they go.
    static jackpot::SdlPlatform platform;
    static jackpot::Screen screen(platform);
    static jackpot::Program program{screen, exit_process, {}, {}};
    jackpot::run_program(program);
}
