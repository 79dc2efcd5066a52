// Fuzzes the item readers of typed lines and the conversions behind them.
//
// The first input byte chooses which readers to call in turn; the rest is the
// typed line, any bytes. Checked: every read stays within the line and moves on
// (so reading ends), items keep their limits, text items come from the line, and
// the conversions agree with independent references (the C library's strtod for
// decimal reals, nearbyint for rounding, std::string's comparison).
#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "screen/text/line_items.h"

namespace {

using namespace jackpot;

void check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
}

int sign(int value) { return (value > 0) - (value < 0); }

// The longest text item: a longer one is cut there.
constexpr std::size_t longest_text_item = 4096;

// Reads the whole line, choosing a reader for each item from the bits of plan.
void read_all_items(const std::string& text, std::uint8_t plan) {
    InputLine line{text, 0};
    std::size_t reads = 0;
    while (line.position < line.text.size()) {
        const std::size_t before = line.position;
        const unsigned choice = (plan >> (reads % 4 * 2)) & 3;
        switch (choice) {
        case 0: {
            const std::string item = read_text_item(line);
            check(item.size() <= longest_text_item, "text item within its limit");
            check(text.find(item) != std::string::npos, "a text item is a piece of the line");
            break;
        }
        case 1:
            (void)read_int(line);
            break;
        default: {
            const std::size_t limit = 1 + (plan + reads) % 5;
            const bool text_mode = choice == 2;
            const Item item = next_item(line, limit, text_mode);
            check(item.text.size() <= limit, "item within the given limit");
            if (item.looks_real) check(item.text.find_first_of(".eE") != std::string::npos, "real flag");
            break;
        }
        }
        check(line.position > before, "every read at an unread byte moves on");
        check(line.position <= line.text.size(), "the read position stays within the line");
        ++reads;
    }
    check(reads <= text.size(), "at most one read per byte");
    // Past the end every item is empty.
    check(read_text_item(line).empty(), "empty text item at the end");
    check(read_int(line) == 0, "zero at the end");
    check(line.position == line.text.size(), "position stays at the end");
}

// Whether strtod reads text exactly as the decimal syntax of text_to_real does:
// after blanks and a sign, a digit or a point must follow, and no "0x" form.
bool strtod_comparable(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (i >= text.size()) return false;
    if (!(text[i] == '.' || (text[i] >= '0' && text[i] <= '9'))) return false;
    if (text[i] == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) return false;
    return true;
}

void check_conversions(const std::string& text) {
    // Leading blanks do not change a number.
    check(text_to_int(" " + text) == text_to_int(text), "text_to_int ignores a leading blank");

    // The real prefix, read by the C library (no locale is set: "C").
    std::string mapped = text.substr(0, text.find('\0'));
    for (char& c : mapped) {
        if (c == 'd') c = 'e';
        if (c == 'D') c = 'E';
    }
    const double real = text_to_real(text.substr(0, text.find('\0')));
    if (strtod_comparable(mapped)) {
        const double reference = std::strtod(mapped.c_str(), nullptr);
        check(std::memcmp(&real, &reference, sizeof real) == 0 || (real == 0 && reference == 0),
              "text_to_real agrees with strtod");
    }

    // Rounding agrees with the default rounding mode's nearest-even.
    const std::int32_t rounded = round_to_int(real);
    if (std::isfinite(real) && std::nearbyint(real) >= -2147483648.0 && std::nearbyint(real) <= 2147483647.0) {
        check(rounded == static_cast<std::int32_t>(std::nearbyint(real)), "round_to_int is nearest-even");
    } else {
        check(rounded == INT32_MIN, "out of range gives the smallest integer");
    }

    // to_lower and compare_strings.
    const std::string lower = to_lower(text);
    check(lower.size() == text.size(), "to_lower keeps the length");
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        check(lower[i] == ((c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c), "to_lower byte");
    }
    check(compare_strings(lower, text) >= 0, "lowering never makes a string smaller");
    const std::string a = text.substr(0, text.size() / 2);
    const std::string b = text.substr(text.size() / 2);
    check(compare_strings(a, b) == sign(a.compare(b)), "compare_strings agrees with std::string");
    check(compare_strings(b, a) == -compare_strings(a, b), "compare_strings is antisymmetric");
    check(compare_strings(text, text) == 0, "a string equals itself");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t plan = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    read_all_items(text, plan);
    check_conversions(text);
    return 0;
}
