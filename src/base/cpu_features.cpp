// The processor's vector instruction sets, as the compiler's run-time check
// reports them.
#include "base/cpu_features.h"

namespace jackpot {

// Initialised on every query, so the answer holds even when asked before the compiler's own
// initialisation, as from a static constructor.
bool instruction_set_supported(InstructionSet set) {
    __builtin_cpu_init();
    switch (set) {
    case InstructionSet::baseline:
        return true;
    case InstructionSet::avx2:
        return __builtin_cpu_supports("avx2");
    case InstructionSet::avx512:
        // All four extensions must be present; the foundation alone reports false.
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq");
    }
    return false;
}

InstructionSet widest_instruction_set() {
    // A function-local static: the processor is asked on the first call only, and later calls
    // return that choice. The widest set is tried first.
    static const InstructionSet widest = [] {
        if (instruction_set_supported(InstructionSet::avx512)) return InstructionSet::avx512;
        if (instruction_set_supported(InstructionSet::avx2)) return InstructionSet::avx2;
        return InstructionSet::baseline;
    }();
    return widest;
}

}  // namespace jackpot
