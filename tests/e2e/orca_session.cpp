// Starts and ends an Orca session for one test (see orca_session.h). The order
// is that of a desktop's start: the session bus, the accessibility bus on it
// with the screen reader marked on, speech-dispatcher, then Orca. Each step
// waits for what the next one needs, a bounded time, and names what it waited
// for when it gives up.
//
// Orca refuses to start beside another Orca of the same user, which it looks
// for with pgrep; the sessions of tests run side by side each have their own
// buses, speech and desktop, so Orca finds a pgrep in the session's own
// program folder, first on its PATH, that finds no other.
#include "orca_session.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>

#include "test_desktop.h"

// Xlib last: its macros clash with GoogleTest's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace jackpot::e2e {

namespace {

constexpr auto start_timeout = std::chrono::seconds(20);
constexpr auto tool_timeout = std::chrono::seconds(10);
constexpr auto service_grace = std::chrono::milliseconds(2000);
constexpr auto poll_interval = std::chrono::milliseconds(20);

const std::string generic_module = "/usr/lib/speech-dispatcher-modules/sd_generic";

std::string errno_text() { return std::strerror(errno); }

void make_folder(const std::string& path, mode_t mode) {
    if (::mkdir(path.c_str(), mode) != 0 || ::chmod(path.c_str(), mode) != 0) {
        throw std::runtime_error("cannot make the folder " + path + ": " + errno_text());
    }
}

void write_file(const std::string& path, const std::string& text, mode_t mode = 0600) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out || ::chmod(path.c_str(), mode) != 0) throw std::runtime_error("cannot write " + path);
}

bool is_executable(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

// The words of a text: its runs of letters and digits (bytes outside ASCII
// count as letters), in lower case.
std::vector<std::string> spoken_words(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || byte >= 0x80) {
            word += static_cast<char>(std::tolower(byte));
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            word.clear();
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

// The running test's full name, for the files a failure leaves.
std::string test_file_stem() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (info == nullptr) return "outside-a-test";
    std::string stem = std::string(info->test_suite_name()) + "." + info->name();
    std::replace(stem.begin(), stem.end(), '/', '_');
    return stem;
}

// Copies Orca's debug output to failed-speech/<test>.orca-debug.txt in the
// working directory (a second failure of the same test to <test>.2...).
// Returns the file's path, or why it could not be written.
std::string save_debug_output(const std::string& text) {
    static std::mutex mutex;
    static std::map<std::string, int> saved;
    const std::string stem = test_file_stem();
    std::string file_name = stem;
    {
        const std::lock_guard<std::mutex> hold(mutex);
        const int count = ++saved[stem];
        if (count > 1) file_name += '.' + std::to_string(count);
    }
    file_name += ".orca-debug.txt";
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::absolute("failed-speech", error);
    if (!error) std::filesystem::create_directories(folder, error);
    if (error) return "(Orca's debug output could not be saved: " + error.message() + ")";
    const std::filesystem::path path = folder / file_name;
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    if (!out) return "(Orca's debug output could not be written to " + path.string() + ")";
    return path.string();
}

}  // namespace

SpeechCondition says(const std::string& text) {
    const std::vector<std::string> wanted = spoken_words(text);
    return {[wanted](const std::string& line) {
                const std::vector<std::string> heard = spoken_words(line);
                auto next = heard.begin();
                for (const auto& word : wanted) {
                    next = std::find(next, heard.end(), word);
                    if (next == heard.end()) return false;
                    ++next;
                }
                return true;
            },
            "says \"" + text + "\""};
}

SpeechCondition says_only(const std::string& text) {
    const std::vector<std::string> wanted = spoken_words(text);
    return {[wanted](const std::string& line) { return spoken_words(line) == wanted; },
            "says \"" + text + "\" and nothing else"};
}

std::optional<std::string> orca_session_unavailable() {
    std::vector<std::string> missing;
    if (!on_path("orca")) missing.push_back("orca (package orca)");
    if (!on_path("speech-dispatcher")) missing.push_back("speech-dispatcher (package speech-dispatcher)");
    if (!is_executable(generic_module)) missing.push_back(generic_module + " (package speech-dispatcher)");
    for (std::string& name : accessibility_buses_missing()) missing.push_back(std::move(name));
    if (missing.empty()) return std::nullopt;
    return not_installed_text(missing);
}

