// Whole stretches of a run checked on the live window, the same way on every
// test desktop: the X one (program_test.cpp, play_dialogue_test.cpp) and the
// Wayland one (wayland_test.cpp); and the report of a Lucky Dip run checked on
// any decoded screen, also a picture of one (readme_pictures_test.cpp). Each
// fails the test with GoogleTest's assertions; call them inside
// ASSERT_NO_FATAL_FAILURE.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "jackpot_app.h"
#include "screen_waits.h"

namespace jackpot::e2e {

// `Fixture`, one that starts the program and waits for its window, and then
// waits for the first screen of the run and reads the web address it shows.
template <typename Fixture>
class FirstScreenTest : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        ASSERT_TRUE(wait_for_choice_screen(this->app));
        web_address = shown_web_address(this->app);
    }

    std::string web_address;
};

// From the first screen: answers n and follows the run to its report. The
// random pick (six ascending numbers from 1 to 49) with the lines above it,
// found wherever the search's progress lines have scrolled it; then, at the
// closing prompt, the count of draws and the time taken in their forms, and
// the whole screen as the count says it must be: a progress line for each
// million draws, the report and the closing prompt. A run whose pick scrolled
// away before a look caught it is finished with another key and the next one
// tried, up to five runs.
void check_lucky_dip_run(JackpotApp& app, const std::string& web_address);

// A finished Lucky Dip run as `screen` shows it at the closing prompt: the
// random pick `pick` (what its row shows after the label) six ascending
// numbers from 1 to 49; the count of draws and the time taken in their forms;
// and the whole screen as the count says it must be: the title screen with
// `web_address`, the answer n and the random pick, a progress line for each
// million draws, the report and the closing prompt, as far as they are still
// in view.
void check_lucky_dip_report(const testing::DecodedScreen& screen, const std::string& web_address,
                            const std::string& pick);

// What the first row that starts with the random pick's label shows after it,
// if a row does.
std::optional<std::string> shown_random_pick(const testing::DecodedScreen& screen);

// From the first screen: answers y, enters six numbers with a duplicate, sees
// the message pair and the entry asked again, enters six good ones (the
// screen scrolls) and sees them shown in ascending order below the entry,
// where the search begins; then the close box ends the program.
void check_own_numbers_after_a_rejected_entry(JackpotApp& app, const std::string& web_address);

// After an accepted entry: waits until the screen shows `run` and below it
// the entry shown sorted (`ticket`, as shown_numbers gives it) with the row
// where the search goes on, wherever the search's progress lines have
// scrolled them; then the close box ends the search (or, should it have
// ended already, the closing prompt) and the program with status 0.
void check_ticket_and_close(JackpotApp& app, ScreenTranscript run, const std::string& ticket);

// Types each of `entries` and Enter after it.
void type_entries(JackpotApp& app, const std::vector<std::string>& entries);

// Answers n and waits for the search to end in the closing prompt.
::testing::AssertionResult run_to_closing_prompt(JackpotApp& app);

}  // namespace jackpot::e2e
