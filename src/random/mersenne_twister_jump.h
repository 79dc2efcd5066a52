// MT19937 moved a fixed number of regenerations on at once, without making the
// states between: each thread of the parallel search starts its stretch of the
// stream from a state jumped to this way.
//
// The generator is linear over GF(2). With x_(k+624) = twist(x_k, x_(k+1),
// x_(k+397)) its word stream, the step from the window x_k ... x_(k+623) to the
// next has a minimal polynomial phi(x) of degree 19937 on every regenerated
// window. So the window J words on is P applied to the step, P(x) = x^J mod
// phi(x): the sum (XOR) of the windows i words on for each term x^i of P. P is
// a table made once by tools/make_jump_polynomial.cpp
// (mersenne_twister_jump_polynomial.h).
#pragma once

#include <array>

#include "base/cpu_features.h"
#include "base/function_ref.h"
#include "random/mersenne_twister.h"

namespace jackpot::mt19937 {

// The states a jump covers: the stretch of the stream the parallel search gives each thread.
inline constexpr int jump_states = 4096;
// The multiples of jump_states that a jump may cover too (jump_ahead_by): the
// parallel search on many threads makes the stretches' first states along
// several chains at once, each jumping that many stretches.
inline constexpr std::array<int, 4> jump_multiples = {1, 2, 4, 8};

// `to` becomes the state that jump_states regenerations of `from` give; `to`
// may be `from` itself. `from` must be a regenerated state (any state the
// generator reaches by regenerate, not the words freshly filled by seeding).
// Thread-safe: it keeps nothing between calls. Each call allocates, and frees
// before it returns, its scratch: as window sums 125 KB, `from` and the states
// after it up to the tables' highest term (33 states in all, `from` among
// them) and the sums of the windows in 16 classes; its tables of terms are
// constants. Runs the fastest way the processor offers: the carry-less jump
// below, else the window sums in the widest instruction set.
void jump_ahead(const State& from, State& to);

// The same jump in the instruction set `set`, which the processor must offer.
void jump_ahead_with(const State& from, State& to, InstructionSet set);

// What runs between the pieces of a jump (a few hundred of the polynomial's
// terms, or a bit plane's work, each); returning true abandons the jump. A
// caller that must keep answering polls its keys there: the program thread of
// the parallel search.
using JumpBetween = FunctionRef<bool()>;
// For the jumps that are never abandoned.
inline bool never_abandon() { return false; }

// The jump over multiple × jump_states regenerations, multiple one of
// jump_multiples, the fastest way, in pieces: between() runs after each, and
// returning true abandons the jump, which then returns false and leaves `to`
// unspecified. Or as window sums in the instruction set `set`.
bool jump_ahead_by(int multiple, const State& from, State& to, JumpBetween between = never_abandon);
bool jump_ahead_by_with(int multiple, const State& from, State& to, InstructionSet set,
                        JumpBetween between = never_abandon);

// The same jumps worked out by carry-less multiplication, a bit plane of the
// stream at a time (mersenne_twister_jump_carryless.cpp), on processors whose
// AVX-512 has byte permutes (VBMI) and the carry-less multiply (VPCLMULQDQ),
// faster than the window sums. jump_ahead and jump_ahead_by take
// it wherever the processor offers it. Its scratch is 170 KB; between() runs
// after each piece, as above.
bool carryless_jump_supported();
bool jump_ahead_carryless_by(int multiple, const State& from, State& to, JumpBetween between = never_abandon);

}  // namespace jackpot::mt19937
