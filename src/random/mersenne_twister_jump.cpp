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

#include "random/mersenne_twister_jump_polynomial.h"
#include "random/mersenne_twister_jump_stream.h"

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

// The widest vector, in words: the windows are summed in classes of their
// start modulo this, each from aligned loads.
constexpr int widest_lanes = 16;
// The words summed per window of a class: a state and the shift within a
// vector.
constexpr int class_span = state_size + widest_lanes;

// The states the windows reach into: `from` and those after it, up to the
// class window at the highest term of any table.
constexpr int highest_term = std::max({terms<0>.back(), terms<1>.back(), terms<2>.back(), terms<3>.back()});
static_assert(table_count == 4);
constexpr int buffer_states = (highest_term + class_span + state_size - 1) / state_size;
constexpr std::size_t buffer_words = std::size_t{buffer_states} * state_size;
// The buffer and the classes' sums, in one allocation aligned for the widest
// vector.
constexpr std::size_t scratch_words = buffer_words + std::size_t{widest_lanes} * class_span;

// A table's terms grouped by their start modulo `lanes`: each term as the
// aligned start below it (term - term % lanes), the classes one after
// another, class r from first[r] on.
template <int table, int lanes>
struct TermClasses {
    std::array<std::uint16_t, term_count<table>> starts{};
    std::array<int, lanes + 1> first{};
};

template <int table, int lanes>
constexpr TermClasses<table, lanes> term_classes = [] {
    TermClasses<table, lanes> classes;
    std::array<int, lanes> count{};
    for (const std::uint16_t term : terms<table>) ++count[static_cast<std::size_t>(term % lanes)];
    for (int r = 0; r < lanes; ++r) {
        classes.first[static_cast<std::size_t>(r + 1)] =
            classes.first[static_cast<std::size_t>(r)] + count[static_cast<std::size_t>(r)];
    }
    std::array<int, lanes> next{};
    for (int r = 0; r < lanes; ++r) next[static_cast<std::size_t>(r)] = classes.first[static_cast<std::size_t>(r)];
    for (const std::uint16_t term : terms<table>) {
        const int r = term % lanes;
        classes.starts[static_cast<std::size_t>(next[static_cast<std::size_t>(r)]++)] =
            static_cast<std::uint16_t>(term - r);
    }
    return classes;
}();

using Vector128 = std::uint32_t __attribute__((vector_size(16)));
using Vector256 = std::uint32_t __attribute__((vector_size(32)));
using Vector512 = std::uint32_t __attribute__((vector_size(64)));

// The terms summed between two calls of a jump's `between`: a small piece of
// work, so that the program thread, which polls its keys there, answers at
// once.
constexpr int terms_per_piece = 256;

// sum[j] = XOR over the terms i of words[i + j], for the 624 words j of a state;
// false when `between` abandoned it. The terms are taken in classes of their
// start modulo the vector's width: within a class every window starts at the
// same offset r past an aligned word, so the class is summed over the aligned
// windows from r words before (aligned loads, a block of vectors kept in
// registers over the class's terms), and the class's sum counts from word r.
template <typename Vector, int table>
[[gnu::always_inline]] inline bool add_windows(const std::uint32_t* words, std::uint32_t* classes, std::uint32_t* sum,
                                               JumpBetween between) {
    constexpr int lanes = sizeof(Vector) / sizeof(std::uint32_t);
    constexpr int vectors = 8;
    constexpr int block = lanes * vectors;
    static_assert(class_span % block == 0);
    constexpr const TermClasses<table, lanes>& grouped = term_classes<table, lanes>;
    int since_between = 0;
    for (int r = 0; r < lanes; ++r) {
        std::uint32_t* class_sum = classes + std::size_t{static_cast<unsigned>(r)} * class_span;
        const int first = grouped.first[static_cast<std::size_t>(r)];
        const int last = grouped.first[static_cast<std::size_t>(r + 1)];
        for (int start = 0; start < class_span; start += block) {
            Vector acc[vectors] = {};
            for (int t = first; t < last; ++t) {
                const Vector* window = reinterpret_cast<const Vector*>(__builtin_assume_aligned(
                    words + grouped.starts[static_cast<std::size_t>(t)] + start, sizeof(Vector)));
#pragma GCC unroll 8
                for (int v = 0; v < vectors; ++v) acc[v] ^= window[v];
            }
            std::memcpy(class_sum + start, acc, sizeof acc);
            since_between += last - first;
            if (since_between >= terms_per_piece) {
                since_between = 0;
                if (between()) return false;
            }
        }
    }
    // The classes' sums, each from its offset.
    for (int i = 0; i < state_size; i += lanes) {
        Vector total{};
        for (int r = 0; r < lanes; ++r) {
            Vector part;
            std::memcpy(&part, classes + std::size_t{static_cast<unsigned>(r)} * class_span + r + i, sizeof part);
            total ^= part;
        }
        std::memcpy(sum + i, &total, sizeof total);
    }
    return true;
}

