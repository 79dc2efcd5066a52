// Items of a typed line: next_item cuts them, read_text_item and read_int hand
// them to the dialogue, text_to_int and text_to_real convert number items. Also
// to_lower and compare_strings, with which the dialogue judges answers.
#include "screen/text/line_items.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "base/ascii.h"

namespace jackpot {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The value of c as a digit of any base up to 16, or 16 when it is none.
unsigned digit_value(char c) {
    if (is_digit(c)) return static_cast<unsigned>(c - '0');
    const int letter = ascii::to_lower(static_cast<unsigned char>(c));
    if (letter >= 'a' && letter <= 'f') return static_cast<unsigned>(letter - 'a' + 10);
    return 16;
}

void skip_blanks(InputLine& line) {
    while (line.position < line.text.size() && is_blank(line.text[line.position])) ++line.position;
}

bool is_line_end(char c) { return c == '\r' || c == '\n'; }

// Moves past the line end at the read position: "\r\n", "\r" or "\n".
void skip_line_end(InputLine& line) {
    // Callers call this only when the byte at the read position is a line end, so the position is
    // always in range here; a "\r" followed by "\n" is taken as one line end.
    const bool carriage_return = line.text[line.position] == '\r';
    ++line.position;
    if (carriage_return && line.position < line.text.size() && line.text[line.position] == '\n') ++line.position;
}

// After an item: blanks are skipped, and a comma or a line end right after them
// belongs to this item. Anything else begins the next one.
void finish_item(InputLine& line) {
    // A comma or line end is eaten only when blanks alone stand before it. For "12 , 3", the item
    // "12" ends at the blank and the position moves past the comma, so the next item begins at "
    // 3". For "12 3", the position stops at "3".
    skip_blanks(line);
    if (line.position >= line.text.size()) return;
    const char c = line.text[line.position];
    if (c == ',') {
        ++line.position;
    } else if (is_line_end(c)) {
        skip_line_end(line);
    }
}

// "&H", "&O", "&B" or "&" followed by digits of that base, modulo 2^32.
std::int32_t radix_to_int(std::string_view text) {
    // The caller text_to_int makes sure text holds at least two bytes and starts with "&". A bare
    // "&" with no letter after it reads octal from index 1, so "&17" gives 15.
    unsigned base = 8;
    std::size_t i = 1;
    // clang-format off
    switch (text[1]) {
    case 'H': case 'h': base = 16; i = 2; break;
    case 'O': case 'o': base = 8; i = 2; break;
    case 'B': case 'b': base = 2; i = 2; break;
    default: break;
    }
    // clang-format on
    std::uint32_t value = 0;
    for (; i < text.size(); ++i) {
        const unsigned digit = digit_value(text[i]);
        // Reading stops at the first byte that is no digit of the base, so "&H1G" gives 1 and
        // "&B12" gives 1.
        if (digit >= base) break;
        value = value * base + digit;  // wraps modulo 2^32
    }
    // The bits are taken as they stand, so "&HFFFFFFFF" gives -1.
    return static_cast<std::int32_t>(value);
}

}  // namespace

Item next_item(InputLine& line, std::size_t max_length, bool text_mode) {
    Item item;
    const std::string& text = line.text;
    max_length = std::max<std::size_t>(max_length, 1);
    // A position past the end is pulled back to the end, so the item comes back empty and nothing
    // is read out of range.
    line.position = std::min(line.position, text.size());
    skip_blanks(line);

    bool in_quotes = false;
    bool radix = false;
    while (line.position < text.size()) {
        char c = text[line.position];
        if (is_blank(c)) {
            // In text mode, blanks inside an item are kept, trailing ones included: " a b ,c"
            // gives "a b " and then "c".
            if (!text_mode && !in_quotes) {
                finish_item(line);
                return item;
            }
        } else if (c == ',') {
            if (!in_quotes) {
                ++line.position;
                return item;
            }
        } else if (is_line_end(c)) {
            skip_line_end(line);
            return item;
        } else if (c == '"') {
            // A closing quote in text mode ends the item, and finish_item eats a comma after it.
            // In number mode the quotes only drop out, so `"1"2` reads "12".
            if (in_quotes) {
                ++line.position;
                if (text_mode) {
                    finish_item(line);
                    return item;
                }
                in_quotes = false;
                continue;
            }
            // A quote opens quoting only at the item's start. Later in the item it falls through
            // and is kept as an ordinary character: `ab"c` keeps it.
            if (item.text.empty()) {
                in_quotes = true;
                ++line.position;
                continue;
            }
        } else if (c == '&') {
            // Once a "&" has been seen, a later ".", "e" or "d" no longer marks the item real, so
            // "&HE" stays an integer item.
            radix = true;
        } else if (c == '.' || c == 'e' || c == 'E') {
            if (!radix) item.looks_real = true;
        } else if (c == 'd' || c == 'D') {
            if (!text_mode && !radix) {
                item.looks_real = true;
                c = c == 'd' ? 'e' : 'E';
            }
        }

        item.text.push_back(c);
        ++line.position;
        // An item cut at max_length leaves the position on its next byte. finish_item only skips
        // blanks and one comma or line end, so the rest of the item is read as the next item.
        if (item.text.size() >= max_length || line.position == text.size()) {
            finish_item(line);
            return item;
        }
    }
    // This is reached for an empty or all-blank rest of the line, or when a lone quote ends the
    // line.
    return item;
}

