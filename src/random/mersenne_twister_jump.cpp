// The jump: the words after the state up to the window of P's highest term,
// made a state at a time, then the sum of the windows at P's terms, built for
// each instruction set. The sum takes a block of 13 vectors of the result at a
// time, kept in registers over all the terms, so that each term costs one
// unaligned load and one XOR per vector.
#include "random/mersenne_twister_jump.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "random/mersenne_twister_jump_polynomial.h"

namespace jackpot::mt19937 {

static_assert(jump_polynomial_states == jump_states && jump_polynomial_multiples == jump_multiples,
              "the jump polynomials are for other distances: make them again with tools/make_jump_polynomial.cpp");

namespace {

constexpr int table_count = static_cast<int>(jump_polynomials.size());

template <int table>
constexpr bool has_term(int i) {
    return (jump_polynomials[table][static_cast<std::size_t>(i / 64)] >> (i % 64)) & 1u;
}

template <int table>
constexpr int term_count = [] {
    int count = 0;
    for (std::uint64_t word : jump_polynomials[table]) count += std::popcount(word);
    return count;
}();

// The exponents i of P's terms x^i, lowest first.
template <int table>
constexpr std::array<std::uint16_t, term_count<table>> terms = [] {
    std::array<std::uint16_t, term_count<table>> found{};
    std::size_t n = 0;
    for (int i = 0; i < static_cast<int>(jump_polynomials[table].size()) * 64; ++i) {
        if (has_term<table>(i)) found[n++] = static_cast<std::uint16_t>(i);
    }
    return found;
}();

// The states the windows reach into: `from` and those after it, up to the
// window at the highest term of any table.
constexpr int highest_term = std::max({terms<0>.back(), terms<1>.back(), terms<2>.back(), terms<3>.back()});
static_assert(table_count == 4);
constexpr int buffer_states = (highest_term + 2 * state_size - 1) / state_size;
constexpr std::size_t buffer_words = std::size_t{buffer_states} * state_size;

using Vector128 = std::uint32_t __attribute__((vector_size(16)));
using Vector256 = std::uint32_t __attribute__((vector_size(32)));
using Vector512 = std::uint32_t __attribute__((vector_size(64)));

// The terms summed between two calls of a jump's `between`: about a
// microsecond of work.
constexpr std::size_t terms_per_piece = 256;

// sum[j] = XOR over the terms i of words[i + j], for the 624 words j of a state;
// false when `between` abandoned it.
template <typename Vector, int table>
[[gnu::always_inline]] inline bool add_windows(const std::uint32_t* words, std::uint32_t* sum, JumpBetween between,
                                               void* context) {
    constexpr int lanes = sizeof(Vector) / sizeof(std::uint32_t);
    // 13 vectors: few enough for the registers of every set, and 624 is
    // 13 × 48.
    constexpr int vectors = 13;
    constexpr int block = lanes * vectors;
    static_assert(state_size % block == 0);
    for (int start = 0; start < state_size; start += block) {
        Vector acc[vectors] = {};
        for (std::size_t first = 0; first < terms<table>.size(); first += terms_per_piece) {
            const std::size_t last = std::min(terms<table>.size(), first + terms_per_piece);
            for (std::size_t t = first; t < last; ++t) {
                const std::uint32_t* window = words + terms<table>[t] + start;
#pragma GCC unroll 13
                for (int v = 0; v < vectors; ++v) {
                    Vector part;
                    std::memcpy(&part, window + v * lanes, sizeof part);
                    acc[v] ^= part;
                }
            }
            if (between != nullptr && between(context)) return false;
        }
        std::memcpy(sum + start, acc, sizeof acc);
    }
    return true;
}

template <typename Vector>
[[gnu::always_inline]] inline bool jump_with(int table, const std::uint32_t* from, std::uint32_t* to,
                                             JumpBetween between, void* context) {
    const std::unique_ptr<std::uint32_t[]> words = std::make_unique_for_overwrite<std::uint32_t[]>(buffer_words);
    std::memcpy(words.get(), from, sizeof(State));
    for (int s = 1; s < buffer_states; ++s) {
        regenerate_into(words.get() + (s - 1) * state_size, words.get() + s * state_size);
    }
    // Written last, from the buffer only: `to` may be `from`.
    switch (table) {
        case 1:
            return add_windows<Vector, 1>(words.get(), to, between, context);
        case 2:
            return add_windows<Vector, 2>(words.get(), to, between, context);
        case 3:
            return add_windows<Vector, 3>(words.get(), to, between, context);
        default:
            return add_windows<Vector, 0>(words.get(), to, between, context);
    }
}

bool jump_baseline(int table, const std::uint32_t* from, std::uint32_t* to, JumpBetween between, void* context) {
    return jump_with<Vector128>(table, from, to, between, context);
}
__attribute__((target("avx2"))) bool jump_avx2(int table, const std::uint32_t* from, std::uint32_t* to,
                                               JumpBetween between, void* context) {
    return jump_with<Vector256>(table, from, to, between, context);
}
__attribute__((target("avx512f"))) bool jump_avx512(int table, const std::uint32_t* from, std::uint32_t* to,
                                                    JumpBetween between, void* context) {
    return jump_with<Vector512>(table, from, to, between, context);
}

bool jump_in(int multiple, const State& from, State& to, InstructionSet set, JumpBetween between, void* context) {
    int table = 0;
    while (table + 1 < table_count && jump_multiples[static_cast<std::size_t>(table)] != multiple) ++table;
    switch (set) {
    case InstructionSet::avx512:
        return jump_avx512(table, from.data(), to.data(), between, context);
    case InstructionSet::avx2:
        return jump_avx2(table, from.data(), to.data(), between, context);
    case InstructionSet::baseline:
        break;
    }
    return jump_baseline(table, from.data(), to.data(), between, context);
}

}  // namespace

void jump_ahead_with(const State& from, State& to, InstructionSet set) { jump_in(1, from, to, set, nullptr, nullptr); }

void jump_ahead(const State& from, State& to) { jump_in(1, from, to, widest_instruction_set(), nullptr, nullptr); }

bool jump_ahead(const State& from, State& to, JumpBetween between, void* context) {
    return jump_in(1, from, to, widest_instruction_set(), between, context);
}

bool jump_ahead_by(int multiple, const State& from, State& to, JumpBetween between, void* context) {
    return jump_in(multiple, from, to, widest_instruction_set(), between, context);
}

void jump_ahead_by_with(int multiple, const State& from, State& to, InstructionSet set) {
    jump_in(multiple, from, to, set, nullptr, nullptr);
}

}  // namespace jackpot::mt19937
