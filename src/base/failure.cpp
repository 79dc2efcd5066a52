/*
 * Writes the cause as one prefixed line on stderr, flushes every output stream, then ends the
 * process without running exit handlers.
 */
#include "base/failure.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace jackpot {

void end_with_failure(std::string_view cause) {
    std::string line = "jackpot: ";
    line += cause;
    line += '\n';
    std::fputs(line.c_str(), stderr);
    std::fflush(nullptr);
    std::_Exit(1);
}

}  // namespace jackpot