OrcaSession::OrcaSession(const TestDesktop& desktop) : desktop_(desktop) {
    if (const auto missing = orca_session_unavailable()) throw std::runtime_error("no Orca session: " + *missing);
    try {
        prepare_folder();
        buses_.start(own_environment());
        for (const char* property : {"IsEnabled", "ScreenReaderEnabled"}) buses_.set_status(property, true);
        start_speech_dispatcher();
        start_orca();
    } catch (...) {
        end_all();
        throw;
    }
}

OrcaSession::~OrcaSession() { end_all(); }

void OrcaSession::prepare_folder() {
    const std::string& root = buses_.folder();
    // sd_generic hands its command to the shell with the speech in single
    // quotes; the file's name goes there as it is.
    if (root.find_first_of("'\"\\$` \t\n") != std::string::npos) {
        throw std::runtime_error("the scratch folder " + root + " has a character the speech command cannot hold");
    }
    for (const char* folder : {"/home", "/config", "/data", "/cache", "/state", "/runtime", "/bin", "/speech",
                               "/speech/modules", "/speech/log", "/orca"}) {
        make_folder(root + folder, 0700);
    }
    speech_file_ = root + "/spoken.txt";
    debug_file_ = root + "/orca-debug.txt";
    write_file(speech_file_, "");
    write_file(root + "/bin/pgrep", "#!/bin/sh\n# No other Orca runs in this session.\nexit 1\n", 0700);

    // speech-dispatcher opens an audio output for every module, even one that
    // sounds nothing itself: ALSA's null device, which needs no sound card.
    write_file(root + "/speech/speechd.conf",
               "LogLevel 3\n"
               "LogDir \"" +
                   root +
                   "/speech/log\"\n"
                   "AudioOutputMethod \"alsa\"\n"
                   "AudioALSADevice \"null\"\n"
                   "AddModule \"generic\" \"sd_generic\" \"generic.conf\"\n"
                   "DefaultModule generic\n");
    // Each piece of speech a line of the file, written by printf (the shell's
    // echo would take backslashes in it for escapes). sd_generic cuts a
    // message at its delimiters followed by a space, each piece run on its
    // own: BEL is the one delimiter, which no speech holds.
    write_file(root + "/speech/modules/generic.conf", "GenericExecuteSynth \"printf %s '$DATA' >> " + speech_file_ +
                                                          "; echo >> " + speech_file_ +
                                                          "\"\n"
                                                          "GenericDelimiters \"\a\"\n"
                                                          "GenericMaxChunkLength 100000\n"
                                                          "AddVoice \"en\" \"MALE1\" \"generic\"\n"
                                                          "DefaultVoice \"generic\"\n");

    // Orca's debug file is a Python text file, block-buffered: written line
    // by line, a wait sees what Orca has done so far.
    write_file(root + "/orca/orca-customizations.py",
               "from orca import debug, settings\n"
               "if debug.debugFile is not None:\n"
               "    debug.debugFile.reconfigure(line_buffering=True)\n"
               "settings.enableBraille = False\n");
}

// Orca's part of the session's environment; the buses add theirs.
EnvironmentChanges OrcaSession::own_environment() const {
    const std::string& root = buses_.folder();
    EnvironmentChanges changes = desktop_.tool_environment();
    changes["XDG_CONFIG_HOME"] = root + "/config";
    changes["XDG_DATA_HOME"] = root + "/data";
    changes["XDG_CACHE_HOME"] = root + "/cache";
    changes["XDG_STATE_HOME"] = root + "/state";
    changes["SPEECHD_ADDRESS"] = "unix_socket:" + root + "/runtime/speechd.sock";
    const char* path = std::getenv("PATH");
    changes["PATH"] = root + "/bin:" + (path != nullptr && *path != '\0' ? path : "/usr/bin:/bin");
    for (const char* name : {"NO_AT_BRIDGE", "SPEECHD_SOCK", "XDG_SESSION_TYPE", "GTK_MODULES"}) {
        changes[name] = std::nullopt;
    }
    return changes;
}

EnvironmentChanges OrcaSession::program_environment() const {
    return buses_.program_environment(desktop_.environment());
}

void OrcaSession::start_speech_dispatcher() {
    const std::string socket = buses_.folder() + "/runtime/speechd.sock";
    speech_dispatcher_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"speech-dispatcher", "-s", "-t", "0", "-C", buses_.folder() + "/speech", "-S", socket,
                                 "-P", buses_.folder() + "/runtime/speechd.pid"},
        buses_.environment(), buses_.folder(), "speech-dispatcher");
    const auto listening = [&] {
        std::error_code error;
        return std::filesystem::is_socket(socket, error);
    };
    if (testing::wait_until(
            listening, [this] { return !speech_dispatcher_->running(); }, start_timeout, poll_interval) !=
        testing::WaitEnd::condition_met) {
        throw std::runtime_error("speech-dispatcher made no socket " + socket + "; it " +
                                 process_state(speech_dispatcher_.get()) + "; " +
                                 speech_dispatcher_->stderr_for_report() + "\nits log:\n" +
                                 file_text(buses_.folder() + "/speech/log/speech-dispatcher.log"));
    }
}

