// format_int and format_fixed, the pure text of the two number formats, and the
// thin print_int and print_fixed that write it at the cursor.
//
// format_fixed works on the exact decimal expansion of the 32-bit float (every
// float is a finite decimal), so its rounding never depends on the binary
// approximations of intermediate results: 0.005f, held as 0.00499999988..., gives
// 0.00, while 0.125f, an exact half, goes away from zero to 0.13.
#include "screen/text/number_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "screen/text/text_output.h"

namespace jackpot {

namespace {

// The exact decimal digits of a finite, non-negative float.
struct ExactDecimal {
    std::string integer;   // no leading zeros; empty when the integer part is 0
    std::string fraction;  // every fraction digit, exactly
};

ExactDecimal exact_decimal(float magnitude) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(magnitude) & 0x7fffffffu;
    const std::uint32_t biased_exponent = bits >> 23;
    const std::uint32_t fraction_bits = bits & 0x7fffffu;
    // magnitude = significand × 2^exponent
    std::uint32_t significand = fraction_bits;
    int exponent = -149;
    if (biased_exponent != 0) {
        significand |= 0x800000u;
        exponent = static_cast<int>(biased_exponent) - 150;
    }

    // Digits, least significant first. significand × 2^104 (below 2^128) has 39
    // digits at most, significand × 5^149 about 112.
    std::array<std::uint8_t, 160> digits{};
    int count = 0;
    for (std::uint32_t rest = significand; rest != 0; rest /= 10)
        digits[count++] = static_cast<std::uint8_t>(rest % 10);
    const auto multiply = [&](int factor, int times) {
        for (int t = 0; t < times; ++t) {
            int carry = 0;
            for (int i = 0; i < count; ++i) {
                const int product = digits[i] * factor + carry;
                digits[i] = static_cast<std::uint8_t>(product % 10);
                carry = product / 10;
            }
            while (carry != 0) {
                digits[count++] = static_cast<std::uint8_t>(carry % 10);
                carry /= 10;
            }
        }
    };
    // For a negative exponent, significand / 2^k = significand × 5^k / 10^k: the
    // last k digits of significand × 5^k are the fraction.
    const int fraction_digits = exponent < 0 ? -exponent : 0;
    if (exponent >= 0) {
        multiply(2, exponent);
    } else {
        multiply(5, fraction_digits);
    }

    ExactDecimal result;
    for (int i = count - 1; i >= fraction_digits; --i) result.integer.push_back(static_cast<char>('0' + digits[i]));
    for (int i = fraction_digits - 1; i >= 0; --i) result.fraction.push_back(static_cast<char>('0' + digits[i]));
    const auto first = result.integer.find_first_not_of('0');
    result.integer.erase(0, first == std::string::npos ? result.integer.size() : first);
    return result;
}

// Keeps the first `keep` digits of `digits` (padding with zeros), rounding half
// away from zero on the digit after them. Returns true when the rounding carried
// into a new leading digit, which is then prepended.
bool round_digits(std::string& digits, std::size_t keep) {
    const char next = keep < digits.size() ? digits[keep] : '0';
    digits.resize(keep, '0');
    if (next < '5') return false;
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return false;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
    return true;
}

// Where the field lies in a pattern and what it holds.
struct PatternField {
    std::size_t begin = 0;
    std::size_t end = 0;
    int integer_positions = 0;  // "#" before the point
    int decimals = 0;           // "#" after the point
    bool has_point = false;
};

PatternField parse_pattern(std::string_view pattern) {
    PatternField field;
    field.begin = std::min(pattern.find_first_of("#."), pattern.size());
    std::size_t i = field.begin;
    for (; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '#') {
            (field.has_point ? field.decimals : field.integer_positions) += 1;
        } else if (c == '.' && !field.has_point) {
            field.has_point = true;
        } else {
            break;
        }
    }
    field.end = i;
    return field;
}

