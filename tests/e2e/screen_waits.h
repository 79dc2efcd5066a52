// Waits on the real window for the program's screens (tests/support/
// program_screens.h, shared with the unit tests), and the names of those
// screens as the end-to-end tests use them.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "jackpot_app.h"
#include "support/expected_screen.h"
#include "support/program_screens.h"

namespace jackpot::e2e {

using testing::ExpectedScreen;
using testing::ExpectedText;
using testing::MessagePair;
using testing::ScreenTranscript;
using testing::add_lucky_dip;
using testing::add_number_entry;
using testing::add_rejection;
using testing::add_search;
using testing::add_ticket;
using testing::answered;
using testing::choice_asked_again;
using testing::choice_input;
using testing::choice_input_column;
using testing::choice_prompt_text;
using testing::choice_row;
using testing::choice_screen;
using testing::closing_prompt_row;
using testing::duplicate_message;
using testing::entry_header_text;
using testing::lucky_dip_label;
using testing::matches;
using testing::number_input_column;
using testing::number_prompt;
using testing::range_message;
using testing::screen_columns;
using testing::screen_rows;
using testing::scrolled;
using testing::shows;
using testing::title_screen;

// Waits until the window shows the title screen, with a web address of 15
// characters, no blanks and at least one dot in the credit line.
::testing::AssertionResult wait_for_title_screen(JackpotApp& app);

// Waits until the window shows the first screen of a run (title screen and an
// empty choice prompt waiting for its answer).
::testing::AssertionResult wait_for_choice_screen(JackpotApp& app);

// The web address in the credit line of the title screen as the window shows
// it now (row 4, columns 38 to 52).
std::string shown_web_address(JackpotApp& app);

// After the answer n: waits until the random pick is on the screen, on any
// row (the search's progress lines scroll it up, a long way in a fast search),
// or the closing prompt is, when the search has already found its match.
::testing::AssertionResult wait_for_random_pick_or_closing_prompt(JackpotApp& app);

// Waits until the closing prompt is on the screen; a search takes a random
// number of draws, so the default wait is long.
inline constexpr auto search_wait = std::chrono::seconds(120);
::testing::AssertionResult wait_for_closing_prompt(JackpotApp& app, std::chrono::milliseconds timeout = search_wait);

}  // namespace jackpot::e2e