template <typename Vector>
[[gnu::always_inline]] inline bool jump_with(int table, const std::uint32_t* from, std::uint32_t* to,
                                             JumpBetween between) {
    const jump_stream::Scratch scratch = jump_stream::allocate_scratch(scratch_words * sizeof(std::uint32_t));
    auto* words = reinterpret_cast<std::uint32_t*>(scratch.get());
    std::uint32_t* classes = words + buffer_words;
    jump_stream::fill_stream(from, words, buffer_states);
    // Written last, from the buffer only: `to` may be `from`.
    switch (table) {
    case 1:
        return add_windows<Vector, 1>(words, classes, to, between);
    case 2:
        return add_windows<Vector, 2>(words, classes, to, between);
    case 3:
        return add_windows<Vector, 3>(words, classes, to, between);
    default:
        return add_windows<Vector, 0>(words, classes, to, between);
    }
}

bool jump_baseline(int table, const std::uint32_t* from, std::uint32_t* to, JumpBetween between) {
    return jump_with<Vector128>(table, from, to, between);
}
__attribute__((target("avx2"))) bool jump_avx2(int table, const std::uint32_t* from, std::uint32_t* to,
                                               JumpBetween between) {
    return jump_with<Vector256>(table, from, to, between);
}
__attribute__((target("avx512f"))) bool jump_avx512(int table, const std::uint32_t* from, std::uint32_t* to,
                                                    JumpBetween between) {
    return jump_with<Vector512>(table, from, to, between);
}

bool jump_in(int multiple, const State& from, State& to, InstructionSet set, JumpBetween between) {
    static constexpr KernelFamily<bool (*)(int, const std::uint32_t*, std::uint32_t*, JumpBetween)> jumps = {
        jump_baseline, jump_avx2, jump_avx512};
    return jumps.for_set(set)(jump_stream::table_for(multiple), from.data(), to.data(), between);
}

// The fastest jump the processor offers.
bool fastest_jump(int multiple, const State& from, State& to, JumpBetween between) {
    static const bool carryless = carryless_jump_supported();
    if (carryless) return jump_ahead_carryless_by(multiple, from, to, between);
    return jump_in(multiple, from, to, widest_instruction_set(), between);
}

}  // namespace

void jump_ahead_with(const State& from, State& to, InstructionSet set) { jump_in(1, from, to, set, never_abandon); }

void jump_ahead(const State& from, State& to) { fastest_jump(1, from, to, never_abandon); }

bool jump_ahead_by(int multiple, const State& from, State& to, JumpBetween between) {
    return fastest_jump(multiple, from, to, between);
}

bool jump_ahead_by_with(int multiple, const State& from, State& to, InstructionSet set, JumpBetween between) {
    return jump_in(multiple, from, to, set, between);
}

}  // namespace jackpot::mt19937
