// The walk of one stretch: where it starts, what it keeps; and the program's
// stretch shape.
#include "search/stretch_walk.h"

namespace jackpot {

StretchShape program_stretch_shape(int threads) {
    // One chain of first states keeps about ten threads walking (a jump as
    // window sums takes up to a tenth of a stretch's walk, the carry-less one
    // far less); more threads get more chains.
    int chains = 1;
    while (chains < mt19937::jump_multiples.back() && chains * 8 < threads) chains *= 2;
    return {mt19937::jump_states, mt19937::jump_ahead_by, prefix_draws_kept, chains};
}

StretchWalker::StretchWalker(const StretchShape& shape, const GeneratorState& first_state, std::uint32_t offset,
                             const Ticket& ticket, SearchKernel kernel, StretchWalk& walk)
    : shape_(shape),
      walk_(walk),
      first_index_(offset / size),
      pipeline_(state_holding(first_state, offset), offset % size, ticket, kernel),
      position_(pipeline_.start_position()) {
    walk_ = StretchWalk{};
}

GeneratorState StretchWalker::state_holding(const GeneratorState& first_state, std::uint32_t offset) {
    GeneratorState state = first_state;
    for (std::uint32_t k = 0; k < offset / size; ++k) {
        GeneratorState next;
        mt19937::regenerate(state, next);
        state = next;
    }
    return state;
}

bool StretchWalker::keep_first_start(std::size_t position) {
    const std::uint64_t start = local(position);
    if (start >= shape_.words()) return false;
    walk_.first.starts[static_cast<std::size_t>(walk_.first.count++)] = static_cast<std::uint32_t>(start);
    return true;
}

bool StretchWalker::keep_next_start(std::size_t position) {
    const std::uint64_t start = local(position) - shape_.words();
    if (walk_.next.count == shape_.prefix_draws || start >= shape_.words()) {
        walk_.next_end = static_cast<std::uint32_t>(start);
        return false;
    }
    walk_.next.starts[static_cast<std::size_t>(walk_.next.count++)] = static_cast<std::uint32_t>(start);
    return true;
}

void StretchWalker::record_match(FoundMatch& match, std::uint64_t index, std::size_t position) const {
    match.index = index;
    match.state = pipeline_.current_state();
    match.position = static_cast<std::uint32_t>(position);
}

}  // namespace jackpot