void OrcaSession::start_orca() {
    std::string version = run_tool({"orca", "--version"}, buses_.environment(), buses_.folder(), tool_timeout);
    while (!version.empty() && std::isspace(static_cast<unsigned char>(version.back())) != 0) version.pop_back();
    orca_version_ = version;
    orca_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"orca", "--debug-file", debug_file_, "-u", buses_.folder() + "/orca"},
        buses_.environment(), buses_.folder(), "orca");
}

int OrcaSession::orca_major_version() const {
    const auto digit = orca_version_.find_first_of("0123456789");
    return digit == std::string::npos ? 0 : std::atoi(orca_version_.c_str() + digit);
}

std::vector<std::string> OrcaSession::speech() const {
    const std::string text = file_text(speech_file_);
    std::vector<std::string> lines;
    std::size_t start = 0;
    // A line without its end is still being written.
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string OrcaSession::debug_output() const { return file_text(debug_file_); }

::testing::AssertionResult OrcaSession::wait_for_speech(const SpeechCondition& condition,
                                                        const testing::Deadline& deadline, std::size_t from) const {
    const auto heard = [&] {
        const auto lines = speech();
        for (std::size_t i = from; i < lines.size(); ++i) {
            if (condition.holds(lines[i])) return true;
        }
        return false;
    };
    const auto orca_gone = [this] { return !orca_->running(); };
    const testing::WaitEnd end = testing::wait_until(heard, orca_gone, deadline, poll_interval);
    if (end == testing::WaitEnd::condition_met) return ::testing::AssertionSuccess();
    const std::string why =
        end == testing::WaitEnd::stopped ? "Orca ended before it " + condition.what : "Orca never " + condition.what;
    return ::testing::AssertionFailure() << report(why + " (from piece " + std::to_string(from) + " of its speech on)");
}

std::vector<pid_t> OrcaSession::processes() const {
    const std::vector<pid_t> of_buses = buses_.processes();
    std::set<pid_t> result(of_buses.begin(), of_buses.end());
    for (const auto* process : {speech_dispatcher_.get(), orca_.get()}) {
        if (process != nullptr && process->end() == std::nullopt) result.insert(process->pid());
    }
    return {result.begin(), result.end()};
}

std::string OrcaSession::report(const std::string& why) const {
    std::ostringstream text;
    text << why << "\nOrca (" << orca_version_ << ") spoke:\n";
    const auto lines = speech();
    if (lines.empty()) text << "  (nothing)\n";
    for (std::size_t i = 0; i < lines.size(); ++i) text << "  " << i << ": " << lines[i] << "\n";
    text << "Orca " << process_state(orca_.get()) << ", speech-dispatcher " << process_state(speech_dispatcher_.get())
         << ", at-spi-bus-launcher " << buses_.accessibility_bus_state() << "\n";
    if (orca_) text << orca_->stderr_for_report() << "\n";
    text << "Orca's debug output: " << save_debug_output(debug_output());
    return text.str();
}

void OrcaSession::end_all() {
    // Orca first, at once: Python runs its handler of SIGTERM only when the
    // main loop gives it a turn, often seconds later (Orca 43), and its
    // shutdown has nothing to put back here (it changes the desktop's
    // keyboard map only to make Caps Lock its modifier, which the default
    // desktop layout does not). Then speech and the buses, each given a
    // moment to end by itself.
    if (orca_) orca_->stop(SIGKILL, std::chrono::milliseconds(0));
    if (speech_dispatcher_) speech_dispatcher_->stop(SIGTERM, service_grace);
    // The buses, and what they and speech-dispatcher started themselves.
    buses_.stop();
    // The launcher names the accessibility bus on the desktop's root window,
    // where a program would find it after the bus has gone.
    if (XDisplay* display = desktop_.display(); display != nullptr && !buses_.bus_address().empty()) {
        const auto name = text_property(display, desktop_.root(), "AT_SPI_BUS", "STRING");
        if (name && name->find(buses_.folder()) != std::string::npos) {
            ::XDeleteProperty(display, desktop_.root(), atom(display, "AT_SPI_BUS"));
            ::XSync(display, False);
        }
    }
}

}  // namespace jackpot::e2e
