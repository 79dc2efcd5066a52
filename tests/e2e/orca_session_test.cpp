// The Orca session of the speech tests, tested by itself: Orca speaks through
// it, and nothing of it outlives it.
#include "orca_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <set>
#include <string>

#include "test_desktop.h"

namespace jackpot::e2e {
namespace {

// The name the kernel gives a process (its comm, at most 15 characters).
std::string process_name(pid_t pid) {
    std::string name = file_text("/proc/" + std::to_string(pid) + "/comm");
    if (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
}

// Whether the process runs: it exists and has not ended (a zombie waits only
// for its parent to collect its status).
bool still_running(pid_t pid) {
    const std::string stat = file_text("/proc/" + std::to_string(pid) + "/stat");
    const auto name_end = stat.rfind(')');
    return name_end != std::string::npos && stat.size() > name_end + 2 && stat[name_end + 2] != 'Z';
}

std::string names_of(const std::vector<pid_t>& pids) {
    std::string text;
    for (const pid_t pid : pids) {
        text += ' ';
        text += process_name(pid);
        text += " (";
        text += std::to_string(pid);
        text += ')';
    }
    return text.empty() ? " none" : text;
}

class OrcaSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const auto missing = orca_session_unavailable())
            GTEST_SKIP() << "No screen reader to test with: " << *missing;
    }
};

TEST_F(OrcaSessionTest, OrcaSaysScreenReaderOnWhenItStarts) {
    OrcaSession orca(TestDesktop::get());
    EXPECT_TRUE(orca.wait_for_speech(says("Screen reader on.")));
}

TEST_F(OrcaSessionTest, EveryProcessOfTheSessionEndsWithIt) {
    auto orca = std::make_unique<OrcaSession>(TestDesktop::get());
    // Once Orca speaks, every part has started: the registry on the
    // accessibility bus, which Orca asks for, and speech-dispatcher's module.
    ASSERT_TRUE(orca->wait_for_speech(says("Screen reader on.")));
    const std::vector<pid_t> running = orca->processes();
    std::set<std::string> names;
    for (const pid_t pid : running) names.insert(process_name(pid));
    // The programs the session starts itself, and those its buses and
    // speech-dispatcher start.
    for (const char* name :
         {"dbus-daemon", "at-spi-bus-laun", "at-spi2-registr", "speech-dispatch", "sd_generic", "orca"}) {
        EXPECT_TRUE(names.count(name) == 1) << name << " is not among the session's processes:" << names_of(running);
    }
    orca.reset();
    std::vector<pid_t> left;
    std::copy_if(running.begin(), running.end(), std::back_inserter(left), still_running);
    EXPECT_TRUE(left.empty()) << "still running after the session ended:" << names_of(left);
}

TEST_F(OrcaSessionTest, TheDesktopNamesNoAccessibilityBusOnceTheSessionHasEnded) {
    TestDesktop& desktop = TestDesktop::get();
    {
        OrcaSession orca(desktop);
        ASSERT_TRUE(orca.wait_for_speech(says("Screen reader on.")));
        // The launcher names its bus on the root window, as on a desktop.
        const auto named = text_property(desktop.display(), desktop.root(), "AT_SPI_BUS", "STRING");
        ASSERT_TRUE(named.has_value()) << "the accessibility bus is not named on the root window";
    }
    // A program started later would look for the bus there.
    const auto left = text_property(desktop.display(), desktop.root(), "AT_SPI_BUS", "STRING");
    EXPECT_FALSE(left.has_value()) << "the root window still names " << *left;
}

}  // namespace
}  // namespace jackpot::e2e
