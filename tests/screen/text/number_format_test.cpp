// The number formats: the sign-space integer for every flag value, the "##.##"
// pattern over the whole table of exact outputs, other patterns kept sound, and
// both operations writing at the cursor of a headless screen.
#include "screen/text/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/screen_fixture.h"

namespace jackpot {
namespace {

// A non-negative value gets a leading blank and a negative one a minus. In the table, flag 16 adds
// a trailing blank, flag 1 or 4 adds "\r\n", and 17 and 20 add both, with the blank first. int32's
// minimum is printed in full.
TEST(FormatIntTest, SignSpaceFormForEveryFlagValue) {
    struct Case {
        std::int32_t value;
        int flags;
        const char* text;
    };
    const Case cases[] = {
        {7, 0, " 7"},
        {-7, 0, "-7"},
        {0, 0, " 0"},
        {1000000, 0, " 1000000"},
        {2147483647, 0, " 2147483647"},
        {-2147483647 - 1, 0, "-2147483648"},
        {7, 16, " 7 "},
        {-7, 16, "-7 "},
        {7, 1, " 7\r\n"},
        {-7, 1, "-7\r\n"},
        {0, 1, " 0\r\n"},
        {-2147483647 - 1, 1, "-2147483648\r\n"},
        {7, 4, " 7\r\n"},
        {-7, 4, "-7\r\n"},
        {7, 17, " 7 \r\n"},
        {-7, 17, "-7 \r\n"},
        {7, 20, " 7 \r\n"},
        {-7, 20, "-7 \r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_int(c.value, c.flags), c.text) << c.value << " with flags " << c.flags;
    }
}

// Rounding works on the float's exact binary value: 0.005f is held below the half and gives 0.00,
// while 0.125f is an exact half and goes away from zero to 0.13. A value too wide for the pattern
// gets a % prefix and a widened field. From 100000 up, the value is shown as a two-decimal
// mantissa with an exponent, and a two-digit exponent is marked with a second %. A minus sign
// takes one place, so -10.00 already overflows, and -12345.6 switches to exponent form.
TEST(FormatFixedTest, TheWholeTableOfExactOutputs) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {0.0f, " 0.00"},
        {0.004f, " 0.00"},
        {0.005f, " 0.00"},  // held as 0.0049999998882
        {0.125f, " 0.13"},  // an exact half, away from zero
        {0.5f, " 0.50"},
        {0.995f, " 1.00"},  // held as 0.9950000047684
        {1.234f, " 1.23"},
        {2.5f, " 2.50"},
        {9.995f, " 9.99"},  // held as 9.9949998855591
        {9.996f, "10.00"},
        {10.0f, "10.00"},
        {99.994f, "99.99"},
        {99.995f, "%100.00"},  // held as 99.995002746582
        {123.456f, "%123.46"},
        {999.99f, "%999.99"},
        {1000.0f, "%1000.00"},
        {12345.6f, "%12345.60"},   // held as 12345.599609375
        {99999.99f, "%99999.99"},  // held as 99999.9921875
        {100000.0f, "% 1.00E+5"},
        {123456.7f, "% 1.23E+5"},
        {995000.0f, "% 9.95E+5"},
        {999999.0f, "% 1.00E+6"},
        {1000000000.0f, "% 1.00E+9"},
        {10000000000.0f, "% 1.00E+%10"},
        {3e38f, "% 3.00E+%38"},
        {-0.0f, "-0.00"},
        {-0.004f, "-0.00"},
        {-0.006f, "-0.01"},
        {-0.5f, "-0.50"},
        {-1.5f, "-1.50"},
        {-9.99f, "-9.99"},
        {-10.0f, "%-10.00"},
        {-99.99f, "%-99.99"},
        {-1234.5f, "%-1234.50"},
        {-12345.6f, "%-1.23E+4"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_fixed("##.##", c.value), c.text) << "value " << c.value;
    }
}

// 0.375 to 98.875 are exact in binary, so each is a true half at two decimals and goes away from
// zero for both signs. -98.88 needs a sixth place for its sign and is marked.
TEST(FormatFixedTest, EveryExactHalfAtTwoDecimalsGoesAwayFromZero) {
    const float halves[] = {0.375f, 0.625f, 0.875f, 1.125f, 98.875f};
    const char* up[] = {" 0.38", " 0.63", " 0.88", " 1.13", "98.88"};
    const char* down[] = {"-0.38", "-0.63", "-0.88", "-1.13", "%-98.88"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(format_fixed("##.##", halves[i]), up[i]);
        EXPECT_EQ(format_fixed("##.##", -halves[i]), down[i]);
    }
}

// denorm_min rounds to zero but keeps its sign. Float max takes the exponent form with both %
// marks.
TEST(FormatFixedTest, ExtremeMagnitudes) {
    // The smallest subnormal and the largest finite value, exactly expanded.
    EXPECT_EQ(format_fixed("##.##", std::numeric_limits<float>::denorm_min()), " 0.00");
    EXPECT_EQ(format_fixed("##.##", -std::numeric_limits<float>::denorm_min()), "-0.00");
    EXPECT_EQ(format_fixed("##.##", std::numeric_limits<float>::max()), "% 3.40E+%38");
    EXPECT_EQ(format_fixed("##.##", -std::numeric_limits<float>::max()), "%-3.40E+%38");
    // Non-finite values, which the program never formats, are marked.
    EXPECT_EQ(format_fixed("##.##", std::numeric_limits<float>::infinity()), "%INF");
    EXPECT_EQ(format_fixed("##.##", -std::numeric_limits<float>::infinity()), "%-INF");
    EXPECT_EQ(format_fixed("##.##", std::nanf("")), "%NAN");
}

// The places before the point set the width, and half goes away from zero ("####" turns 12.5 into
// "  13"). An empty pattern marks even 3, and text around the # places is copied as typed.
TEST(FormatFixedTest, OtherPatternsFollowTheSameRules) {
    struct Case {
        const char* pattern;
        float value;
        const char* text;
    };
    // clang-format off
    const Case cases[] = {
        {"###.#", 1.25f, "  1.3"},
        {"###.#", -99.95f, "-99.9"},  // held as -99.9499969
        {"####", 12.5f, "  13"},
        {"####", 1234567.0f, "%1234567"},
        {"####", 12345678.0f, "% 123E+5"},
        {"#.##", 0.5f, "0.50"},
        {"#.##", -0.5f, "-0.50"},
        {".##", 0.25f, "0.25"},
        {"", 3.0f, "%3"},
        {"t=##.## s", 1.5f, "t= 1.50 s"},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(format_fixed(c.pattern, c.value), c.text) << "\"" << c.pattern << "\" " << c.value;
    }
}

using NumberFormatScreenTest = testing::ScreenTest;

// Each number brings its own sign blank, so they stay apart. " 3" takes two columns and each of
// the five two-digit numbers takes three: 2 + 15 = 17 columns, which leaves the cursor at column
// 18.
TEST_F(NumberFormatScreenTest, SixIntegersInARowBringTheirOwnBlanks) {
    for (std::int32_t n : {3, 12, 17, 25, 33, 41}) print_int(screen, n, 0);
    EXPECT_EQ(decoded().row_text(1), " 3 12 17 25 33 41");
    EXPECT_EQ(get_cursor(screen), (CursorPosition{1, 18}));
}

// With flags 1 the line ends after the number, so the following text starts at column 1 of row 2.
TEST_F(NumberFormatScreenTest, FlagsOneEndsTheLineAfterTheNumber) {
    print_text(screen, "Draws until match =", false);
    print_int(screen, 1000000, 1);
    print_text(screen, "next", false);
    testing::DecodedScreen shown = decoded();
    EXPECT_EQ(shown.row_text(1), "Draws until match = 1000000");
    EXPECT_EQ(shown.row_text(2), "next");
}

// "-2147483648 " (12 columns) and " 5 " (3 columns) fill 15 columns, and the sixteenth is blank.
// Flag 20 ends the line, so the 0 lands on row 2.
TEST_F(NumberFormatScreenTest, NegativeAndTrailingBlankForms) {
    print_int(screen, -2147483647 - 1, 16);
    print_int(screen, 5, 20);
    print_int(screen, 0, 0);
    testing::DecodedScreen shown = decoded();
    EXPECT_EQ(shown.text(1, 1, 16), "-2147483648  5  ");
    EXPECT_EQ(shown.row_text(2), " 0");
}

// Every field takes the colour set beforehand. A last argument of 1 ends the line after the field,
// which puts " 0.50" on row 3. The overflowing 99.995 shows marked as "%100.00", just as
// format_fixed returns it.
TEST_F(NumberFormatScreenTest, FixedFieldAfterItsLabelInTheCurrentColour) {
    set_color(screen, 21);
    print_text(screen, "  Time taken = ", false);
    print_fixed(screen, "##.##", 1.234f, 0);
    print_text(screen, " seconds", true);
    print_fixed(screen, "##.##", 99.995f, 1);
    print_fixed(screen, "##.##", 0.5f, 0);
    EXPECT_TRUE(shows(decoded(), testing::ExpectedScreen{.last_row = 3,
                                                         .texts = {{1, 1, "  Time taken =  1.23 seconds", 21},
                                                                   {2, 1, "%100.00", 21},
                                                                   {3, 1, " 0.50", 21}}}));
}

}  // namespace
}  // namespace jackpot
