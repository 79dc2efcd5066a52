// Prints src/random/mersenne_twister_jump_polynomial.h: the coefficients of
// P(x) = x^J mod phi(x), J = 624 × jump_states words and its multiples
// jump_multiples, with which jump_ahead moves a regenerated MT19937 state
// that many regenerations on.
//
// The generator's step from one 624-word window of its word stream to the next
// is linear over GF(2). On regenerated windows its minimal polynomial is
// phi(x), of degree 19937 and irreducible, so any nonzero bit of the stream
// obeys phi as its shortest linear recurrence: Berlekamp–Massey on the lowest
// bit of 2 × 19937 words finds it. x^J mod phi then comes by squaring and
// multiplying by x, reducing modulo phi at each step. Before printing, the
// tool checks phi on the bits after those it was found from and the jump on
// the word stream itself, and stops with status 1 if either fails.
//
//   cmake --preset test-release
//   cmake --build --preset test-release -j2 --target make_jump_polynomial
//   build/test-release/make_jump_polynomial > src/random/mersenne_twister_jump_polynomial.h
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "random/mersenne_twister.h"
#include "random/mersenne_twister_jump.h"

namespace {

using jackpot::mt19937::jump_states;
using jackpot::mt19937::shift_size;
using jackpot::mt19937::state_size;

// The degree of phi: the Mersenne exponent of the generator's period 2^19937 - 1.
constexpr int phi_degree = 19937;
using jackpot::mt19937::jump_multiples;
constexpr std::int64_t jump_words = std::int64_t{state_size} * jump_states;
// The longest jump made: the stream is checked that far.
constexpr std::int64_t longest_jump_words = jump_words * jump_multiples.back();

// A polynomial over GF(2) with room for a fixed number of coefficients; bit b
// of word w is the coefficient of x^(64w + b).
class Polynomial {
public:
    explicit Polynomial(int coefficients) : words_(static_cast<std::size_t>((coefficients + 63) / 64)) {}

    int size() const { return static_cast<int>(words_.size()) * 64; }
    bool coefficient(int k) const { return (words_[index(k)] >> (k % 64)) & 1u; }
    void flip(int k) { words_[index(k)] ^= std::uint64_t{1} << (k % 64); }
    const std::vector<std::uint64_t>& words() const { return words_; }

    // The 64 coefficients from x^k up, zero past the end.
    std::uint64_t window(int k) const {
        const std::size_t w = index(k);
        const int b = k % 64;
        const std::uint64_t low = w < words_.size() ? words_[w] >> b : 0;
        const std::uint64_t high = b != 0 && w + 1 < words_.size() ? words_[w + 1] << (64 - b) : 0;
        return low | high;
    }

    // Adds x^shift × other, of which only what fits is kept.
    void add_shifted(const Polynomial& other, int shift) {
        const int first = shift / 64;
        const int b = shift % 64;
        for (std::size_t w = 0; w < other.words_.size(); ++w) {
            const std::size_t to = w + static_cast<std::size_t>(first);
            if (to >= words_.size()) break;
            words_[to] ^= other.words_[w] << b;
            if (b != 0 && to + 1 < words_.size()) words_[to + 1] ^= other.words_[w] >> (64 - b);
        }
    }

private:
    static std::size_t index(int k) { return static_cast<std::size_t>(k / 64); }

