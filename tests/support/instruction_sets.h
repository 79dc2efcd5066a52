// The vector instruction sets the tests run each kernel in: those this
// processor (and system) offers, and their names for the tests' messages.
#pragma once

#include <string>
#include <vector>

#include "base/cpu_features.h"

namespace jackpot::testing {

inline std::vector<InstructionSet> supported_instruction_sets() {
    std::vector<InstructionSet> sets;
    for (InstructionSet set : {InstructionSet::baseline, InstructionSet::avx2, InstructionSet::avx512}) {
        if (instruction_set_supported(set)) sets.push_back(set);
    }
    return sets;
}

inline std::string instruction_set_name(InstructionSet set) {
    switch (set) {
    case InstructionSet::baseline:
        return "baseline";
    case InstructionSet::avx2:
        return "avx2";
    case InstructionSet::avx512:
        return "avx512";
    }
    return "?";
}

}  // namespace jackpot::testing
