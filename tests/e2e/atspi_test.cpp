// The program as a screen reader finds it over AT-SPI on the X desktop: the
// application and its frame named after the program, a terminal with the
// screen's text and its caret, text and caret events as the screen changes,
// a notification that shows the report of a run whole; and the bridge that
// comes only once the session says assistive technology runs.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "atspi_session.h"
#include "base/code_page_437.h"
#include "jackpot_app.h"
#include "screen_waits.h"
#include "support/bounded_wait.h"
#include "test_desktop.h"
#include "wayland_test_desktop.h"
#include "x_program_window.h"

namespace jackpot::e2e {
namespace {

// The terminal's text is the 30 rows one after another, each its 80
// characters and a line end.
constexpr int row_length = 81;
constexpr int text_length = 30 * row_length;

std::u32string characters_of(std::string_view utf8) {
    std::u32string characters;
    for (std::size_t at = 0; at < utf8.size();) characters += next_utf8_character(utf8, at);
    return characters;
}

std::string utf8_of(std::u32string_view characters) {
    std::string utf8;
    for (char32_t character : characters) append_utf8(utf8, character);
    return utf8;
}

// The blank glyphs (0, 32 and 255) read alike on the window; the no-break
// space of 255 as a space.
char32_t as_read(char32_t character) { return character == U'\u00a0' ? U' ' : character; }

// The screen's rows as the window shows them, in the terminal's layout.
std::u32string shown_text(const testing::DecodedScreen& screen) {
    std::u32string text;
    for (int row = 1; row <= 30; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const int code = screen.cell(row, column).character;
            text += code < 0 ? U'?' : as_read(glyph_character(static_cast<std::uint8_t>(code)));
        }
        text += U'\n';
    }
    return text;
}

std::u32string heard_text(AtspiAccessible* terminal) {
    std::u32string text = characters_of(terminal_text(terminal));
    for (char32_t& character : text) character = as_read(character);
    return text;
}

// The first row at which two texts in the terminal's layout differ, for
// failure messages.
std::string first_difference(const std::u32string& window, const std::u32string& terminal) {
    if (terminal.size() != window.size()) {
        return "the terminal has " + std::to_string(terminal.size()) + " characters, not " +
               std::to_string(window.size());
    }
    for (std::size_t start = 0; start < window.size(); start += row_length) {
        const std::u32string_view shown = std::u32string_view(window).substr(start, row_length - 1);
        const std::u32string_view heard = std::u32string_view(terminal).substr(start, row_length - 1);
        if (shown != heard || terminal[start + row_length - 1] != U'\n') {
            return "row " + std::to_string(start / row_length + 1) + ": the window shows \"" + utf8_of(shown) +
                   "\", the terminal reads \"" + utf8_of(heard) + "\"";
        }
    }
    return "none";
}

// Waits until the terminal reads what the window shows, each row and its
// line end.
::testing::AssertionResult terminal_reads_the_window(JackpotApp& app, AtspiAccessible* terminal) {
    std::string difference;
    const auto same = [&] {
        take_events();
        const std::u32string window = shown_text(app.screen());
        const std::u32string text = heard_text(terminal);
        difference = first_difference(window, text);
        return text == window;
    };
    if (testing::wait_until(same, default_wait)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the terminal does not read what the window shows; " << difference;
}

// The rows of the report as the window shows them, each without the blanks
// around it, blank rows left out, lines apart: what the program announces.
std::string report_as_shown(const testing::DecodedScreen& screen) {
    std::string report;
    bool in_report = false;
    for (int row = 1; row <= 30; ++row) {
        std::string text = screen.row_text(row);
        text.erase(0, text.find_first_not_of(' '));
        if (text.starts_with("Numbers matched")) in_report = true;
        if (!in_report || text.empty()) continue;
        report += (report.empty() ? "" : "\n") + text;
    }
    return report;
}

// The text after the heard text events, each applied in turn: a removal must
// take out the text it names.
::testing::AssertionResult apply_text_events(std::u32string& text, const std::vector<HeardEvent>& events,
                                             std::size_t from) {
    for (std::size_t i = from; i < events.size(); ++i) {
        const HeardEvent& event = events[i];
        const bool insert = event.type == "object:text-changed:insert";
        if (!insert && event.type != "object:text-changed:delete") continue;
        const std::u32string changed = characters_of(event.text);
        const auto offset = static_cast<std::size_t>(event.detail1);
        if (event.detail1 < 0 || offset > text.size() || int(changed.size()) != event.detail2) {
            return ::testing::AssertionFailure() << "event " << i << " (" << event.type << " at " << event.detail1
                                                 << ", " << event.detail2 << " characters) does not fit the text";
        }
        if (insert) {
            text.insert(offset, changed);
        } else if (text.compare(offset, changed.size(), changed) != 0) {
            return ::testing::AssertionFailure() << "event " << i << " takes out \"" << event.text << "\" at "
                                                 << event.detail1 << ", where the text is not that";
        } else {
            text.erase(offset, changed.size());
        }
    }
    return ::testing::AssertionSuccess();
}

class AtSpiTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const auto missing = atspi_session_unavailable()) GTEST_SKIP() << "no AT-SPI session: " << *missing;
        session = &AtSpiSession::get();
    }

    // Starts the program on the X desktop in the session, with the session's
    // accessibility turned on or off first.
    void start_program(bool accessibility_on) {
        session->set_enabled(accessibility_on);
        TestDesktop& desktop = TestDesktop::get();
        const auto make_window = [&desktop](const std::string& folder) -> std::unique_ptr<ProgramWindow> {
            return std::make_unique<XProgramWindow>(desktop.display(), desktop.tool_environment(), folder);
        };
        EnvironmentChanges environment = desktop.environment();
        for (const auto& [name, value] : session->program_environment()) environment[name] = value;
        app = std::make_unique<JackpotApp>(make_window, environment);
        ASSERT_TRUE(app->wait_for_window());
    }

    AtSpiSession* session = nullptr;
    std::unique_ptr<JackpotApp> app;
};

