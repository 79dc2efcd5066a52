// The block kernels of the draw search, the pipeline of two blocks, and the
// closer look at single draws.
//
// A block is made in vector passes over a generator state:
//   1. each word is tempered and turned into its number in integers;
//   2. the numbers the ticket holds are marked;
//   3. for each position the length of the draw that starts there is worked out
//      from the eight numbers from it on, by comparing each with those before it.
// The SSE2 and AVX2 kernels share one source on byte vectors and make the next
// block in one stage. The AVX-512 kernel keeps the comparisons as 64-bit masks of
// positions (each number is compared once with the seven before it, and the masks
// are shifted to the draws' starts) and makes the next block in stages of 64
// words each, regenerating the generator state as it goes, and two more that
// finish its masks and steps.
// The processor is asked once which instruction sets it has.
#include "search/draw_search.h"

#include <immintrin.h>

#include <cstring>

#include "search/draw_generator.h"

namespace jackpot {

namespace {

using mt19937::regenerate_into;
using mt19937::shift_size;
using mt19937::split;
using mt19937::state_size;
using mt19937::twist_matrix;
using mt19937::upper_mask;

// Pass 1: the number of every word of the state.
[[gnu::always_inline]] inline void make_numbers(const std::uint32_t* state, std::uint8_t* numbers) {
    for (int i = 0; i < state_size; ++i) {
        numbers[i] = static_cast<std::uint8_t>(number_for_word(mt19937::temper(state[i])));
    }
}

// Byte vectors for SSE2 and AVX2.
typedef std::int8_t Bytes16 __attribute__((vector_size(16)));
typedef std::int8_t Bytes32 __attribute__((vector_size(32)));

// Passes 2 and 3 on byte vectors of one of these types. Loads and stores go
// through memcpy: the positions are not aligned.
template <typename Bytes>
[[gnu::always_inline]] inline void mark_and_step(const TicketKey& key, SearchBlock& block) {
    constexpr int width = sizeof(Bytes);
    const std::uint8_t* numbers = block.numbers();
    std::uint8_t* flags = block.ticket_flags.data();

    // Pass 2: -1 for a number the ticket holds.
    Bytes ticket[6];
    for (int k = 0; k < 6; ++k)
        ticket[k] = Bytes{} + static_cast<std::int8_t>(key.numbers[static_cast<std::size_t>(k)]);
    for (int i = 0; i < state_size; i += width) {
        Bytes n;
        std::memcpy(&n, numbers + i, width);
        Bytes held = (n == ticket[0]) | (n == ticket[1]) | (n == ticket[2]);
        held |= (n == ticket[3]) | (n == ticket[4]) | (n == ticket[5]);
        std::memcpy(flags + i, &held, width);
    }

    // Pass 3. repeat_k: number k (0 to 7) of the draw repeats an earlier one.
    // The draw is six words long without a repeat among its first six numbers,
    // seven with exactly one there and a new seventh, eight when two of its first
    // eight numbers repeat and the eighth does not; otherwise it needs the closer
    // look, as does a draw whose first six numbers all belong to the ticket.
    for (int i = 0; i < SearchBlock::checked_positions; i += width) {
        Bytes n0, n1, n2, n3, n4, n5, n6, n7;
        std::memcpy(&n0, numbers + i, width);
        std::memcpy(&n1, numbers + i + 1, width);
        std::memcpy(&n2, numbers + i + 2, width);
        std::memcpy(&n3, numbers + i + 3, width);
        std::memcpy(&n4, numbers + i + 4, width);
        std::memcpy(&n5, numbers + i + 5, width);
        std::memcpy(&n6, numbers + i + 6, width);
        std::memcpy(&n7, numbers + i + 7, width);
        const Bytes repeat1 = n1 == n0;
        const Bytes repeat2 = (n2 == n0) | (n2 == n1);
        const Bytes repeat3 = (n3 == n0) | (n3 == n1) | (n3 == n2);
        const Bytes repeat4 = (n4 == n0) | (n4 == n1) | (n4 == n2) | (n4 == n3);
        const Bytes repeat5 = (n5 == n0) | (n5 == n1) | (n5 == n2) | (n5 == n3) | (n5 == n4);
        const Bytes repeat6 = (n6 == n0) | (n6 == n1) | (n6 == n2) | (n6 == n3) | (n6 == n4) | (n6 == n5);
        const Bytes repeat7 = (n7 == n0) | (n7 == n1) | (n7 == n2) | (n7 == n3) | (n7 == n4) | (n7 == n5) | (n7 == n6);
        // Minus the number of repeats (each repeat is -1).
        const Bytes repeats5 = repeat1 + repeat2 + repeat3 + repeat4 + repeat5;
        const Bytes repeats6 = repeats5 + repeat6;
        const Bytes six = repeats5 == 0;
        const Bytes seven = repeats6 == -1;
        const Bytes eight = (repeats6 == -2) & ~repeat7;
        Bytes candidate;
        std::memcpy(&candidate, flags + i, width);
        for (int k = 1; k < 6; ++k) {
            Bytes held;
            std::memcpy(&held, flags + i + k, width);
            candidate &= held;
        }
        const Bytes step = ((six & 6) | (~six & ((seven & 7) | (eight & 8)))) & ~candidate;
        std::memcpy(block.steps.data() + i, &step, width);
    }
}

// Draws from the last seven positions may run past the block, and the state
// runs out at its end.
void clear_last_steps(SearchBlock& block) {
    std::memset(block.steps.data() + SearchBlock::checked_positions, 0,
                SearchBlock::size + 1 - SearchBlock::checked_positions);
}

void build_baseline(const std::uint32_t* state, const TicketKey& key, SearchBlock& block) {
    make_numbers(state, block.numbers());
    mark_and_step<Bytes16>(key, block);
    clear_last_steps(block);
}

__attribute__((target("avx2"))) void build_avx2(const std::uint32_t* state, const TicketKey& key, SearchBlock& block) {
    make_numbers(state, block.numbers());
    mark_and_step<Bytes32>(key, block);
    clear_last_steps(block);
}

// The SSE2 and AVX2 kernels make the next block in one stage.
void next_block_baseline(const std::uint32_t* from, std::uint32_t* to, const TicketKey& key, SearchBlock& block,
                         SearchMasks& /*masks*/, int /*stage*/) {
    regenerate_into(from, to);
    build_baseline(to, key, block);
}

__attribute__((target("avx2"))) void next_block_avx2(const std::uint32_t* from, std::uint32_t* to, const TicketKey& key,
                                                     SearchBlock& block, SearchMasks& /*masks*/, int /*stage*/) {
    regenerate_into(from, to);
    build_avx2(to, key, block);
}

// ---- AVX-512 ----

#define JACKPOT_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512dq")))

JACKPOT_AVX512 inline std::uint64_t equal_bytes(__m512i a, __m512i b) { return _mm512_cmpeq_epi8_mask(a, b); }

// Shifts of sixteen 32-bit words, written as vector operations.
typedef std::uint32_t Words16 __attribute__((vector_size(64)));
JACKPOT_AVX512 inline __m512i shift_left(__m512i v, int bits) {
    return reinterpret_cast<__m512i>(reinterpret_cast<Words16>(v) << bits);
}
JACKPOT_AVX512 inline __m512i shift_right(__m512i v, int bits) {
    return reinterpret_cast<__m512i>(reinterpret_cast<Words16>(v) >> bits);
}

// Bits from `shift` on of the 128-bit mask high:low; shift from 1 to 63. Written
// as a 128-bit shift so that it becomes one double shift instruction.
inline std::uint64_t bits_from(std::uint64_t low, std::uint64_t high, int shift) {
    const unsigned __int128 both = static_cast<unsigned __int128>(high) << 64 | low;
    return static_cast<std::uint64_t>(both >> shift);
}

// The kernel's constants, read from memory as whole vectors rather than made
// again in registers by every stage.
struct alignas(64) WordConstants {
    std::uint32_t upper[16];
    std::uint32_t one[16];
    std::uint32_t twist_matrix[16];
    std::uint32_t temper_b[16];
    std::uint32_t temper_c[16];
    std::uint32_t low_two[16];
    std::uint32_t rounding[16];
    std::uint32_t low_29[16];
    std::uint32_t odd_half[16];
};
constexpr WordConstants make_word_constants() {
    WordConstants c{};
    for (int i = 0; i < 16; ++i) {
        c.upper[i] = upper_mask;
        c.one[i] = 1;
        c.twist_matrix[i] = twist_matrix;
        c.temper_b[i] = mt19937::tempering_mask_b;
        c.temper_c[i] = mt19937::tempering_mask_c;
        c.low_two[i] = 3;
        c.rounding[i] = (1u << 25) + (1u << 26);
        c.low_29[i] = 0x1fffffffu;
        c.odd_half[i] = 0x08000000u;
    }
    return c;
}
constexpr WordConstants word_constants = make_word_constants();

struct alignas(64) ByteConstants {
    std::uint8_t six[64];
    std::uint8_t seven[64];
    std::uint8_t eight[64];
};
constexpr ByteConstants make_byte_constants() {
    ByteConstants c{};
    for (int i = 0; i < 64; ++i) {
        c.six[i] = 6;
        c.seven[i] = 7;
        c.eight[i] = 8;
    }
    return c;
}
constexpr ByteConstants byte_constants = make_byte_constants();

JACKPOT_AVX512 inline __m512i vector_of(const std::uint32_t (&words)[16]) { return _mm512_load_si512(words); }
JACKPOT_AVX512 inline __m512i vector_of(const std::uint8_t (&bytes)[64]) { return _mm512_load_si512(bytes); }

// Tempers sixteen state words and stores their numbers (the lanes of `lanes`).
// The number is floor((floor(3y / 4) + 2^25) / 2^26) + 1, which is
// y × 48 / 2^32 + 1 rounded half up, less one at the eight exact halves whose
// upper neighbour is odd (the low 29 bits of y are 2^27).
[[gnu::always_inline]] JACKPOT_AVX512 inline void store_numbers(__m512i y, __mmask16 lanes, std::uint8_t* numbers) {
    constexpr int a_xor_b_and_c = 0x78;  // ternary logic: a ^ (b & c)
    y = _mm512_xor_si512(y, shift_right(y, 11));
    y = _mm512_ternarylogic_epi32(y, shift_left(y, 7), vector_of(word_constants.temper_b), a_xor_b_and_c);
    y = _mm512_ternarylogic_epi32(y, shift_left(y, 15), vector_of(word_constants.temper_c), a_xor_b_and_c);
    y = _mm512_xor_si512(y, shift_right(y, 18));
    const __m512i one = vector_of(word_constants.one);
    // floor(3y / 4) = y - ceil(y / 4)
    __m512i q = _mm512_sub_epi32(y, shift_right(y, 2));
    q = _mm512_mask_sub_epi32(q, _mm512_test_epi32_mask(y, vector_of(word_constants.low_two)), q, one);
    __m512i number = shift_right(_mm512_add_epi32(q, vector_of(word_constants.rounding)), 26);
    const __mmask16 odd_tie = _mm512_cmpeq_epi32_mask(_mm512_and_si512(y, vector_of(word_constants.low_29)),
                                                      vector_of(word_constants.odd_half));
    number = _mm512_mask_sub_epi32(number, odd_tie, number, one);
    _mm512_mask_cvtepi32_storeu_epi8(numbers, lanes, number);
}

// The numbers of a whole state.
JACKPOT_AVX512 void make_numbers_avx512(const std::uint32_t* state, std::uint8_t* numbers) {
    for (int i = 0; i < state_size; i += 16) store_numbers(_mm512_loadu_si512(state + i), 0xffff, numbers + i);
}

// Sixteen words of the regeneration of `from` into `to`, from `start` (a multiple
// of 16), and their numbers. The far word is an old one below word 227 and a new
// one from there on; the piece at 224 takes both kinds, and the last piece takes
// word 0 of the new state as the next word of word 623.
[[gnu::always_inline]] JACKPOT_AVX512 inline void regenerate_piece(const std::uint32_t* from, std::uint32_t* to,
                                                                   std::uint8_t* numbers, int start) {
    const __m512i current = _mm512_loadu_si512(from + start);
    __m512i next;
    if (start + 16 < state_size) {
        next = _mm512_loadu_si512(from + start + 1);
    } else {
        next = _mm512_mask_alignr_epi32(current, 0xffff, _mm512_loadu_si512(to), current, 1);
    }
    __m512i far;
    if (start + 16 <= split) {
        far = _mm512_loadu_si512(from + start + shift_size);
    } else if (start >= split) {
        far = _mm512_loadu_si512(to + start - split);
    } else {
        // The piece at 224: its first words take old words 621 to 623.
        constexpr int old_words = split % 16;
        far = _mm512_mask_alignr_epi32(current, 0xffff, _mm512_loadu_si512(to),
                                       _mm512_loadu_si512(from + state_size - 16), 16 - old_words);
    }
    constexpr int a_then_b_else_c = 0xca;  // ternary logic: a ? b : c, bit by bit
    const __m512i y = _mm512_ternarylogic_epi32(vector_of(word_constants.upper), current, next, a_then_b_else_c);
    __m512i word = _mm512_xor_si512(far, shift_right(y, 1));
    word = _mm512_mask_xor_epi32(word, _mm512_test_epi32_mask(y, vector_of(word_constants.one)), word,
                                 vector_of(word_constants.twist_matrix));
    _mm512_storeu_si512(to + start, word);
    store_numbers(word, 0xffff, numbers + start);
}

static_assert(state_size % 16 == 0 && split % 16 != 0);

// Comparison masks of chunk c (positions 64c to 64c + 63).
[[gnu::always_inline]] JACKPOT_AVX512 inline void chunk_masks(const std::uint8_t* numbers, SearchMasks& masks, int c) {
    const std::uint8_t* p = numbers + 64 * c;
    const __m512i n = _mm512_loadu_si512(p);
    std::uint64_t any = 0;
    for (int k = 1; k <= 7; ++k) {
        any |= equal_bytes(n, _mm512_loadu_si512(p - k));
        masks.seen[k - 1][c] = any;
    }
    std::uint64_t held = 0;
    for (int k = 0; k < 6; ++k) {
        held |= equal_bytes(n, _mm512_load_si512(masks.ticket_bytes[k]));
    }
    masks.in_ticket[c] = held;
}

// Steps of chunk c, from the masks of chunks c and c + 1: number b of the draw
// from i repeats an earlier one when bit i + b of seen_b is set.
[[gnu::always_inline]] JACKPOT_AVX512 inline void chunk_steps(const SearchMasks& masks, std::uint8_t* steps, int c) {
    std::uint64_t repeat[8];
    for (int b = 1; b <= 7; ++b) repeat[b] = bits_from(masks.seen[b - 1][c], masks.seen[b - 1][c + 1], b);
    std::uint64_t candidate = masks.in_ticket[c];
    for (int k = 1; k < 6; ++k) candidate &= bits_from(masks.in_ticket[c], masks.in_ticket[c + 1], k);
    // At least one, two and three repeats among numbers 1 to 5.
    std::uint64_t one_or_more = repeat[1];
    std::uint64_t two_or_more = 0;
    std::uint64_t three_or_more = 0;
    for (int b = 2; b <= 5; ++b) {
        three_or_more |= two_or_more & repeat[b];
        two_or_more |= one_or_more & repeat[b];
        one_or_more |= repeat[b];
    }
    const std::uint64_t exactly_one = one_or_more & ~two_or_more;
    const std::uint64_t exactly_two = two_or_more & ~three_or_more;
    const std::uint64_t six = ~one_or_more & ~candidate;
    const std::uint64_t seven = exactly_one & ~repeat[6] & ~candidate;
    const std::uint64_t eight = ((exactly_two & ~repeat[6]) | (exactly_one & repeat[6])) & ~repeat[7] & ~candidate;
    __m512i step = _mm512_maskz_mov_epi8(six, vector_of(byte_constants.six));
    step = _mm512_mask_mov_epi8(step, seven, vector_of(byte_constants.seven));
    step = _mm512_mask_mov_epi8(step, eight, vector_of(byte_constants.eight));
    _mm512_storeu_si512(steps + 64 * c, step);
}

JACKPOT_AVX512 void build_avx512(const std::uint32_t* state, const TicketKey& key, SearchBlock& block) {
    SearchMasks masks;
    masks.set_ticket(key);
    make_numbers_avx512(state, block.numbers());
    for (int c = 0; c < SearchMasks::chunks; ++c) chunk_masks(block.numbers(), masks, c);
    for (int c = 0; c < SearchMasks::chunks; ++c) chunk_steps(masks, block.steps.data(), c);
    clear_last_steps(block);
}

// The stages of the next block. The work comes in units of 64 positions: unit u
// regenerates words 64u to 64u + 63 with their numbers, then makes the masks of
// chunk u and the steps of chunk u (which need the masks of chunk u + 1). Stage s
// regenerates units_per_stage units, makes the masks of the units the stage
// before regenerated and the steps one chunk behind those masks. So a stage
// reads numbers that an earlier one stored, never those it has just stored,
// which could not be forwarded to the wide reads.
constexpr int units = SearchMasks::chunks;
constexpr int units_per_stage = 1;
constexpr int avx512_stage_count = (units + units_per_stage - 1) / units_per_stage + 2;
static_assert(units * 64 >= state_size && (units - 1) * 64 < state_size);

JACKPOT_AVX512 void next_block_stage_avx512(const std::uint32_t* from, std::uint32_t* to, const TicketKey& /*key*/,
                                            SearchBlock& block, SearchMasks& masks, int stage) {
    const int first = units_per_stage * stage;
    for (int start = 64 * first; start < 64 * (first + units_per_stage) && start < state_size; start += 16) {
        regenerate_piece(from, to, block.numbers(), start);
    }
    for (int u = first - units_per_stage; u < first; ++u) {
        if (u >= 0 && u < units) chunk_masks(block.numbers(), masks, u);
    }
    for (int u = first - units_per_stage - 1; u < first - 1; ++u) {
        if (u >= 0 && u < units) chunk_steps(masks, block.steps.data(), u);
    }
    if (stage == avx512_stage_count - 1) clear_last_steps(block);
}

constexpr KernelFamily<void (*)(const std::uint32_t*, const TicketKey&, SearchBlock&)> block_builds = {
    build_baseline, build_avx2, build_avx512};
// A stage of making the next block from the current state: a kernel that
// makes it in several stages takes the stage's number, one that makes it at
// once ignores it, as one that keeps no masks ignores them.
using NextBlockStage = void (*)(const std::uint32_t* from, std::uint32_t* to, const TicketKey& key, SearchBlock& block,
                                SearchMasks& masks, int stage);
constexpr KernelFamily<NextBlockStage> next_block_stages = {next_block_baseline, next_block_avx2,
                                                            next_block_stage_avx512};
constexpr KernelFamily<int> next_block_stage_counts = {1, 1, avx512_stage_count};

}  // namespace

void SearchMasks::set_ticket(const TicketKey& key) {
    for (std::size_t k = 0; k < 6; ++k) std::memset(ticket_bytes[k], key.numbers[k], sizeof ticket_bytes[k]);
}

TicketKey make_ticket_key(const Ticket& ticket) {
    TicketKey key;
    for (int k = 0; k < 6; ++k) {
        const std::int32_t number = ticket[static_cast<std::size_t>(k)];
        const bool ascending = k == 0 || number > ticket[static_cast<std::size_t>(k - 1)];
        if (number < 1 || number > 49 || !ascending) return TicketKey{};
        key.mask |= std::uint64_t{1} << number;
        key.numbers[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(number);
    }
    return key;
}

void build_search_block(const GeneratorState& state, const TicketKey& key, SearchBlock& block, SearchKernel kernel) {
    block_builds.for_set(kernel)(state.data(), key, block);
}

SearchPipeline::SearchPipeline(const RandomSource& source, const Ticket& ticket, SearchKernel kernel)
    : key_(make_ticket_key(ticket)), kernel_(kernel) {
    const RandomSource::Snapshot snapshot = source.snapshot();
    if (snapshot.position >= state_size) {
        GeneratorState next;
        mt19937::regenerate(snapshot.words, next);
        start(next, 0);
    } else {
        start(snapshot.words, static_cast<std::size_t>(snapshot.position));
    }
}

SearchPipeline::SearchPipeline(const GeneratorState& state, std::size_t position, const Ticket& ticket,
                               SearchKernel kernel)
    : key_(make_ticket_key(ticket)), kernel_(kernel) {
    start(state, position);
}

void SearchPipeline::start(const GeneratorState& state, std::size_t position) {
    states_[0] = state;
    start_position_ = position;
    build_search_block(states_[0], key_, blocks_[0], kernel_);
    stage_count_ = next_block_stage_counts.for_set(kernel_);
    masks_.set_ticket(key_);
}

void SearchPipeline::run_stage() {
    const int next = 1 - current_;
    const std::uint32_t* from = states_[static_cast<std::size_t>(current_)].data();
    std::uint32_t* to = states_[static_cast<std::size_t>(next)].data();
    next_block_stages.call(kernel_, from, to, key_, blocks_[static_cast<std::size_t>(next)], masks_, stage_);
    ++stage_;
}

void SearchPipeline::switch_blocks() {
    while (stage_ < stage_count_) run_stage();
    current_ = 1 - current_;
    stage_ = 0;
    ++states_passed_;
}

CloseDraw SearchPipeline::draw_closely(std::size_t position) {
    // Counting the different numbers seen until there are six is the same as
    // drawing each of the six again while it repeats an earlier one.
    constexpr std::uint8_t number_bits = 0x3f;
    std::uint64_t drawn = 0;
    int different = 0;
    do {
        if (position == SearchBlock::size) [[unlikely]] {
            switch_blocks();
            position = 0;
        }
        const std::uint64_t bit = std::uint64_t{1}
                                  << (blocks_[static_cast<std::size_t>(current_)].number(position) & number_bits);
        ++position;
        different += (drawn & bit) == 0 ? 1 : 0;
        drawn |= bit;
    } while (different < 6);
    return {position, drawn == key_.mask};
}

void SearchPipeline::finish(RandomSource& source, std::size_t position) const {
    source.resume(states_[static_cast<std::size_t>(current_)], static_cast<int>(position));
}

}  // namespace jackpot
