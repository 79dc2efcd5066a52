// The item readers on typed lines: items read as numbers and as text, the item
// limits, the conversions behind read_int, and the string helpers that judge
// answers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "screen/text/line_items.h"

namespace jackpot {
namespace {

// Several cases below expect int_min: real items whose rounded value is out of range, such as
// "1e10" and "2147483647.5", and the decimal "2147483648", which wraps to it.
constexpr std::int32_t int_min = std::numeric_limits<std::int32_t>::min();

// The read position starts at 0, so every reader in these tests begins at the first character of
// the typed text.
InputLine line_of(std::string text) { return InputLine{std::move(text), 0}; }

// NumberCase holds the results of two read_int calls on one line, so each case checks both the
// first item and where that read left the position.
struct NumberCase {
    std::string line;
    std::int32_t first;
    std::int32_t second;  // the next read_int on the same line
};

// The cases show which path an item takes. "3.6", "2.5" and "3.5" look real and are rounded with
// ties to even, giving 4, 2 and 4. "4294967295" looks like an integer and wraps to -1, while
// "1e10" is real and saturates to int_min. Blanks, tabs, commas and line ends all separate items.
// An exponent with no digits, as in "1e", is dropped.
TEST(ReadIntTest, ItemsReadAsNumbers) {
    const std::vector<NumberCase> cases = {
        {"7", 7, 0},
        {" 7", 7, 0},
        {"+7", 7, 0},
        {"-7", -7, 0},
        {"7abc", 7, 0},
        {"abc", 0, 0},
        {"", 0, 0},
        {"3.6", 4, 0},
        {"2.5", 2, 0},
        {"3.5", 4, 0},
        {"-2.5", -2, 0},
        {"1e3", 1000, 0},
        {"1d3", 1000, 0},
        {"1D3", 1000, 0},
        {"1e10", int_min, 0},
        {"&H10", 16, 0},
        {"&h1F", 31, 0},
        {"&H1E", 30, 0},  // E is a hex digit here, not an exponent
        {"&O17", 15, 0},
        {"&B101", 5, 0},
        {"&17", 15, 0},
        {"1,2", 1, 2},
        {"7 8", 7, 8},
        {"7\t8", 7, 8},
        {"\"7\"", 7, 0},
        {"\"1 2\"", 1, 0},  // a blank inside quotes stays in the number item
        {"4294967295", -1, 0},
        {"4294967296", -1, 0},
        {"99999999999999999999", -1, 0},
        {"2147483648", int_min, 0},
        {"2147483647", 2147483647, 0},
        {"2147483647.4", 2147483647, 0},
        {"2147483647.5", int_min, 0},
        {"-2147483648.5", int_min, 0},
        {"1e400", int_min, 0},
        {".5", 0, 0},
        {"1.5", 2, 0},
        {"1e", 1, 0},
        {"1 , 2", 1, 2},
        {",5", 0, 5},
        {"1\r\n2", 1, 2},
        {"1\r2", 1, 2},
        {"1\n2", 1, 2},
        {"12\"3", 12, 0},  // a later quote is stored: one item, read up to it
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE("line \"" + c.line + "\"");
        InputLine line = line_of(c.line);
        // The second read begins where the first stopped. When the line held only one item, it
        // reads an empty item, which is 0.
        EXPECT_EQ(read_int(line), c.first);
        EXPECT_EQ(read_int(line), c.second);
        // Reading past the last item must never move the position beyond the end of the text.
        EXPECT_LE(line.position, line.text.size());
    }
}

// TextCase is the read_text_item counterpart of NumberCase, with the expected strings of two
// successive reads.
struct TextCase {
    std::string line;
    std::string first;
    std::string second;  // the next read_text_item on the same line
};

// The cases show that leading blanks and tabs are skipped while trailing ones are kept ("y " stays
// "y "). A leading quote allows commas inside and is dropped, and an unclosed quote reads to the
// end. Quotes inside an unquoted item are kept as typed. Bytes 0xFF and NUL pass through
// unchanged, and "\r\n" ends an item like a comma.
TEST(ReadTextItemTest, ItemsReadAsText) {
    // clang-format off
    const std::vector<TextCase> cases = {
        {" y", "y", ""},
        {"y ", "y ", ""},
        {"y,n", "y", "n"},
        {"\"a, b\"", "a, b", ""},
        {"", "", ""},
        {"a\xff" "b", "a\xff" "b", ""},
        {"\xff", "\xff", ""},
        {"\xff,\xff", "\xff", "\xff"},
        {"\"a\" b", "a", "b"},
        {"\"a\"x", "a", "x"},
        {"\"a\" , b", "a", "b"},
        {"a\"b\"", "a\"b\"", ""},
        {"\"open", "open", ""},
        {"1d3", "1d3", ""},  // d is kept as typed in text mode
        {"\ty\t,z", "y\t", "z"},
        {"a\r\nb", "a", "b"},
        {std::string("a\0b", 3), std::string("a\0b", 3), ""},
    };
    // clang-format on
    for (const TextCase& c : cases) {
        SCOPED_TRACE("line \"" + c.line + "\"");
        InputLine line = line_of(c.line);
        EXPECT_EQ(read_text_item(line), c.first);
        EXPECT_EQ(read_text_item(line), c.second);
    }
}

// When a decimal item has a point or an exponent, next_item sets looks_real and rewrites d or D to
// e or E in the item text. Items beginning with & never look real, even "&H.5" and "&hd".
TEST(NextItemTest, ReportsWhetherANumberLooksReal) {
    struct Case {
        std::string line;
        std::string item;
        bool looks_real;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"12", "12", false},     {"1.5", "1.5", true},   {"1e3", "1e3", true},
        {"1d3", "1e3", true},    {"1D3", "1E3", true},   {"&H1E", "&H1E", false},
        {"&H.5", "&H.5", false}, {"&hd", "&hd", false},  {"abc", "abc", false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE("line \"" + c.line + "\"");
        InputLine line = line_of(c.line);
        const Item item = next_item(line, number_item_limit, false);
        EXPECT_EQ(item.text, c.item);
        EXPECT_EQ(item.looks_real, c.looks_real);
    }
}

// The line is 5000 characters long. A text item stops after 4096 of them, and the next read
// resumes at the first b instead of discarding the rest, so the third read finds nothing left.
TEST(ItemLimitTest, ALongTextItemIsCutAndTheRestStaysUnread) {
    const std::string typed = std::string(4096, 'a') + std::string(904, 'b');
    InputLine line = line_of(typed);
    EXPECT_EQ(read_text_item(line), std::string(4096, 'a'));
    EXPECT_EQ(read_text_item(line), std::string(904, 'b'));
    EXPECT_EQ(read_text_item(line), "");
}

// The number limit counts the item's characters: 67 zeros fill it, and the 68th character starts a
// new item.
TEST(ItemLimitTest, ALongNumberItemIsCutAtSixtySevenCharacters) {
    // 67 zeros read as 0; the 7 after them begins the next item.
    InputLine line = line_of(std::string(67, '0') + "7");
    EXPECT_EQ(read_int(line), 0);
    EXPECT_EQ(read_int(line), 7);

    // The opening quote is not counted toward the limit. The 66 zeros and the 1 make 67
    // characters, which leaves the 2 for the next read.
    InputLine quoted = line_of(std::string("\"") + std::string(66, '0') + "12\"");
    EXPECT_EQ(read_int(quoted), 1);  // the 66 zeros and the 1
    EXPECT_EQ(read_int(quoted), 2);  // the closing quote, now unpaired, is stored and ignored
}

// The 4096 x's end exactly at the limit, yet the comma after them is still consumed, so the second
// read returns "rest" rather than an empty item.
TEST(ItemLimitTest, ATextItemOfExactlyTheLimitConsumesItsComma) {
    InputLine line = line_of(std::string(4096, 'x') + ",rest");
    EXPECT_EQ(read_text_item(line).size(), 4096u);
    EXPECT_EQ(read_text_item(line), "rest");
}

// After the last item every read returns 0 or an empty string; running out of items is not treated
// as a failure.
TEST(ItemReaderTest, ReadsPastTheEndOfTheLineAsEmptyItems) {
    InputLine line = line_of("5");
    EXPECT_EQ(read_int(line), 5);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(read_int(line), 0);
        EXPECT_EQ(read_text_item(line), "");
    }
    // The line has one character, so a position of 100 is first treated as 1, the end of the line.
    line.position = 100;  // a position beyond the line reads as its end
    EXPECT_EQ(read_text_item(line), "");
    EXPECT_EQ(line.position, 1u);
}

// &H reads hex, &O octal and &B binary, and a bare & followed by digits is read as octal ("&17"
// gives 15). Only the low 32 bits are kept: "&H100000000" gives 0, while "&H1FFFFFFFF" and 40
// binary ones give -1. A digit outside the base ends the number, so "&B102" reads "10" as 2, and
// "&o8", "&9" and "&HG" give 0.
TEST(TextToIntTest, RadixForms) {
    struct Case {
        std::string text;
        std::int32_t value;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"  &H10", 16},         {"&HFFFFFFFF", -1},     {"&H100000000", 0},
        {"&H1FFFFFFFF", -1},    {"&H7FFFFFFF", 2147483647}, {"&H80000000", int_min},
        {"&hAbC", 2748},        {"&o777", 511},         {"&b1111", 15},
        {"&B102", 2},           {"&", 0},               {"&H", 0},
        {"&9", 0},              {"&-7", 0},             {"&o8", 0},
        {"&HG", 0},             {"&17.5", 15},          {std::string("&B") + std::string(40, '1'), -1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\"");
        EXPECT_EQ(text_to_int(c.text), c.value);
    }
}

