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
    static constexpr KernelFamily<void (*)(const std::uint32_t*, std::uint32_t*)> regenerations = {
        regenerate_baseline, regenerate_avx2, regenerate_avx512};
    static const auto regenerate_widest = regenerations.for_set(widest_instruction_set());
    regenerate_widest(from.data(), to.data());
}

}  // namespace jackpot::mt19937