TEST_F(AtSpiTest, TheTerminalReadsTheTitleScreenWithItsCaretAtTheChoicePrompt) {
    ASSERT_NO_FATAL_FAILURE(start_program(true));
    ASSERT_TRUE(wait_for_choice_screen(*app));
    ProgramAccessibles program;
    ASSERT_TRUE(find_program_accessibles(app->pid(), program, default_wait));

    EXPECT_EQ(accessible_name(program.application.get()), "jackpot");
    EXPECT_EQ(accessible_name(program.frame.get()), "jackpot");
    EXPECT_EQ(accessible_role(program.terminal.get()), ATSPI_ROLE_TERMINAL);

    ASSERT_TRUE(terminal_reads_the_window(*app, program.terminal.get()));
    EXPECT_EQ(character_count(program.terminal.get()), text_length);
    // The prompt's row, the fourteenth, as the program words it.
    const int row14 = 13 * row_length;
    const std::string row_text = terminal_text(program.terminal.get()).substr(row14, row_length);
    EXPECT_TRUE(row_text.starts_with(choice_prompt_text)) << row_text;
    // The caret waits on that row right after the prompt, where the answer
    // goes, and the line there is that row with its line end.
    const int caret = row14 + int(std::strlen(choice_prompt_text));
    EXPECT_EQ(caret_offset(program.terminal.get()), caret);
    const TextUnitAt line = string_at(program.terminal.get(), caret, ATSPI_TEXT_GRANULARITY_LINE);
    EXPECT_EQ(line.start, row14);
    EXPECT_EQ(line.end, row14 + row_length);
    EXPECT_EQ(line.text, row_text);
    const TextUnitAt character = string_at(program.terminal.get(), caret - 2, ATSPI_TEXT_GRANULARITY_CHAR);
    EXPECT_EQ(character.text, "?");

    // The window has the keyboard focus, and with it the terminal.
    const auto focused = [&] {
        take_events();
        return has_state(program.terminal.get(), ATSPI_STATE_FOCUSED) &&
               has_state(program.frame.get(), ATSPI_STATE_ACTIVE);
    };
    EXPECT_TRUE(testing::wait_until(focused, default_wait)) << "the terminal is not focused in an active frame";
    EXPECT_TRUE(has_state(program.terminal.get(), ATSPI_STATE_FOCUSABLE));
    EXPECT_TRUE(has_state(program.terminal.get(), ATSPI_STATE_SHOWING));
    // Nothing announced yet: the notification does not show.
    EXPECT_FALSE(has_state(program.notification.get(), ATSPI_STATE_SHOWING));
}