// Unsigned values up to 4294967295 wrap into int32, so "3000000000" gives 3000000000 - 4294967296
// = -1294967296. Larger values saturate at 4294967295, which reads as -1. A minus sign is applied
// after saturating, so both "-4294967295" and "-99999999999999999999" give 1. Only one sign is
// accepted ("+-7" gives 0), and the first non-digit ends the number.
TEST(TextToIntTest, DecimalWrapsAndSaturates) {
    struct Case {
        std::string text;
        std::int32_t value;
    };
    const std::vector<Case> cases = {
        {"", 0},
        {"   ", 0},
        {"0", 0},
        {"-0", 0},
        {"\t 7", 7},
        {" \t-7", -7},
        {"+-7", 0},
        {"-", 0},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", int_min},
        {"2147483648", int_min},
        {"3000000000", -1294967296},
        {"4294967295", -1},
        {"4294967296", -1},
        {"18446744073709551616", -1},
        {"-4294967295", 1},
        // A minus sign before a value beyond 4294967295: saturated, then negated.
        {"-4294967296", 1},
        {"-99999999999999999999", 1},
        {"12abc", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\"");
        EXPECT_EQ(text_to_int(c.text), c.value);
    }
}

// Only the longest valid decimal prefix is read, so "2.5.5" gives 2.5 and an exponent with no
// digits is ignored. Digits and exponent are combined before range is judged: "0." followed by 400
// zeros and a 1 is 1e-401, and with e400 applied it gives 0.1. In the same way "00000.000001e6"
// gives 1.
TEST(TextToRealTest, TakesTheLongestDecimalPrefix) {
    struct Case {
        std::string text;
        double value;
    };
    const double infinity = std::numeric_limits<double>::infinity();
    // clang-format off
    const std::vector<Case> cases = {
        {"1.5", 1.5},       {" -2.5e-1", -0.25}, {"1d2", 100.0},    {"1D2", 100.0},
        {".5", 0.5},        {"5.", 5.0},         {".", 0.0},        {"e5", 0.0},
        {"", 0.0},          {"-", 0.0},          {"1e", 1.0},       {"1e+", 1.0},
        {"1e+2x", 100.0},   {"1e-2", 0.01},      {"+3", 3.0},       {"2.5.5", 2.5},
        {"1e400", infinity}, {"-1e400", -infinity}, {"1e-400", 0.0},
        {"0e999999999999999999", 0.0}, {"00000.000001e6", 1.0},
        {std::string("1") + std::string(400, '0'), infinity},
        {std::string("0.") + std::string(400, '0') + "1e400", 0.1},
        {"1e99999999999999999999999", infinity},
        {"abc", 0.0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\"");
        EXPECT_EQ(text_to_real(c.text), c.value);
    }
}