    std::vector<std::uint64_t> words_;
};

// The word stream from an arbitrary filled window, its first regenerated
// window on: the windows it runs through are all regenerated ones.
std::vector<std::uint32_t> word_stream(std::int64_t count) {
    std::vector<std::uint32_t> words(static_cast<std::size_t>(count + 2 * state_size));
    std::uint32_t fill = 20260101u;
    for (int i = 0; i < state_size; ++i) words[static_cast<std::size_t>(i)] = fill = fill * 69069u + 1u;
    for (std::size_t k = 0; k + state_size < words.size(); ++k) {
        words[k + state_size] = jackpot::mt19937::twist(words[k], words[k + 1], words[k + shift_size]);
    }
    words.erase(words.begin(), words.begin() + state_size);
    words.resize(static_cast<std::size_t>(count));
    return words;
}

// Berlekamp–Massey over GF(2): the connection polynomial C(x) = 1 + c_1 x + ...
// + c_L x^L of the shortest recurrence s_n = c_1 s_(n-1) + ... + c_L s_(n-L)
// that the bits obey, and its length L.
Polynomial connection_polynomial(const std::vector<bool>& bits, int& length) {
    const int n_bits = static_cast<int>(bits.size());
    // The bits backwards, so that s_n, s_(n-1), ... s_(n-L) are the
    // coefficients from x^(n_bits-1-n) up, in step with c_0, c_1, ... c_L.
    Polynomial reversed(n_bits);
    for (int n = 0; n < n_bits; ++n) {
        if (bits[static_cast<std::size_t>(n)]) reversed.flip(n_bits - 1 - n);
    }
    Polynomial c(n_bits + 1);
    Polynomial b(n_bits + 1);
    c.flip(0);
    b.flip(0);
    length = 0;
    int last_change = -1;
    for (int n = 0; n < n_bits; ++n) {
        // The discrepancy: s_n + c_1 s_(n-1) + ... + c_L s_(n-L).
        std::uint64_t products = 0;
        for (int k = 0; k <= length; k += 64) products ^= c.window(k) & reversed.window(n_bits - 1 - n + k);
        if (__builtin_parityll(products) == 0) continue;
        const Polynomial before = c;
        c.add_shifted(b, n - last_change);
        if (2 * length <= n) {
            length = n + 1 - length;
            last_change = n;
            b = before;
        }
    }
    return c;
}

// a mod m, for a of any size and m of degree phi_degree.
Polynomial reduce(Polynomial a, const Polynomial& m) {
    for (int k = a.size() - 1; k >= phi_degree; --k) {
        if (a.coefficient(k)) a.add_shifted(m, k - phi_degree);
    }
    Polynomial result(phi_degree);
    for (int k = 0; k < phi_degree; ++k) {
        if (a.coefficient(k)) result.flip(k);
    }
    return result;
}

// x^e mod m, by squaring and multiplying by x from the highest bit of e down.
Polynomial power_of_x(std::int64_t e, const Polynomial& m) {
    Polynomial p(phi_degree);
    p.flip(0);
    for (int bit = 62; bit >= 0; --bit) {
        Polynomial squared(2 * phi_degree);
        for (int k = 0; k < phi_degree; ++k) {
            if (p.coefficient(k)) squared.flip(2 * k);
        }
        p = reduce(squared, m);
        if ((e >> bit) & 1) {
            Polynomial times_x(phi_degree + 1);
            times_x.add_shifted(p, 1);
            p = reduce(times_x, m);
        }
    }
    return p;
}

}  // namespace