TEST_F(AtSpiTest, AScreenReaderListeningAsTheProgramStartsHearsItsWindowGetTheFocus) {
    // The window may get the focus before the bridge has started, or before
    // it knows of any listener: the focus is told all the same.
    HeardEvents heard({"window:activate", "object:state-changed:focused"});
    ASSERT_NO_FATAL_FAILURE(start_program(true));
    const auto focus_heard = [&] {
        take_events();
        bool activated = false;
        bool focused = false;
        for (const HeardEvent& event : heard.events()) {
            activated = activated || (event.type == "window:activate" && event.source_role == ATSPI_ROLE_FRAME);
            focused = focused || (event.type == "object:state-changed:focused" &&
                                  event.source_role == ATSPI_ROLE_TERMINAL && event.detail1 == 1);
        }
        return activated && focused;
    };
    EXPECT_TRUE(testing::wait_until(focus_heard, default_wait))
        << "no window:activate of the frame and focus of the terminal among " << heard.events().size() << " events";
}

TEST_F(AtSpiTest, KeysTypedInQuickSuccessionAreToldToTheLast) {
    ASSERT_NO_FATAL_FAILURE(start_program(true));
    ASSERT_TRUE(wait_for_choice_screen(*app));
    ProgramAccessibles program;
    ASSERT_TRUE(find_program_accessibles(app->pid(), program, default_wait));
    ASSERT_TRUE(terminal_reads_the_window(*app, program.terminal.get()));

    // Typed a few milliseconds apart, the characters come faster than the
    // text events go out; those held back go out after, the last with them.
    app->type("abc");
    ASSERT_TRUE(app->wait_for_row(choice_row, std::string(choice_prompt_text) + "abc"));
    EXPECT_TRUE(terminal_reads_the_window(*app, program.terminal.get()));
    const int after_abc = 13 * row_length + int(std::strlen(choice_prompt_text)) + 3;
    const auto caret_after_abc = [&] {
        take_events();
        return caret_offset(program.terminal.get()) == after_abc;
    };
    EXPECT_TRUE(testing::wait_until(caret_after_abc, default_wait))
        << "the caret is at " << caret_offset(program.terminal.get()) << ", not after abc at " << after_abc;
}

