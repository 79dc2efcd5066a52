// The regeneration built for each instruction set; the widest one the
// processor offers is taken.
#include "random/mersenne_twister.h"

#include "base/cpu_features.h"

namespace jackpot::mt19937 {

namespace {

void regenerate_baseline(const std::uint32_t* from, std::uint32_t* to) { regenerate_into(from, to); }
__attribute__((target("avx2"))) void regenerate_avx2(const std::uint32_t* from, std::uint32_t* to) {
    regenerate_into(from, to);
}
__attribute__((target("avx512f"))) void regenerate_avx512(const std::uint32_t* from, std::uint32_t* to) {
    regenerate_into(from, to);
}

}  // namespace

void regenerate(const State& from, State& to) {
    switch (widest_instruction_set()) {
    case InstructionSet::avx512:
        regenerate_avx512(from.data(), to.data());
        return;
    case InstructionSet::avx2:
        regenerate_avx2(from.data(), to.data());
        return;
    case InstructionSet::baseline:
        break;
    }
    regenerate_baseline(from.data(), to.data());
}

}  // namespace jackpot::mt19937
