// What both ways of jumping (mersenne_twister_jump.cpp,
// mersenne_twister_jump_carryless.cpp) start from: the table of P for a
// jump's multiple, and the stream of words after the state that P's terms
// reach into, in scratch memory aligned for the widest vector.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "random/mersenne_twister.h"
#include "random/mersenne_twister_jump.h"

namespace jackpot::mt19937::jump_stream {

// The index in jump_polynomials of the table for `multiple`, one of
// jump_multiples.
constexpr int table_for(int multiple) {
    int table = 0;
    while (table + 1 < static_cast<int>(jump_multiples.size()) &&
           jump_multiples[static_cast<std::size_t>(table)] != multiple) {
        ++table;
    }
    return table;
}

struct AlignedFree {
    void operator()(std::byte* bytes) const { ::operator delete[](bytes, std::align_val_t{64}); }
};
using Scratch = std::unique_ptr<std::byte[], AlignedFree>;

// `bytes` of scratch, aligned for the widest vector (64 bytes).
inline Scratch allocate_scratch(std::size_t bytes) {
    return Scratch(static_cast<std::byte*>(::operator new[](bytes, std::align_val_t{64})));
}

// `from` and the states - 1 states after it, one after another in `words`.
// Inlined into each caller, so that each instruction set's build of a jump
// vectorises the regeneration its own way.
[[gnu::always_inline]] inline void fill_stream(const std::uint32_t* from, std::uint32_t* words, int states) {
    std::memcpy(words, from, sizeof(State));
    for (int s = 1; s < states; ++s) regenerate_into(words + (s - 1) * state_size, words + s * state_size);
}

}  // namespace jackpot::mt19937::jump_stream
