// What a screen should show, written as a layout table: a band of rows that
// is checked in full, the texts in it with their columns and colours, and
// blanks in the background colour everywhere else in the band. Comparing a
// decoded screen with it names the first cell that differs, with both values,
// and shows the expected band beside the one on the screen.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "screen/text/text_output.h"
#include "support/doubles/screen_decoder.h"

namespace jackpot::e2e {

struct ExpectedText {
    int row;
    int column;
    std::string text;
    int foreground;
};

struct ExpectedScreen {
    // The rows checked, first to last; rows outside are not looked at.
    int first_row = 1;
    int last_row = 30;
    std::vector<ExpectedText> texts;
    int background = 0;
    // Where the line editor's cursor mark stands, if it is in the band; no
    // other cell of the band may show one.
    std::optional<CursorPosition> cursor_mark;
};

// Whether `screen` shows `expected`; on a mismatch the message names the first
// differing cell and lists both bands.
::testing::AssertionResult shows(const testing::DecodedScreen& screen, const ExpectedScreen& expected);

// The rows first to last of a decoded screen as text, each followed by the
// colours of its non-blank cells, for failure messages.
std::string describe_rows(const testing::DecodedScreen& screen, int first_row, int last_row);

}  // namespace jackpot::e2e
