// The layout tables of the program's own screens, shared by the end-to-end
// tests that meet them, and the waits for them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "expected_screen.h"
#include "jackpot_app.h"

namespace jackpot::e2e {

// The title screen, rows 1 to 13 (row 14 on belongs to the play dialogue).
// The credit line ends in the maker's web address, the program's own choice of
// 15 characters.
ExpectedScreen title_screen(const std::string& web_address);

// Waits until the window shows the title screen, with a web address of 15
// characters, no blanks and at least one dot in the credit line.
::testing::AssertionResult wait_for_title_screen(JackpotApp& app);

}  // namespace jackpot::e2e
