// The six numbers of a lottery ticket or of one simulated draw.
#pragma once

#include <array>
#include <cstdint>

namespace jackpot {

// Six numbers from 1 to 49, all different, in ascending order once made or
// validated.
using Ticket = std::array<std::int32_t, 6>;
// One simulated draw: the same shape and invariants as a Ticket.
using Draw = std::array<std::int32_t, 6>;

}  // namespace jackpot