std::string read_text_item(InputLine& line) { return next_item(line, text_item_limit, true).text; }

std::int32_t read_int(InputLine& line) {
    const Item item = next_item(line, number_item_limit, false);
    // Real items are rounded with ties going to the even integer: "2.5" gives 2, "3.5" gives 4,
    // and "1d3" gives 1000.
    if (item.looks_real) return round_to_int(text_to_real(item.text));
    return text_to_int(item.text);
}

std::int32_t text_to_int(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    // Only spaces are stripped before the "&" test, so "\t&H10" is no radix form. It reads as 0,
    // since the tab is skipped as a blank and "&" is no digit.
    text.remove_prefix(i);
    if (text.empty()) return 0;
    if (text.size() >= 2 && text[0] == '&') return radix_to_int(text);

    i = 0;
    while (i < text.size() && is_blank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Unsigned 32-bit value, saturating at 4294967295.
    constexpr std::uint64_t largest = std::numeric_limits<std::uint32_t>::max();
    std::uint64_t value = 0;
    for (; i < text.size() && is_digit(text[i]); ++i) {
        // Digits stop at the first non-digit, so "12abc" gives 12. "99999999999" saturates to
        // 4294967295, whose bits read back as -1; "2147483648" reads as -2147483648.
        value = std::min(largest, value * 10 + static_cast<std::uint64_t>(text[i] - '0'));
    }
    std::uint32_t bits = static_cast<std::uint32_t>(value);
    // "-1" gives 0u - 1 = 0xFFFFFFFF, which is -1 again.
    if (negative) bits = 0u - bits;  // negation modulo 2^32
    return static_cast<std::int32_t>(bits);
}

double text_to_real(std::string_view text) {
    auto exponent_mark = [](char c) { return c == 'e' || c == 'E' || c == 'd' || c == 'D'; };
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }

    // The mantissa's digits without the point, and how many stand before it.
    std::string digits;
    while (i < text.size() && is_digit(text[i])) digits.push_back(text[i++]);
    const std::size_t whole_digits = digits.size();
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && is_digit(text[i])) digits.push_back(text[i++]);
    }
    // "", "." and "e5" all have no mantissa digit and read as 0.
    if (digits.empty()) return 0.0;

    // The exponent counts only with at least one digit; it saturates far
    // beyond any double's range.
    constexpr std::int64_t exponent_cap = 1'000'000'000;
    std::int64_t exponent = 0;
    // An exponent mark without digits, as in "3e" or "3e+", leaves the exponent 0, and the number
    // reads as 3.
    if (i < text.size() && exponent_mark(text[i])) {
        std::size_t j = i + 1;
        bool exponent_negative = false;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            exponent_negative = text[j] == '-';
            ++j;
        }
        for (; j < text.size() && is_digit(text[j]); ++j) {
            // The cap keeps the int64 from overflowing on a long exponent string.
            exponent = std::min(exponent_cap, exponent * 10 + (text[j] - '0'));
        }
        if (exponent_negative) exponent = -exponent;
    }

    const double zero = negative ? -0.0 : 0.0;
    const double infinite =
        negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    const std::size_t first = digits.find_first_not_of('0');
    // An all-zero mantissa keeps its sign: "-0.0" gives -0.0.
    if (first == std::string::npos) return zero;
    const std::size_t last = digits.find_last_not_of('0');

    // value = 0.d1d2d3... times 10 to the power of scale.
    const std::int64_t scale = static_cast<std::int64_t>(whole_digits) - static_cast<std::int64_t>(first) + exponent;
    // A value of at least 1e400 lies above every double, and one below 1e-400 lies under every
    // subnormal, so both are settled without parsing.
    if (scale > 400) return infinite;
    if (scale < -400) return zero;
    std::string normal = "0.";
    normal.append(digits, first, last - first + 1);
    normal.push_back('e');
    normal += std::to_string(scale);

    double value = 0.0;
    const auto [end, error] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    (void)end;
    // Out of range, from_chars stores no value. The sign of scale tells overflow from underflow.
    if (error == std::errc::result_out_of_range) return scale > 0 ? infinite : zero;
    return negative ? -value : value;
}

std::int32_t round_to_int(double value) {
    constexpr std::int32_t out_of_range = std::numeric_limits<std::int32_t>::min();
    if (!std::isfinite(value)) return out_of_range;
    double rounded = std::floor(value);
    const double fraction = value - rounded;  // exact
    // -2.5 floors to -3 with fraction 0.5. Since -3 is odd, it rounds to -2, and -0.4 rounds to 0.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(rounded, 2.0) != 0.0)) rounded += 1.0;
    // The range is checked after rounding: 2147483647.5 rounds to 2147483648 and so gives
    // -2147483648. A true -2147483648 reads the same.
    if (rounded < -2147483648.0 || rounded > 2147483647.0) return out_of_range;
    return static_cast<std::int32_t>(rounded);
}

std::string to_lower(std::string_view text) {
    std::string lower(text);
    // Each byte is passed as unsigned char, so bytes above 127 reach to_lower as 128 to 255.
    for (char& c : lower) c = static_cast<char>(ascii::to_lower(static_cast<unsigned char>(c)));
    return lower;
}

int compare_strings(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        // The bytes compare as unsigned values, so byte 200 sorts after "z". When one string is a
        // prefix of the other, the shorter one sorts first: "ab" against "abc" gives -1.
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace jackpot
