// What a screen-reader user hears: the screen reader Orca on the test's X
// desktop, for one test, with everything it talks to of its own, in a scratch
// folder that goes with it:
//
//  - a session bus (dbus-daemon) at a socket in that folder, and the
//    accessibility bus on it (at-spi-bus-launcher --launch-immediately;
//    accessibility_buses.h), with org.a11y.Status's IsEnabled and
//    ScreenReaderEnabled set, as a desktop sets them when its screen reader
//    is on;
//  - speech-dispatcher (-s -t 0: in the foreground, never leaving by itself)
//    on a socket of its own, whose one output module, sd_generic, writes each
//    piece of speech it is given to a file as a line instead of sounding it;
//  - Orca (--debug-file, -u for its preferences folder), with its home, XDG
//    folders and settings (GSETTINGS_BACKEND=memory) all in the scratch
//    folder, and an orca-customizations.py there that makes Orca write its
//    debug file line by line (it is block-buffered otherwise) and leaves
//    braille off (no braille display is there to connect to).
//
// The program under test joins the session through program_environment(),
// which names the session bus; the accessibility bus is found on it.
//
// Every process of the session carries a mark in its environment naming the
// session and the test process (Orca 48's own shows its title there instead,
// but Orca is the session's child). When the session goes, what it started is
// ended in order (Orca first) and every process still carrying its mark is
// killed, also those the buses started themselves (at-spi2-registryd, the
// accessibility bus's dbus-daemon) and speech-dispatcher's modules. Children
// die with the test process; what a killed test process leaves behind of its
// sessions is killed by the next session that starts.
//
//     OrcaSession orca(TestDesktop::get());
//     ASSERT_TRUE(orca.wait_for_speech(says("Screen reader on.")));
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "accessibility_buses.h"
#include "child_process.h"
#include "support/bounded_wait.h"

namespace jackpot::e2e {

class TestDesktop;

// A test of one piece of speech: one line of what speech-dispatcher was given
// to say.
struct SpeechCondition {
    std::function<bool(const std::string& line)> holds;
    std::string what;  // for failure messages: "says \"Screen reader on.\""
};

// A piece of speech that holds the words of `text` (its runs of letters and
// digits, letter case aside) in their order. Other words may come between
// them: Orca names punctuation in words ("re-run..." is heard as "re-run dot
// dot dot", and at its setting of most punctuation "(y or n)" as "left paren
// y or n right paren").
SpeechCondition says(const std::string& text);
// A piece of speech whose words are those of `text` and no others: a typed
// character echoed.
SpeechCondition says_only(const std::string& text);

inline constexpr auto default_speech_wait = std::chrono::seconds(10);

// Why an Orca session cannot run on this machine: the programs it needs that
// are not installed, named with their packages; std::nullopt when all are.
std::optional<std::string> orca_session_unavailable();

class OrcaSession {
public:
    // Starts the session on `desktop`, which must outlive it. Each step waits
    // a bounded time; throws std::runtime_error naming the step that failed
    // and what its program said.
    explicit OrcaSession(const TestDesktop& desktop);
    ~OrcaSession();  // ends every process of the session, and removes its folder

    OrcaSession(const OrcaSession&) = delete;
    OrcaSession& operator=(const OrcaSession&) = delete;

    // The environment of a program that Orca is to read: the desktop's, with
    // the session bus.
    EnvironmentChanges program_environment() const;

    // Orca's version as `orca --version` gives it ("43.1" from Orca 43, "Orca
    // version 48.1, AT-SPI2 version: 2.56.2" from Orca 48), for messages, and
    // its major version (43, 48).
    const std::string& orca_version() const { return orca_version_; }
    int orca_major_version() const;

    // What has been spoken so far, a piece of speech a line, oldest first.
    std::vector<std::string> speech() const;
    // How many pieces have been spoken: a wait from here looks at what is
    // spoken from now on.
    std::size_t speech_count() const { return speech().size(); }

    // Waits until a piece of speech, from the `from`th on (counting from 0),
    // meets `condition`. The failure message lists all that was spoken and
    // names a file in failed-speech/ that keeps Orca's debug output.
    ::testing::AssertionResult wait_for_speech(const SpeechCondition& condition,
                                               const testing::Deadline& deadline = default_speech_wait,
                                               std::size_t from = 0) const;

    // Orca's debug output so far.
    std::string debug_output() const;

    // The processes of the session now running, in the order of their ids:
    // those it started, and every process that carries its mark, among them
    // those its buses and speech-dispatcher started themselves.
    std::vector<pid_t> processes() const;

private:
    void prepare_folder();
    EnvironmentChanges own_environment() const;
    void start_speech_dispatcher();
    void start_orca();
    std::string report(const std::string& why) const;
    void end_all();

    const TestDesktop& desktop_;
    AccessibilityBuses buses_{"jackpot-orca", "JACKPOT_E2E_ORCA_SESSION"};  // in jackpot-orca-XXXXXX
    std::string speech_file_;
    std::string debug_file_;
    std::string orca_version_;
    std::unique_ptr<ChildProcess> speech_dispatcher_;
    std::unique_ptr<ChildProcess> orca_;
};

}  // namespace jackpot::e2e
