// Waits for the program's screens in the real window. The title screen's web
// address is the program's own choice: it is read from the window, checked for
// its form, and then expected wherever the title screen is.
#include "screen_waits.h"

#include <string_view>

namespace jackpot::e2e {

namespace {

// The prefix's printed length: sizeof counts the array's closing null, so one is taken off.
constexpr int credit_prefix_length = sizeof testing::credit_prefix - 1;

}  // namespace

std::string shown_web_address(JackpotApp& app) {
    return app.screen().text(testing::credit_row, testing::web_address_first_column, testing::web_address_last_column);
}

::testing::AssertionResult wait_for_title_screen(JackpotApp& app) {
    // The prefix ends just left of the address, so it starts its own length before the address's
    // first column.
    const int prefix_first = testing::web_address_first_column - credit_prefix_length;
    const auto credit = app.wait_for_screen(
        [&](const testing::DecodedScreen& s) {
            return s.text(testing::credit_row, prefix_first, testing::web_address_first_column - 1) ==
                   testing::credit_prefix;
        },
        "the credit line on row 4");
    // Until the prefix shows, the address columns may not hold the address yet, so nothing is read
    // before it.
    if (!credit) return credit;
    const std::string address = shown_web_address(app);
    // Only the address's form is checked (no blank, at least one dot). Its length is fixed by the
    // column span it is read from.
    if (address.find(' ') != std::string::npos || address.find('.') == std::string::npos) {
        return ::testing::AssertionFailure() << "the credit line's web address, columns 38 to 52, reads \"" << address
                                             << "\": 15 characters without blanks, with a dot, were expected";
    }
    // The address just read becomes part of the expected title screen, so the rest of the screen
    // must match around it.
    return app.wait_for(title_screen(address));
}

::testing::AssertionResult wait_for_choice_screen(JackpotApp& app) {
    const auto title = wait_for_title_screen(app);
    if (!title) return title;
    // The address is read again here, after the title screen has matched it.
    return app.wait_for(choice_screen(shown_web_address(app)));
}

::testing::AssertionResult wait_for_random_pick_or_closing_prompt(JackpotApp& app) {
    return app.wait_for_screen(
        [](const testing::DecodedScreen& s) {
            for (int row = 1; row <= screen_rows; ++row) {
                // Compares only the label's own columns, so the row matches whatever numbers
                // follow the label.
                if (s.text(row, 1, static_cast<int>(std::string_view(lucky_dip_label).size())) == lucky_dip_label) {
                    return true;
                }
            }
            // A fast search may end before a look at the window finds the pick, so the closing
            // prompt also ends the wait.
            return closing_prompt_row(s).has_value();
        },
        "the random pick or the closing prompt");
}

::testing::AssertionResult wait_for_closing_prompt(JackpotApp& app, std::chrono::milliseconds timeout) {
    return app.wait_for_screen([](const testing::DecodedScreen& s) { return closing_prompt_row(s).has_value(); },
                               "the closing prompt", timeout);
}

}  // namespace jackpot::e2e
