// The vector instruction sets that the fast paths (the state regeneration, the
// draw search) are built for, and which of them this processor offers. The
// processor is asked once; every path takes its choice from here, so no path
// uses instructions another one has not checked.
#pragma once

namespace jackpot {

enum class InstructionSet {
    baseline,  // SSE2, which every x86-64 processor has
    avx2,
    // AVX-512 as the fast paths use it: the foundation together with the byte
    // and word, vector length and doubleword and quadword extensions.
    avx512,
};

bool instruction_set_supported(InstructionSet set);

// The widest set the processor offers.
InstructionSet widest_instruction_set();

}  // namespace jackpot
