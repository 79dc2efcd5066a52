// The way out for what the program cannot survive: the display gone or
// refusing a request, or the process being ended from the window thread.
#pragma once

#include <string_view>

namespace jackpot {

// Prints "jackpot: <cause>" as one line on stderr and ends the process at
// once with status 1, without the exit handlers: the failure may come from a
// thread other than the program's, while the program thread still runs on the
// objects that a normal exit would destroy.
[[noreturn]] void end_with_failure(std::string_view cause);

}  // namespace jackpot