int main() {
    // The bits to find phi from and 2000 more to check it on.
    const std::vector<std::uint32_t> stream = word_stream(longest_jump_words + 2 * state_size);
    std::vector<bool> bits(2 * phi_degree + 2000);
    for (std::size_t n = 0; n < bits.size(); ++n) bits[n] = stream[n] & 1u;
    const std::vector<bool> found_from(bits.begin(), bits.begin() + 2 * phi_degree);
    int length = 0;
    const Polynomial c = connection_polynomial(found_from, length);
    if (length != phi_degree || !c.coefficient(phi_degree)) {
        std::fprintf(stderr, "the recurrence found has length %d, not %d\n", length, phi_degree);
        return 1;
    }
    // phi(x) = x^L C(1/x).
    Polynomial phi(phi_degree + 1);
    for (int k = 0; k <= phi_degree; ++k) {
        if (c.coefficient(phi_degree - k)) phi.flip(k);
    }
    for (std::size_t n = 2 * phi_degree; n < bits.size(); ++n) {
        bool sum = false;
        for (int k = 0; k <= phi_degree; ++k) {
            sum ^= phi.coefficient(k) && bits[n - phi_degree + static_cast<std::size_t>(k)];
        }
        if (sum) {
            std::fprintf(stderr, "bit %zu breaks the recurrence found\n", n);
            return 1;
        }
    }

    std::vector<Polynomial> tables;
    for (const int multiple : jump_multiples) {
        const std::int64_t words = jump_words * multiple;
        const Polynomial p = power_of_x(words, phi);
        // The jump on the stream: the window J words on is the sum of the
        // windows i words on for the terms x^i of P.
        std::vector<std::uint32_t> jumped(state_size, 0);
        for (int i = 0; i < phi_degree; ++i) {
            if (!p.coefficient(i)) continue;
            for (int j = 0; j < state_size; ++j) {
                jumped[static_cast<std::size_t>(j)] ^= stream[static_cast<std::size_t>(i + j)];
            }
        }
        for (int j = 0; j < state_size; ++j) {
            if (jumped[static_cast<std::size_t>(j)] != stream[static_cast<std::size_t>(words + j)]) {
                std::fprintf(stderr, "the jump misses word %d of the window %lld words on\n", j,
                             static_cast<long long>(words));
                return 1;
            }
        }
        tables.push_back(p);
    }

    std::printf(
        "// The coefficients of P(x) = x^J mod phi(x) for J = 624 x %d words and\n"
        "// its multiples: phi(x), of degree %d, is the minimal polynomial of\n"
        "// MT19937's step from one 624-word window of its word stream to the next on\n"
        "// regenerated windows. Bit b of word w is the coefficient of x^(64w + b).\n"
        "// jump_ahead adds up the windows i words on for the terms x^i of P.\n"
        "//\n"
        "// Made by tools/make_jump_polynomial.cpp (Berlekamp-Massey on the lowest bit\n"
        "// of the word stream, then x^J by squaring modulo phi), which also checks\n"
        "// each jump on the stream before it prints; made again with\n"
        "//   cmake --preset test-release\n"
        "//   cmake --build --preset test-release -j2 --target make_jump_polynomial\n"
        "//   build/test-release/make_jump_polynomial > src/random/mersenne_twister_jump_polynomial.h\n"
        "#pragma once\n"
        "\n"
        "#include <array>\n"
        "#include <cstdint>\n"
        "\n"
        "namespace jackpot::mt19937 {\n"
        "\n"
        "// The regenerations the first table jumps over; the others jump over\n"
        "// jump_multiples times as many.\n"
        "inline constexpr int jump_polynomial_states = %d;\n"
        "inline constexpr std::array<int, %zu> jump_polynomial_multiples = {",
        jump_states, phi_degree, jump_states, jump_multiples.size());
    for (std::size_t m = 0; m < jump_multiples.size(); ++m) std::printf("%s%d", m == 0 ? "" : ", ", jump_multiples[m]);
    // The table between clang-format's off and on markers, which keep it at
    // four words a line.
    std::printf(
        "};\n\n// clang-format off\n"
        "inline constexpr std::array<std::array<std::uint64_t, %zu>, %zu> jump_polynomials = {{\n",
        tables[0].words().size(), tables.size());
    for (const Polynomial& p : tables) {
        std::printf("    {\n");
        for (std::size_t w = 0; w < p.words().size(); ++w) {
            std::printf("%s0x%016llxu,%s", w % 4 == 0 ? "        " : " ", static_cast<unsigned long long>(p.words()[w]),
                        w % 4 == 3 || w + 1 == p.words().size() ? "\n" : "");
        }
        std::printf("    },\n");
    }
    std::printf("}};\n// clang-format on\n\n}  // namespace jackpot::mt19937\n");
    return 0;
}
