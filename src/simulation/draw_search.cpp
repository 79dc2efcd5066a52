// The block kernels of the draw search and its closer look at single draws.
//
// A block is made in three vector passes over the generator state:
//   1. each word is tempered and turned into its number in integers;
//   2. bit 7 of each number is set when the ticket holds it;
//   3. for each position the length of the draw that starts there is worked out
//      from the eight numbers from it on, by comparing each with those before it.
// Each pass is written once and built for three instruction sets (SSE2, AVX2,
// AVX-512); the processor is asked once which it has.
#include "simulation/draw_search.h"

#include <cstring>

#include "simulation/draw_generator.h"

namespace jackpot {

namespace {

constexpr std::uint8_t in_ticket_flag = 0x80;
constexpr std::uint8_t number_bits = 0x3f;

// Pass 1: the number of every word of the state.
[[gnu::always_inline]] inline void make_numbers(const std::uint32_t* state, std::uint8_t* numbers) {
    for (int i = 0; i < SearchBlock::size; ++i) {
        numbers[i] = static_cast<std::uint8_t>(number_for_word(RandomSource::temper(state[i])));
    }
}

// Passes 2 and 3 on byte vectors of `width` bytes.
template <int width>
[[gnu::always_inline]] inline void mark_and_step(const TicketKey& key, std::uint8_t* numbers, std::uint8_t* steps) {
    using Bytes = std::int8_t __attribute__((vector_size(width)));
    const auto load = [](const std::uint8_t* from) {
        Bytes v;
        std::memcpy(&v, from, sizeof v);
        return v;
    };
    const auto store = [](std::uint8_t* to, Bytes v) { std::memcpy(to, &v, sizeof v); };

    // Pass 2: the ticket's numbers. The flag travels with the number, so equal
    // numbers stay equal bytes.
    Bytes ticket[6];
    for (int k = 0; k < 6; ++k) ticket[k] = Bytes{} + static_cast<std::int8_t>(key.numbers[static_cast<std::size_t>(k)]);
    for (int i = 0; i < SearchBlock::size; i += width) {
        const Bytes n = load(numbers + i);
        Bytes held = (n == ticket[0]) | (n == ticket[1]) | (n == ticket[2]);
        held |= (n == ticket[3]) | (n == ticket[4]) | (n == ticket[5]);
        store(numbers + i, n | (held & static_cast<std::int8_t>(in_ticket_flag)));
    }

    // Pass 3. repeat_k: number k (0 to 7) of the draw repeats an earlier one.
    // The draw is six words long without a repeat among its first six numbers,
    // seven with exactly one there and a new seventh, eight when two of its first
    // eight numbers repeat and the eighth does not; otherwise it needs the closer
    // look, as does a draw whose first six numbers all carry the ticket flag.
    for (int i = 0; i < SearchBlock::checked_positions; i += width) {
        const std::uint8_t* p = numbers + i;
        const Bytes n0 = load(p), n1 = load(p + 1), n2 = load(p + 2), n3 = load(p + 3);
        const Bytes n4 = load(p + 4), n5 = load(p + 5), n6 = load(p + 6), n7 = load(p + 7);
        const Bytes repeat1 = n1 == n0;
        const Bytes repeat2 = (n2 == n0) | (n2 == n1);
        const Bytes repeat3 = (n3 == n0) | (n3 == n1) | (n3 == n2);
        const Bytes repeat4 = (n4 == n0) | (n4 == n1) | (n4 == n2) | (n4 == n3);
        const Bytes repeat5 = (n5 == n0) | (n5 == n1) | (n5 == n2) | (n5 == n3) | (n5 == n4);
        const Bytes repeat6 = (n6 == n0) | (n6 == n1) | (n6 == n2) | (n6 == n3) | (n6 == n4) | (n6 == n5);
        const Bytes repeat7 =
            (n7 == n0) | (n7 == n1) | (n7 == n2) | (n7 == n3) | (n7 == n4) | (n7 == n5) | (n7 == n6);
        // Minus the number of repeats (each repeat is -1).
        const Bytes repeats5 = repeat1 + repeat2 + repeat3 + repeat4 + repeat5;
        const Bytes repeats6 = repeats5 + repeat6;
        const Bytes six = repeats5 == 0;
        const Bytes seven = repeats6 == -1;
        const Bytes eight = (repeats6 == -2) & ~repeat7;
        Bytes step = (six & 6) | (~six & ((seven & 7) | (eight & 8)));
        const Bytes candidate = (n0 & n1 & n2 & n3 & n4 & n5) < 0;
        store(steps + i, step & ~candidate);
    }
    // Draws from the last seven positions may run past the block, and the state
    // runs out at its end.
    std::memset(steps + SearchBlock::checked_positions, 0, SearchBlock::size + 1 - SearchBlock::checked_positions);
}

void build_baseline(const std::uint32_t* state, const TicketKey& key, SearchBlock& block) {
    make_numbers(state, block.numbers.data());
    mark_and_step<16>(key, block.numbers.data(), block.steps.data());
}

__attribute__((target("avx2"))) void build_avx2(const std::uint32_t* state, const TicketKey& key, SearchBlock& block) {
    make_numbers(state, block.numbers.data());
    mark_and_step<32>(key, block.numbers.data(), block.steps.data());
}

__attribute__((target("avx512f,avx512bw,avx512vl,avx512dq"))) void build_avx512(const std::uint32_t* state,
                                                                               const TicketKey& key,
                                                                               SearchBlock& block) {
    make_numbers(state, block.numbers.data());
    mark_and_step<64>(key, block.numbers.data(), block.steps.data());
}

}  // namespace

bool search_kernel_supported(SearchKernel kernel) {
    __builtin_cpu_init();
    switch (kernel) {
        case SearchKernel::baseline:
            return true;
        case SearchKernel::avx2:
            return __builtin_cpu_supports("avx2");
        case SearchKernel::avx512:
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                   __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq");
    }
    return false;
}

SearchKernel best_search_kernel() {
    static const SearchKernel best = [] {
        if (search_kernel_supported(SearchKernel::avx512)) return SearchKernel::avx512;
        if (search_kernel_supported(SearchKernel::avx2)) return SearchKernel::avx2;
        return SearchKernel::baseline;
    }();
    return best;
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

void build_search_block(const RandomSource& source, const TicketKey& key, SearchBlock& block, SearchKernel kernel) {
    const std::uint32_t* state = source.mt_state.data();
    switch (kernel) {
        case SearchKernel::avx512:
            build_avx512(state, key, block);
            return;
        case SearchKernel::avx2:
            build_avx2(state, key, block);
            return;
        case SearchKernel::baseline:
            break;
    }
    build_baseline(state, key, block);
}

bool draw_closely(RandomSource& source, const TicketKey& key, SearchBlock& block, int& position, SearchKernel kernel) {
    std::uint64_t drawn = 0;
    for (int k = 0; k < 6; ++k) {
        std::uint64_t bit;
        do {
            if (position == SearchBlock::size) {
                source.regenerate();
                build_search_block(source, key, block, kernel);
                position = 0;
            }
            bit = std::uint64_t{1} << (block.numbers[static_cast<std::size_t>(position)] & number_bits);
            ++position;
        } while ((drawn & bit) != 0);
        drawn |= bit;
    }
    return drawn == key.mask;
}

}  // namespace jackpot