// Each text and its negation must match strtod exactly, so text_to_real rounds to the nearest
// double, subnormals included.
TEST(TextToRealTest, RoundsToTheNearestDouble) {
    // The C library's conversion is correctly rounded on this platform; the
    // texts are plain decimal, which it reads the same way.
    const std::vector<std::string> texts = {
        "0.1",
        "123456789012345678901234567890",
        "1.7976931348623157e308",
        "2.2250738585072011e-308",
        "4.9406564584124654e-324",
        "1e-320",
        "9007199254740993",
        "0.30000000000000004441",
        "3.14159265358979323846264338327950288419716939937510",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE("text \"" + text + "\"");
        EXPECT_EQ(text_to_real(text), std::strtod(text.c_str(), nullptr));
        EXPECT_EQ(text_to_real("-" + text), -std::strtod(text.c_str(), nullptr));
    }
    // "-0" must keep its sign and read as negative zero, not plain zero.
    EXPECT_TRUE(std::signbit(text_to_real("-0")));
}

// A tie goes to the even neighbour for either sign. 0.49999999999999994, the double just below a
// half, rounds to 0, whereas adding 0.5 and flooring would give 1. NaN, minus infinity and values
// at or below -2147483648.0 all give int_min.
TEST(RoundToIntTest, TiesGoToTheEvenNeighbour) {
    EXPECT_EQ(round_to_int(0.5), 0);
    EXPECT_EQ(round_to_int(1.5), 2);
    EXPECT_EQ(round_to_int(-0.5), 0);
    EXPECT_EQ(round_to_int(-1.5), -2);
    EXPECT_EQ(round_to_int(-1.4999999999999998), -1);
    EXPECT_EQ(round_to_int(0.49999999999999994), 0);
    EXPECT_EQ(round_to_int(std::nan("")), int_min);
    EXPECT_EQ(round_to_int(-std::numeric_limits<double>::infinity()), int_min);
    EXPECT_EQ(round_to_int(-2147483648.0), int_min);
    EXPECT_EQ(round_to_int(-2147483649.0), int_min);
}

