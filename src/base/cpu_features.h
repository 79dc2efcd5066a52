// The vector instruction sets that the fast paths (the state regeneration, the
// draw search) are built for, and which of them this processor offers. The
// processor is asked once; every path takes its choice from here, so no path
// uses instructions another one has not checked.
#pragma once

#include <utility>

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

// A kernel built once for each instruction set (or a value that differs by
// set), and the one dispatch over them: every family of kernels (the
// regeneration, the jump's window sums, the search's block kernels) names its
// builds here. for_set gives the one for a set; call calls it.
template <typename Kernel>
struct KernelFamily {
    Kernel baseline;
    Kernel avx2;
    Kernel avx512;

    Kernel for_set(InstructionSet set) const {
        return with_set(set, [](const Kernel& kernel) { return kernel; });
    }

    // On a family that is a constant, each case is a direct call, which the
    // processor predicts as well as no dispatch at all: for kernels called
    // often, such as the search's block stages.
    template <typename... Args>
    decltype(auto) call(InstructionSet set, Args&&... args) const {
        return with_set(set,
                        [&](const Kernel& kernel) -> decltype(auto) { return kernel(std::forward<Args>(args)...); });
    }

private:
    // use(the member for `set`): the one switch over the sets.
    template <typename Use>
    decltype(auto) with_set(InstructionSet set, Use&& use) const {
        switch (set) {
        case InstructionSet::avx512:
            return use(avx512);
        case InstructionSet::avx2:
            return use(avx2);
        case InstructionSet::baseline:
            break;
        }
        return use(baseline);
    }
};

}  // namespace jackpot
