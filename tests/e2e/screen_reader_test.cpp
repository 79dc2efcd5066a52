// What a screen-reader user hears: the program on the X desktop with Orca
// reading it (orca_session.h), typed at as a person types. Each test waits
// for the program's words among what Orca has spoken since the step that
// should make it speak them.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "jackpot_app.h"
#include "orca_session.h"
#include "run_checks.h"
#include "screen_waits.h"
#include "test_desktop.h"
#include "x_program_window.h"
#include "x_queries.h"

namespace jackpot::e2e {
namespace {

class OrcaSpeechTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const auto missing = orca_session_unavailable())
            GTEST_SKIP() << "No screen reader to test with: " << *missing;
        orca = std::make_unique<OrcaSession>(TestDesktop::get());
        ASSERT_TRUE(orca->wait_for_speech(says("Screen reader on.")));
        before_start = orca->speech_count();
        app = start_program();
        ASSERT_TRUE(app->wait_for_window());
        ASSERT_TRUE(wait_for_choice_screen(*app));
    }

    // The program on the X desktop, in the session Orca reads.
    std::unique_ptr<JackpotApp> start_program() {
        TestDesktop& desktop = TestDesktop::get();
        return std::make_unique<JackpotApp>(
            [&desktop](const std::string& output_directory) {
                return std::make_unique<XProgramWindow>(desktop.display(), desktop.tool_environment(),
                                                        output_directory);
            },
            orca->program_environment());
    }

    std::unique_ptr<OrcaSession> orca;  // outlives the programs it reads
    std::unique_ptr<JackpotApp> app;
    std::size_t before_start = 0;
};

TEST_F(OrcaSpeechTest, ThePromptIsSpokenWhenTheWindowGetsTheFocus) {
    EXPECT_TRUE(orca->wait_for_speech(says(testing::choice_prompt_text), default_speech_wait, before_start));
}

TEST_F(OrcaSpeechTest, ThePromptIsSpokenAgainWhenTheWindowGetsTheFocusBack) {
    ASSERT_TRUE(orca->wait_for_speech(says(testing::choice_prompt_text), default_speech_wait, before_start));
    // A second program's window takes the focus as it opens, and gives it
    // back as that program ends (q at its prompt). Orca speaks a window that
    // comes back from another program's, one that it reads too.
    const std::size_t before_other = orca->speech_count();
    std::unique_ptr<JackpotApp> other = start_program();
    ASSERT_TRUE(other->wait_for_window());
    ASSERT_TRUE(wait_for_choice_screen(*other));
    ASSERT_TRUE(orca->wait_for_speech(says(testing::choice_prompt_text), default_speech_wait, before_other));
    const std::size_t before = orca->speech_count();
    other->type("q\n");
    ASSERT_TRUE(other->exits_with(0));
    XDisplay* display = app->display();
    ASSERT_TRUE(testing::wait_until([&] { return input_focus(display) == app->window(); }, default_wait))
        << "the program's window did not get the focus back";
    EXPECT_TRUE(orca->wait_for_speech(says(testing::choice_prompt_text), default_speech_wait, before));
}

TEST_F(OrcaSpeechTest, ATypedCharacterIsEchoed) {
    const std::size_t before = orca->speech_count();
    {
        // Held down as a person holds a key, until the window shows it: Orca
        // 48 echoes a key typed in a terminal as it comes up, and only once
        // the character stands at the caret (XTEST's press and release of
        // app->type come too close together for that).
        const HeldKeys held(*app, "y");
        ASSERT_TRUE(app->wait_for(choice_input("y", 1)));
    }
    EXPECT_TRUE(orca->wait_for_speech(says_only("y"), default_speech_wait, before));
}

struct RejectedTicket {
    const char* name;
    std::vector<std::string> entries;
    testing::MessagePair message;
};

class OrcaRejectedTicketTest : public OrcaSpeechTest, public ::testing::WithParamInterface<RejectedTicket> {};

TEST_P(OrcaRejectedTicketTest, BothLinesOfTheMessageAreSpoken) {
    app->type("y\n");
    ASSERT_TRUE(app->wait_for_row(choice_row + 1, entry_header_text));
    const std::size_t before = orca->speech_count();
    type_entries(*app, GetParam().entries);
    EXPECT_TRUE(orca->wait_for_speech(says(GetParam().message.first), default_speech_wait, before));
    EXPECT_TRUE(orca->wait_for_speech(says(GetParam().message.second), default_speech_wait, before));
}

INSTANTIATE_TEST_SUITE_P(
    OrcaEntries, OrcaRejectedTicketTest,
    ::testing::Values(RejectedTicket{"Duplicate", {"5", "5", "20", "30", "40", "60"}, testing::duplicate_message},
                      RejectedTicket{"Range", {"1", "2", "3", "4", "5", "50"}, testing::range_message}),
    [](const ::testing::TestParamInfo<RejectedTicket>& info) { return info.param.name; });

TEST_F(OrcaSpeechTest, ALuckyDipsReportIsSpoken) {
    const std::size_t before = orca->speech_count();
    ASSERT_TRUE(run_to_closing_prompt(*app));
    // The count of draws and the time taken as the window shows them.
    const testing::DecodedScreen screen = app->screen();
    const std::optional<int> prompt_row = testing::closing_prompt_row(screen);
    ASSERT_TRUE(prompt_row.has_value());
    const std::string count_row = screen.row_text(*prompt_row - 5);
    const std::string time_row = screen.row_text(*prompt_row - 3);
    ASSERT_TRUE(count_row.starts_with(testing::draws_label)) << "row " << *prompt_row - 5 << ": " << count_row;
    ASSERT_TRUE(time_row.starts_with(testing::time_label)) << "row " << *prompt_row - 3 << ": " << time_row;

    for (const std::string& line :
         {std::string(testing::win_line), count_row, time_row, std::string(testing::closing_prompt_text)}) {
        EXPECT_TRUE(orca->wait_for_speech(says(line), default_speech_wait, before));
    }
}

}  // namespace
}  // namespace jackpot::e2e
