// What the processor offers of the vector instruction sets that the fast paths
// (the state regeneration, the draw search) are built for. One definition for
// all of them, so that no path takes instructions another one does not check.
#pragma once

namespace jackpot {

bool cpu_has_avx2();

// AVX-512 as the fast paths use it: the foundation together with the byte and
// word, vector length and doubleword and quadword extensions.
bool cpu_has_avx512();

}  // namespace jackpot
