// jackpot.exe's window as assistive technology in another process reaches it
// under Wine: a small Windows program of the tests' own (windows/
// accessibility_probe.cpp), run beside the program in the same Wine prefix on
// the same X desktop, asks the window as a screen reader asks. Through UI
// Automation (UiaNodeFromHandle, the part of it Wine carries across
// processes) the window's element is a document named after the program; its
// MSAA client object (AccessibleObjectFromWindow) is a document of that name
// whose value is the text the window shows, read back from its pixels here;
// and typing changes that value and says so (EVENT_OBJECT_VALUECHANGE, seen
// through SetWinEventHook).
//
// Wine lacks the rest of UI Automation's client side (the text pattern and its
// ranges across processes, events, notifications), so the text pattern is
// tested in-process (tests/screen/platform/windows_accessibility_test.cpp)
// and what only Windows' own UI Automation carries (a screen reader reading
// the pattern, text-changed events and notifications reaching it) only on
// real Windows. The tests run only where the harness tests jackpot.exe under
// Wine (JACKPOT_E2E_LAUNCHER and JACKPOT_E2E_ACCESSIBILITY_PROBE set, as the
// Windows build's ctest tests set them); elsewhere they are skipped.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/code_page_437.h"
#include "child_process.h"
#include "jackpot_app.h"
#include "screen_waits.h"
#include "support/bounded_wait.h"
#include "test_desktop.h"

namespace jackpot::e2e {
namespace {

// A Wine program's start, which takes seconds on a busy machine, and its
// answer.
constexpr auto probe_wait = std::chrono::seconds(60);

// The probe, and what runs it under Wine, when the harness tests jackpot.exe
// there; nothing otherwise.
std::optional<ProgramCommand> probe_command() {
    const char* launcher = std::getenv("JACKPOT_E2E_LAUNCHER");
    const char* probe = std::getenv("JACKPOT_E2E_ACCESSIBILITY_PROBE");
    if (launcher == nullptr || *launcher == '\0' || probe == nullptr || *probe == '\0') return std::nullopt;
    // The window it asks: the program's, by its title.
    return ProgramCommand{launcher, probe, "jackpot"};
}

// The text the window shows, as assistive technology should read it: each
// row's characters in UTF-8, the blanks at its end dropped, the rows lines
// apart.
std::string shown_text(const testing::DecodedScreen& screen) {
    std::string text;
    for (int row = 1; row <= screen_rows; ++row) {
        for (const char glyph : screen.row_text(row))
            append_utf8(text, glyph_character(static_cast<unsigned char>(glyph)));
        if (row < screen_rows) text += "\r\n";
    }
    return text;
}

// The first screen of a run, or the screen after a first answer was refused:
// where the program waits for an answer to its question.
struct WaitingScreen {
    const char* name;
    const char* answer;  // typed before the test, "" for none
};

void PrintTo(const WaitingScreen& screen, std::ostream* out) { *out << screen.name; }

class WineAccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::optional<ProgramCommand> command = probe_command();
        if (!command) GTEST_SKIP() << "the probe is a Windows program: these tests are for jackpot.exe under Wine";
        probe = *command;
        ASSERT_TRUE(app.wait_for_window());
        ASSERT_TRUE(wait_for_choice_screen(app));
    }

    // What the probe answers to `question`, on the program's desktop.
    std::string ask(const std::vector<std::string>& question) {
        ProgramCommand argv = probe;
        argv.insert(argv.end(), question.begin(), question.end());
        return run_tool(argv, TestDesktop::get().environment(), TestDesktop::get().scratch_directory(), probe_wait);
    }

    ProgramCommand probe;
    JackpotApp app;
};

// One question of a screen reader's and the answer that says "a document
// named jackpot".
struct Question {
    const char* name;
    std::vector<std::string> asked;
    std::string answer;
};

void PrintTo(const Question& question, std::ostream* out) { *out << question.name; }

class WineAssistiveTechnologyTest : public WineAccessibilityTest, public ::testing::WithParamInterface<Question> {};

TEST_P(WineAssistiveTechnologyTest, HearsOfADocumentNamedAfterTheProgram) {
    EXPECT_EQ(ask(GetParam().asked), GetParam().answer);
}

const Question questions[] = {
    // UIA_NamePropertyId and UIA_ControlTypePropertyId: UIA_DocumentControlTypeId,
    // where the window alone would be a window (50032).
    {"UiAutomationName", {"uia", "30005"}, "jackpot"},
    {"UiAutomationControlType", {"uia", "30003"}, "50030"},
    // ROLE_SYSTEM_DOCUMENT, where the window's client area alone would be a
    // client (ROLE_SYSTEM_CLIENT, 10).
    {"MsaaName", {"msaa", "name"}, "jackpot"},
    {"MsaaRole", {"msaa", "role"}, "15"},
};

INSTANTIATE_TEST_SUITE_P(Wine, WineAssistiveTechnologyTest, ::testing::ValuesIn(questions),
                         [](const auto& info) { return std::string(info.param.name); });

class WineScreenTextTest : public WineAccessibilityTest, public ::testing::WithParamInterface<WaitingScreen> {
protected:
    void SetUp() override {
        WineAccessibilityTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const std::string answer = GetParam().answer;
        if (answer.empty()) return;
        app.type(answer + "\n");
        ASSERT_TRUE(app.wait_for(choice_asked_again(answer)));
    }
};

TEST_P(WineScreenTextTest, TheClientObjectsValueIsTheTextTheWindowShows) {
    EXPECT_EQ(ask({"msaa", "value"}), shown_text(app.screen()));
}

TEST_P(WineScreenTextTest, TypingChangesTheValueAndSaysSo) {
    ProgramCommand argv = probe;
    argv.insert(argv.end(), {"watch", "xyz"});
    TestDesktop& desktop = TestDesktop::get();
    ChildProcess watch(argv, desktop.environment(), desktop.scratch_directory(), "accessibility-watch");
    const auto watching = [&] { return watch.stdout_text().starts_with("watching\n"); };
    const auto ended = [&] { return !watch.running(); };
    ASSERT_EQ(testing::wait_until(watching, ended, probe_wait), testing::WaitEnd::condition_met)
        << "the probe did not start watching: " << watch.stderr_for_report();
    app.type("xyz");
    // The window shows what was typed; the probe heard of it and read it.
    const auto typed = [](const testing::DecodedScreen& screen) {
        for (int row = 1; row <= screen_rows; ++row) {
            if (screen.row_text(row).ends_with("? xyz")) return true;
        }
        return false;
    };
    ASSERT_TRUE(app.wait_for_screen(typed, "the answer xyz typed at the prompt"));
    const std::optional<ProcessEnd> end = watch.wait_end(probe_wait);
    ASSERT_TRUE(end) << "the probe heard of no change bringing xyz";
    EXPECT_TRUE(end->exited && end->status == 0) << end->describe() << ": " << watch.stderr_for_report();
    const std::string heard = watch.stdout_text();
    const std::string value = heard.substr(heard.find('\n', heard.find("value changes")) + 1);
    EXPECT_EQ(value, shown_text(app.screen())) << heard;
}

const WaitingScreen waiting_screens[] = {
    {"AtTheFirstQuestion", ""},
    {"AfterARefusedAnswer", "abc"},
};

INSTANTIATE_TEST_SUITE_P(Wine, WineScreenTextTest, ::testing::ValuesIn(waiting_screens),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace jackpot::e2e
