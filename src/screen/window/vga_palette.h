// The palette the screen opens with.
#pragma once

#include "base/palette.h"

namespace jackpot {

// The IBM VGA default 256-colour palette in 8-bit components.
extern const Palette default_palette;

}  // namespace jackpot
