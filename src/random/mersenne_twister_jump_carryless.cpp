// The jump as a carry-less product: the same sums of windows as the window
// jump (mersenne_twister_jump.cpp), worked out a bit plane at a time.
//
// The jumped state's word j is the XOR of words[i + j] over P's terms x^i. Bit
// b of it is the parity of P's coefficients against bit plane b of the word
// stream (y[n] = bit b of words[n]) shifted on by j: a correlation, which is
// the product of P with its terms reversed (x^(R - i), R = 64 x 312 - 1) and
// the plane, read at the coefficients R to R + 623. So the stream is turned
// into its 32 bit planes, each plane is multiplied, 64 coefficients by 64 at
// a time, by the reversed P with the processor's carry-less multiply (only the
// 12 words of the product that hold those coefficients are formed), and the
// 624 bits of each plane's result are turned back into words. The window jump
// loads 640 words for each of P's 10,000 or so terms; this one multiplies each
// plane's 322 words by P's 312, 12 times over: far less work
// (BM_JumpCarryless against BM_Jump in the benchmarks).
#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "random/mersenne_twister_jump.h"
#include "random/mersenne_twister_jump_polynomial.h"
#include "random/mersenne_twister_jump_stream.h"

namespace jackpot::mt19937 {

namespace {

constexpr int polynomial_words = static_cast<int>(jump_polynomials[0].size());
// The exponent that P's reversed terms count down from.
constexpr int reversed_top = 64 * polynomial_words - 1;
// The product's words that hold coefficients R to R + 623.
constexpr int first_result_word = reversed_top / 64;
constexpr int result_words = (reversed_top + state_size - 1) / 64 - first_result_word + 1;
// Where coefficient R sits in the first of them.
constexpr int result_shift = reversed_top % 64;
static_assert(result_shift == 63, "the result is read from bit 63 of its first word on");
// A 64 by 64 product adds to two words of the product: the sums of the
// products whose two words' indices add up to k, for k from one below the
// first result word to the last.
constexpr int first_product = first_result_word - 1;
constexpr int products = result_words + 1;
// The words of a plane the products reach, and a plane's length in the
// scratch: stored last word first, so that the products for one k read both
// operands upwards, with zeros past the last (the products of P's highest
// words with words below the plane's first).
constexpr int plane_words = first_product + products;
constexpr int plane_stride = (plane_words + 8 + 7) / 8 * 8;
// The words of the stream the planes are made from, in whole states.
constexpr int buffer_states = (plane_words * 64 + state_size - 1) / state_size;
constexpr std::size_t buffer_words = std::size_t{buffer_states} * state_size;
constexpr int planes = 32;
// The jumped state's bits in each plane, from bit 0 of the first word.
constexpr int state_plane_words = (state_size + 63) / 64;
constexpr std::size_t scratch_bytes = buffer_words * sizeof(std::uint32_t) +
                                      std::size_t{planes} * plane_stride * sizeof(std::uint64_t) +
                                      std::size_t{planes} * state_plane_words * sizeof(std::uint64_t);
static_assert(polynomial_words % 8 == 0, "the reversed terms are taken eight words at a time");
static_assert(state_size % 16 == 0, "the state is written sixteen words at a time");

constexpr std::uint64_t reverse_bits(std::uint64_t word) {
    std::uint64_t reversed = 0;
    for (int bit = 0; bit < 64; ++bit) reversed |= ((word >> bit) & 1u) << (63 - bit);
    return reversed;
}

// Each table of P with its terms reversed: bit i of it is P's coefficient of
// x^(R - i).
constexpr std::array<std::array<std::uint64_t, polynomial_words>, 4> reversed_polynomials = [] {
    std::array<std::array<std::uint64_t, polynomial_words>, 4> reversed{};
    for (std::size_t table = 0; table < reversed.size(); ++table) {
        for (int w = 0; w < polynomial_words; ++w) {
            reversed[table][static_cast<std::size_t>(w)] =
                reverse_bits(jump_polynomials[table][static_cast<std::size_t>(polynomial_words - 1 - w)]);
        }
    }
    return reversed;
}();

// The byte permutes that gather, from 32 words in two vectors, bytes 0 and 1
// (low) or 2 and 3 (high) of every word: byte k of word w to 32 k' + w.
constexpr std::array<std::uint8_t, 64> gather_bytes(int first_byte) {
    std::array<std::uint8_t, 64> index{};
    for (int p = 0; p < 64; ++p) {
        index[static_cast<std::size_t>(p)] = static_cast<std::uint8_t>(4 * (p % 32) + first_byte + p / 32);
    }
    return index;
}
alignas(64) constexpr std::array<std::uint8_t, 64> gather_low = gather_bytes(0);
alignas(64) constexpr std::array<std::uint8_t, 64> gather_high = gather_bytes(2);

// What the functions below use: AVX-512 with its byte permutes (VBMI) and its
// carry-less multiply.
#define JACKPOT_CARRYLESS_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi,vpclmulqdq")))

// Bit plane b of 64 words from `words`: word `into` of plane b for every b.
JACKPOT_CARRYLESS_TARGET inline void split_into_planes(const std::uint32_t* words, std::uint64_t* plane_base,
                                                       int into) {
    const __m512i low = _mm512_load_si512(gather_low.data());
    const __m512i high = _mm512_load_si512(gather_high.data());
    const __m512i w0 = _mm512_loadu_si512(words);
    const __m512i w1 = _mm512_loadu_si512(words + 16);
    const __m512i w2 = _mm512_loadu_si512(words + 32);
    const __m512i w3 = _mm512_loadu_si512(words + 48);
    const __m512i low01 = _mm512_permutex2var_epi8(w0, low, w1);
    const __m512i high01 = _mm512_permutex2var_epi8(w0, high, w1);
    const __m512i low23 = _mm512_permutex2var_epi8(w2, low, w3);
    const __m512i high23 = _mm512_permutex2var_epi8(w2, high, w3);
    // Byte k of the 64 words, in order, for k = 0 to 3: the low or high
    // halves of the two gathers side by side.
    const __m512i first_halves = _mm512_set_epi64(11, 10, 9, 8, 3, 2, 1, 0);
    const __m512i second_halves = _mm512_set_epi64(15, 14, 13, 12, 7, 6, 5, 4);
    const __m512i bytes[4] = {
        _mm512_permutex2var_epi64(low01, first_halves, low23),
        _mm512_permutex2var_epi64(low01, second_halves, low23),
        _mm512_permutex2var_epi64(high01, first_halves, high23),
        _mm512_permutex2var_epi64(high01, second_halves, high23),
    };
    for (int k = 0; k < 4; ++k) {
        for (int bit = 0; bit < 8; ++bit) {
            const __mmask64 plane_word =
                _mm512_test_epi8_mask(bytes[k], _mm512_set1_epi8(static_cast<char>(1u << bit)));
            plane_base[std::size_t{static_cast<unsigned>(8 * k + bit)} * plane_stride + static_cast<unsigned>(into)] =
                static_cast<std::uint64_t>(plane_word);
        }
    }
}

// The jumped state's bits in plane b: coefficients R to R + 623 of the
// reversed P times the plane (stored last word first).
JACKPOT_CARRYLESS_TARGET inline void multiply_plane(const std::uint64_t* reversed, const std::uint64_t* plane,
                                                    std::uint64_t* state_plane) {
    __m512i sums[products];
    for (__m512i& sum : sums) sum = _mm512_setzero_si512();
    constexpr int last = plane_words - 1;
    for (int a = 0; a < polynomial_words; a += 8) {
        const __m512i terms = _mm512_loadu_si512(reversed + a);
#pragma GCC unroll 12
        for (int p = 0; p < products; ++p) {
            // Words a to a + 7 of the reversed P against words k - a down to
            // k - a - 7 of the plane, k = first_product + p.
            const __m512i words = _mm512_loadu_si512(plane + (last - (first_product + p) + a));
            sums[p] = _mm512_ternarylogic_epi64(sums[p], _mm512_clmulepi64_epi128(terms, words, 0x00),
                                                _mm512_clmulepi64_epi128(terms, words, 0x11), 0x96);
        }
    }
    // Each sum's four 128-bit lanes added up: its low and high halves.
    std::uint64_t low[products];
    std::uint64_t high[products];
    for (int p = 0; p < products; ++p) {
        alignas(64) std::uint64_t lanes[8];
        _mm512_store_si512(lanes, sums[p]);
        low[p] = lanes[0] ^ lanes[2] ^ lanes[4] ^ lanes[6];
        high[p] = lanes[1] ^ lanes[3] ^ lanes[5] ^ lanes[7];
    }
    // Word w of the product: the low halves of the products for k = w and the
    // high halves of those for k = w - 1.
    std::uint64_t result[result_words];
    for (int w = 0; w < result_words; ++w) result[w] = low[w + 1] ^ high[w];
    for (int w = 0; w < state_plane_words; ++w) {
        state_plane[w] = (result[w] >> result_shift) | (result[w + 1] << (64 - result_shift));
    }
}

// The state's words from its 32 planes, sixteen at a time.
JACKPOT_CARRYLESS_TARGET inline void join_planes(const std::uint64_t* state_planes, std::uint32_t* to) {
    for (int block = 0; block < state_size / 16; ++block) {
        __m512i words = _mm512_setzero_si512();
        for (int bit = 0; bit < planes; ++bit) {
            const std::uint64_t plane_word = state_planes[bit * state_plane_words + block / 4];
            const auto mask = static_cast<__mmask16>(plane_word >> (16 * (block % 4)));
            const __m512i bit_set = _mm512_set1_epi32(static_cast<int>(1u << bit));
            words = _mm512_or_si512(words, _mm512_maskz_mov_epi32(mask, bit_set));
        }
        _mm512_storeu_si512(to + 16 * block, words);
    }
}

JACKPOT_CARRYLESS_TARGET bool carryless_jump(int table, const std::uint32_t* from, std::uint32_t* to,
                                             JumpBetween between) {
    const jump_stream::Scratch scratch = jump_stream::allocate_scratch(scratch_bytes);
    auto* words = reinterpret_cast<std::uint32_t*>(scratch.get());
    auto* plane_base = reinterpret_cast<std::uint64_t*>(words + buffer_words);
    std::uint64_t* state_planes = plane_base + std::size_t{planes} * plane_stride;
    jump_stream::fill_stream(from, words, buffer_states);
    // The planes, last word first, with zeros after.
    constexpr int last = plane_words - 1;
    for (int b = 0; b < planes; ++b) {
        std::memset(plane_base + std::size_t{static_cast<unsigned>(b)} * plane_stride + plane_words, 0,
                    (plane_stride - plane_words) * sizeof(std::uint64_t));
    }
    for (int w = 0; w < plane_words; ++w) {
        split_into_planes(words + 64 * w, plane_base, last - w);
        if ((w + 1) % 32 == 0 && between()) return false;
    }
    const std::uint64_t* reversed = reversed_polynomials[static_cast<std::size_t>(table)].data();
    for (int b = 0; b < planes; ++b) {
        multiply_plane(reversed, plane_base + std::size_t{static_cast<unsigned>(b)} * plane_stride,
                       state_planes + b * state_plane_words);
        if (between()) return false;
    }
    // Written last, from the scratch only: `to` may be `from`.
    join_planes(state_planes, to);
    return true;
}

}  // namespace

bool carryless_jump_supported() {
    __builtin_cpu_init();
    return instruction_set_supported(InstructionSet::avx512) && __builtin_cpu_supports("avx512vbmi") &&
           __builtin_cpu_supports("vpclmulqdq");
}

bool jump_ahead_carryless_by(int multiple, const State& from, State& to, JumpBetween between) {
    return carryless_jump(jump_stream::table_for(multiple), from.data(), to.data(), between);
}

}  // namespace jackpot::mt19937
