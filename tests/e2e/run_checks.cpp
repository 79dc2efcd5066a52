// The run checks shared by the X and Wayland tests. A search takes a random
// number of draws (millions, typically), so their waits are long but bounded.
#include "run_checks.h"

#include <algorithm>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/screen_report.h"

namespace jackpot::e2e {

namespace {

constexpr int lucky_dip_label_length = sizeof lucky_dip_label - 1;

// What the random pick's row shows after its label.
std::string numbers_after_label(const std::string& row_text) {
    return row_text.size() > static_cast<std::size_t>(lucky_dip_label_length) ? row_text.substr(lucky_dip_label_length)
                                                                              : "";
}

// The run's first lines: the title screen, the answer n, the random pick and
// the two empty lines after it. `numbers` as the row shows them after the label.
ScreenTranscript random_pick_lines(const std::string& web_address, const std::string& numbers) {
    ScreenTranscript transcript = answered("n", web_address);
    add_lucky_dip(transcript, numbers);
    return transcript;
}

// What the random pick row shows after its label: six numbers from 1 to 49
// in ascending order, each after one blank. Empty when it does.
std::string lucky_dip_problem(const std::string& numbers_text) {
    static const std::regex six_numbers("( [1-9][0-9]?){6}");
    if (!std::regex_match(numbers_text, six_numbers)) {
        return "the random pick reads \"" + numbers_text + "\", not six numbers each after one blank";
    }
    std::istringstream numbers(numbers_text);
    int previous = 0;
    for (int number = 0; numbers >> number; previous = number) {
        if (number < 1 || number > 49 || number <= previous) {
            return "the random pick \"" + numbers_text + "\" is not six ascending numbers from 1 to 49";
        }
    }
    return "";
}

// The row that shows `text` (the whole row), if one does.
std::optional<int> row_showing(const testing::DecodedScreen& screen, const std::string& text) {
    const std::string padded = text + std::string(screen_columns - text.size(), ' ');
    for (int row = 1; row <= screen_rows; ++row) {
        if (screen.text(row, 1, screen_columns) == padded) return row;
    }
    return std::nullopt;
}

// Waits until the screen shows `expected` down to its line `index`, found on
// the screen by its text `anchor` and checked with the line below it: once
// the search runs, its progress lines scroll the screen on.
::testing::AssertionResult wait_for_lines_up_to(JackpotApp& app, const ScreenTranscript& expected, int index,
                                                const std::string& anchor) {
    const ExpectedScreen unscrolled = expected.screen();
    return app.wait_for_screen(
        [&](const testing::DecodedScreen& s) {
            const auto row = row_showing(s, anchor);
            if (!row || *row > expected.row_of(index)) return false;
            ExpectedScreen band = scrolled(unscrolled, expected.row_of(index) - *row);
            band.last_row = std::min(*row + 1, screen_rows);
            return matches(s, band);
        },
        "the lines down to \"" + anchor + "\" and the empty line below it");
}

}  // namespace

void type_entries(JackpotApp& app, const std::vector<std::string>& entries) {
    std::string lines;
    for (const auto& entry : entries) lines += entry + "\n";
    app.type(lines);
}

::testing::AssertionResult run_to_closing_prompt(JackpotApp& app) {
    app.type("n\n");
    return wait_for_closing_prompt(app);
}

void check_ticket_and_close(JackpotApp& app, ScreenTranscript run, const std::string& ticket) {
    const int ticket_line = add_ticket(run, ticket);
    run.empty_lines(1);  // the row the cursor stands on, where the search goes on
    EXPECT_TRUE(wait_for_lines_up_to(app, run, ticket_line, "  " + ticket));

    // The search would go on for millions of draws; the close box ends it
    // (or, should it have ended already, the closing prompt).
    app.close_box();
    EXPECT_TRUE(app.exits_with(0));
}

void check_lucky_dip_run(JackpotApp& app, const std::string& web_address) {
    // The random pick, found wherever the search's progress lines have
    // scrolled it by now, with the lines above it. A long search can scroll it
    // off the top before a look at the window catches it; that run is then
    // finished with another key and the next run tried.
    constexpr int attempts = 5;
    std::string lucky_dip_row;
    for (int attempt = 1; attempt <= attempts && lucky_dip_row.empty(); ++attempt) {
        if (attempt > 1) {
            app.type("x");
            ASSERT_TRUE(wait_for_choice_screen(app));
        }
        app.type("n\n");
        bool run_ended = false;
        ASSERT_TRUE(app.wait_for_screen(
            [&](const testing::DecodedScreen& s) {
                for (int row = 1; row <= screen_rows; ++row) {
                    if (s.text(row, 1, lucky_dip_label_length) != lucky_dip_label) continue;
                    const ScreenTranscript lines = random_pick_lines(web_address, numbers_after_label(s.row_text(row)));
                    const int expected_row = lines.row_of(lines.line_count() - 3);
                    ExpectedScreen band = scrolled(lines.screen(), expected_row - row);
                    band.last_row = std::min(row + 2, screen_rows);
                    if (row <= expected_row && matches(s, band)) {
                        lucky_dip_row = s.row_text(row);
                        return true;
                    }
                }
                run_ended = closing_prompt_row(s).has_value();
                return run_ended;
            },
            "the random pick after the answer n", search_wait));
        if (run_ended) {
            ASSERT_TRUE(wait_for_closing_prompt(app));
        }
    }
    ASSERT_FALSE(lucky_dip_row.empty()) << "the random pick scrolled away unseen in " << attempts << " runs";

    ASSERT_TRUE(wait_for_closing_prompt(app));
    check_lucky_dip_report(app.screen(), web_address, numbers_after_label(lucky_dip_row));
}

std::optional<std::string> shown_random_pick(const testing::DecodedScreen& screen) {
    for (int row = 1; row <= screen_rows; ++row) {
        if (screen.text(row, 1, lucky_dip_label_length) == lucky_dip_label) {
            return numbers_after_label(screen.row_text(row));
        }
    }
    return std::nullopt;
}

void check_lucky_dip_report(const testing::DecodedScreen& screen, const std::string& web_address,
                            const std::string& pick) {
    EXPECT_EQ(lucky_dip_problem(pick), "");
    const auto prompt = closing_prompt_row(screen);
    ASSERT_TRUE(prompt) << "no row shows the closing prompt\n" << screen.dump();
    const int prompt_row = *prompt;
    ASSERT_GE(prompt_row, 6) << "the closing prompt on row " << prompt_row
                             << " leaves no room for the report above it\n"
                             << screen.dump();

    // The count and the time vary from run to run: their form is checked, and
    // the count decides which progress lines the screen shows.
    static const std::regex count_line(std::string(testing::draws_label) + " ([1-9][0-9]{0,9})");
    static const std::regex time_line(std::string(testing::time_label) +
                                      "( [0-9]\\.[0-9]{2}|[0-9]{2}\\.[0-9]{2}|%[0-9]{3,5}\\.[0-9]{2})" +
                                      testing::time_unit);
    std::smatch count_match;
    const std::string count_text = screen.row_text(prompt_row - 5);
    ASSERT_TRUE(std::regex_match(count_text, count_match, count_line))
        << "row " << prompt_row - 5 << " reads \"" << count_text << "\"\n"
        << screen.dump();
    std::smatch time_match;
    const std::string time_text = screen.row_text(prompt_row - 3);
    ASSERT_TRUE(std::regex_match(time_text, time_match, time_line))
        << "row " << prompt_row - 3 << " reads \"" << time_text << "\"\n"
        << screen.dump();
    const long long draws = std::stoll(count_match[1]);
    ASSERT_LE(draws, 2147483647LL);

    // A progress line after every million draws; the count lies between the
    // last one shown and the next million.
    ScreenTranscript expected = random_pick_lines(web_address, pick);
    add_search(expected, draws, time_match[1].str());
    EXPECT_TRUE(shows(screen, expected.screen()));
}

void check_own_numbers_after_a_rejected_entry(JackpotApp& app, const std::string& web_address) {
    const std::vector<std::string> rejected{"5", "5", "20", "30", "40", "60"};
    const std::vector<std::string> accepted{"41", "3", "33", "12", "25", "17"};
    app.type("y\n");
    type_entries(app, rejected);

    ScreenTranscript expected = answered("y", web_address);
    add_number_entry(expected, rejected);
    add_rejection(expected, duplicate_message);
    ASSERT_TRUE(app.wait_for(expected.screen(number_input_column)));

    // The second entry scrolls the screen: its sixth prompt is on the bottom row.
    type_entries(app, {accepted.begin(), accepted.end() - 1});
    app.type(accepted.back());
    expected.text(number_input_column, accepted[0]);
    for (int k = 2; k <= 6; ++k) expected.line(1, number_prompt(k) + accepted[static_cast<std::size_t>(k) - 1]);
    ASSERT_TRUE(app.wait_for(expected.screen(number_input_column + static_cast<int>(accepted.back().size()))));

    app.key("Return");
    check_ticket_and_close(app, expected, testing::shown_numbers({3, 12, 17, 25, 33, 41}));
}

}  // namespace jackpot::e2e