// Only A to Z are lowered: their neighbours @ [ ` {, bytes from 0x80 up and embedded NULs are
// unchanged, and the length is kept.
TEST(ToLowerTest, LowersOnlyAsciiCapitals) {
    EXPECT_EQ(to_lower("Q"), "q");
    EXPECT_EQ(to_lower("Y2K!"), "y2k!");
    EXPECT_EQ(to_lower("@[`{AZaz"), "@[`{azaz");
    EXPECT_EQ(to_lower("\x80\x8e\xff"), "\x80\x8e\xff");
    EXPECT_EQ(to_lower(std::string("A\0B", 3)), std::string("a\0b", 3));
    EXPECT_EQ(to_lower(""), "");
}

// The first differing byte decides, compared as unsigned, so "\x80" sorts above "\x7f". When one
// string is a prefix of the other, the shorter one is less, even when the extra byte is NUL.
// Results are -1, 0 or 1.
TEST(CompareStringsTest, BytesDecideThenLength) {
    struct Case {
        std::string a;
        std::string b;
        int result;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"y", "y ", -1},   {"n", "n", 0},       {"q", "Q", 1},
        {"", "", 0},       {"", "a", -1},       {"a", "", 1},
        {"ab", "abc", -1}, {"b", "abc", 1},     {"a\xff", "a\x01", 1},
        {"\x80", "\x7f", 1}, {std::string("a\0", 2), "a", 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.a + "\" against \"" + c.b + "\"");
        EXPECT_EQ(compare_strings(c.a, c.b), c.result);
        // Swapping the arguments must negate the result, so the order is antisymmetric.
        EXPECT_EQ(compare_strings(c.b, c.a), -c.result);
    }
}

}  // namespace
}  // namespace jackpot