// The field for a finite value.
std::string format_field(const PatternField& field, float value) {
    const bool negative = std::signbit(value);
    const int decimals = field.decimals;
    // A negative value gives one integer position to its sign.
    const int digit_positions = field.integer_positions - (negative ? 1 : 0);
    const ExactDecimal exact = exact_decimal(std::fabs(value));

    // The magnitude rounded to the pattern's decimals.
    std::string rounded = exact.integer + exact.fraction;
    const std::size_t integer_length = exact.integer.size();
    const bool carried = round_digits(rounded, integer_length + static_cast<std::size_t>(decimals));
    std::string integer_digits = rounded.substr(0, integer_length + (carried ? 1 : 0));
    const std::string decimal_digits = rounded.substr(integer_digits.size());
    const int n = static_cast<int>(integer_digits.size());

    const std::string_view sign = negative ? "-" : "";
    const std::string_view point = field.has_point ? "." : "";
    std::string text;
    // The integer digits right-aligned in the digit positions, the sign just
    // before the first digit.
    const auto append_right_aligned = [&](std::string_view digits) {
        const int blanks = std::max(0, digit_positions - static_cast<int>(digits.size()));
        text.append(static_cast<std::size_t>(blanks), ' ');
        text.append(sign);
        text.append(digits);
    };

    if (n <= digit_positions) {
        append_right_aligned(n == 0 ? std::string_view("0") : std::string_view(integer_digits));
        text.append(point);
        text.append(decimal_digits);
        return text;
    }
    if (n <= digit_positions + 3) {
        text.append("%");
        text.append(sign);
        text.append(integer_digits);
        text.append(point);
        text.append(decimal_digits);
        return text;
    }

    // Exponent form: s significant digits, s - decimals of them before the point.
    int significant = digit_positions + decimals - (negative ? 0 : 1);
    significant = std::max(significant, decimals + 1);
    std::string mantissa = exact.integer + exact.fraction;
    int leading_exponent = static_cast<int>(integer_length) - 1;
    if (round_digits(mantissa, static_cast<std::size_t>(significant))) {
        mantissa.pop_back();
        ++leading_exponent;
    }
    const auto mantissa_integer_digits = static_cast<std::size_t>(significant - decimals);
    const int exponent = leading_exponent - (static_cast<int>(mantissa_integer_digits) - 1);
    const std::string_view mantissa_view(mantissa);
    text.append("%");
    append_right_aligned(mantissa_view.substr(0, mantissa_integer_digits));
    text.append(point);
    text.append(mantissa_view.substr(mantissa_integer_digits));
    text.append(exponent < 0 ? "E-" : "E+");
    const int exponent_magnitude = exponent < 0 ? -exponent : exponent;
    // One position for the exponent; a longer one carries its own marker.
    if (exponent_magnitude > 9) text.append("%");
    text.append(std::to_string(exponent_magnitude));
    return text;
}

}  // namespace

std::string format_int(std::int32_t value, int flags) {
    std::string text = value < 0 ? "" : " ";
    text += std::to_string(value);
    if ((flags & int_flag_trailing_blank) != 0) text += ' ';
    if ((flags & (int_flag_end_line | int_flag_end_line_alt)) != 0) text += "\r\n";
    return text;
}

std::string format_fixed(std::string_view pattern, float value) {
    const PatternField field = parse_pattern(pattern);
    std::string text(pattern.substr(0, field.begin));
    if (std::isnan(value)) {
        text += "%NAN";
    } else if (std::isinf(value)) {
        text += value < 0 ? "%-INF" : "%INF";
    } else {
        text += format_field(field, value);
    }
    text += pattern.substr(field.end);
    return text;
}

void print_int(Screen& screen, std::int32_t value, int flags) { write_text(screen, format_int(value, flags)); }

void print_fixed(Screen& screen, std::string_view pattern, float value, int flags) {
    std::string text = format_fixed(pattern, value);
    if ((flags & fixed_flag_end_line) != 0) text += "\r\n";
    write_text(screen, text);
}

}  // namespace jackpot
