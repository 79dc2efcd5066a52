// The title screen as a layout table: rows 1 and 2 empty, the title in white,
// the credit line in dark grey, rows 5 to 7 empty, the question in white and
// the lifetime note in grey, rows 10 to 13 empty, all on black.
#include "program_screens.h"

namespace jackpot::e2e {

ExpectedScreen title_screen(const std::string& web_address) {
    ExpectedScreen title;
    title.first_row = 1;
    title.last_row = 13;
    title.texts = {
        {3, 30, "KESTRAVELLONIMBURQUADE", 15},
        {4, 28, "  demo by " + web_address, 19},
        {8, 20, "How many draws away might be the jackpot?", 15},
        {9, 19, "(4,000 weekly draws in an average lifetime)", 20},
    };
    return title;
}

::testing::AssertionResult wait_for_title_screen(JackpotApp& app) {
    const auto credit = app.wait_for_screen(
        [](const testing::DecodedScreen& s) { return s.text(4, 28, 37) == "  demo by "; }, "the credit line on row 4");
    if (!credit) return credit;
    const std::string address = app.screen().text(4, 38, 52);
    if (address.find(' ') != std::string::npos || address.find('.') == std::string::npos) {
        return ::testing::AssertionFailure() << "the credit line's web address, columns 38 to 52, reads \"" << address
                                             << "\": 15 characters without blanks, with a dot, were expected";
    }
    return app.wait_for(title_screen(address));
}

}  // namespace jackpot::e2e