TEST_F(AtSpiTest, ALuckyDipIsToldAsItRunsAndItsReportShowsWhole) {
    // Listening from before the program starts, as a screen reader does: the
    // program hears of the listener as it joins the bus.
    HeardEvents heard({"object:text-changed", "object:text-caret-moved", "object:state-changed:showing"});
    ASSERT_NO_FATAL_FAILURE(start_program(true));
    ASSERT_TRUE(wait_for_choice_screen(*app));
    ProgramAccessibles program;
    ASSERT_TRUE(find_program_accessibles(app->pid(), program, default_wait));
    ASSERT_TRUE(terminal_reads_the_window(*app, program.terminal.get()));
    // The terminal answers from the screen its events told of: every event up
    // to this text has come before the answer.
    std::u32string text = characters_of(terminal_text(program.terminal.get()));
    take_events();
    const std::size_t first = heard.events().size();

    app->type("n\n");
    ASSERT_TRUE(wait_for_closing_prompt(*app));
    ASSERT_TRUE(terminal_reads_the_window(*app, program.terminal.get()));
    const testing::DecodedScreen screen = app->screen();
    const std::string report = report_as_shown(screen);
    ASSERT_TRUE(report.starts_with("Numbers matched - JACKPOT WON!\nDraws until match = ")) << report;

    // The notification shows with the report for its name.
    const auto announced = [&] {
        take_events();
        for (std::size_t i = first; i < heard.events().size(); ++i) {
            const HeardEvent& event = heard.events()[i];
            if (event.type == "object:state-changed:showing" && event.source_role == ATSPI_ROLE_NOTIFICATION &&
                event.detail1 == 1) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(testing::wait_until(announced, default_wait)) << "the notification never showed";
    EXPECT_EQ(accessible_name(program.notification.get()), report);
    EXPECT_TRUE(has_state(program.notification.get(), ATSPI_STATE_SHOWING));

    // The text events since the choice prompt make its text into the
    // closing prompt's, event by event; the report is among what they put in.
    const std::u32string final_text = characters_of(terminal_text(program.terminal.get()));
    take_events();
    ASSERT_TRUE(apply_text_events(text, heard.events(), first));
    EXPECT_EQ(utf8_of(text), utf8_of(final_text));
    std::string inserted;
    int last_caret = -1;
    for (std::size_t i = first; i < heard.events().size(); ++i) {
        const HeardEvent& event = heard.events()[i];
        if (event.source_role != ATSPI_ROLE_TERMINAL) continue;
        if (event.type == "object:text-changed:insert") inserted += event.text;
        if (event.type == "object:text-caret-moved") last_caret = event.detail1;
    }
    EXPECT_NE(inserted.find("Numbers matched - JACKPOT WON!"), std::string::npos) << inserted;
    EXPECT_NE(inserted.find("Press Q to quit or any other key to re-run..."), std::string::npos) << inserted;
    // The last caret event puts the caret where the terminal has it.
    EXPECT_EQ(last_caret, caret_offset(program.terminal.get()));
}

TEST_F(AtSpiTest, TheBridgeComesOnlyOnceTheSessionSaysAssistiveTechnologyRuns) {
    ASSERT_NO_FATAL_FAILURE(start_program(false));
    ASSERT_TRUE(wait_for_choice_screen(*app));
    // Accessibility off: neither GLib nor ATK in the process, and no
    // application of it on the desktop.
    const std::string maps = file_text("/proc/" + std::to_string(app->pid()) + "/maps");
    for (const char* library : {"jackpot-atk.so", "libatk-1.0", "libatk-bridge", "libgobject"}) {
        EXPECT_EQ(maps.find(library), std::string::npos) << library << " is loaded with accessibility off";
    }
    EXPECT_FALSE(desktop_has_application_of(app->pid()));

    session->set_enabled(true);
    ProgramAccessibles program;
    ASSERT_TRUE(find_program_accessibles(app->pid(), program, default_wait));
    EXPECT_TRUE(terminal_reads_the_window(*app, program.terminal.get()));
}

// On a Wayland desktop alike: the bridge knows no display.
TEST(WaylandAtSpiTest, TheTerminalReadsTheTitleScreenWithItsCaretAtTheChoicePrompt) {
    if (const auto missing = atspi_session_unavailable()) GTEST_SKIP() << "no AT-SPI session: " << *missing;
    AtSpiSession& session = AtSpiSession::get();
    session.set_enabled(true);
    JackpotApp app(WaylandTestDesktop::get(), session.program_environment());
    ASSERT_TRUE(app.wait_for_window());
    ASSERT_TRUE(wait_for_choice_screen(app));
    ProgramAccessibles program;
    ASSERT_TRUE(find_program_accessibles(app.pid(), program, default_wait));
    EXPECT_EQ(accessible_name(program.frame.get()), "jackpot");
    EXPECT_TRUE(terminal_reads_the_window(app, program.terminal.get()));
    EXPECT_EQ(caret_offset(program.terminal.get()), 13 * row_length + int(std::strlen(choice_prompt_text)));
}

}  // namespace
}  // namespace jackpot::e2e
