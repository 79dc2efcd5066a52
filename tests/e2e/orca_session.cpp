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

#include <dirent.h>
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
constexpr auto gone_timeout = std::chrono::seconds(5);
constexpr auto poll_interval = std::chrono::milliseconds(20);

// The environment variable that marks every process of a session: the test
// process's id and the session's folder.
constexpr const char* mark_variable = "JACKPOT_E2E_ORCA_SESSION";

constexpr const char* scratch_prefix = "jackpot-orca-";

const std::string bus_launcher = "/usr/libexec/at-spi-bus-launcher";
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

bool on_path(const std::string& name) {
    try {
        find_program(name);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The value of `variable` in the environment a process started with; empty
// when it has none or cannot be read (another user's, a zombie's).
std::string initial_environment_value(pid_t pid, const std::string& variable) {
    const std::string environment = file_text("/proc/" + std::to_string(pid) + "/environ");
    const std::string prefix = variable + "=";
    std::size_t start = 0;
    while (start < environment.size()) {
        std::size_t end = environment.find('\0', start);
        if (end == std::string::npos) end = environment.size();
        if (environment.compare(start, prefix.size(), prefix) == 0) {
            return environment.substr(start + prefix.size(), end - start - prefix.size());
        }
        start = end + 1;
    }
    return {};
}

// Every process now running, with the session mark it carries (if any).
std::map<pid_t, std::string> marked_processes() {
    std::map<pid_t, std::string> result;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return result;
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long number = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || number <= 0) continue;
        const auto pid = static_cast<pid_t>(number);
        if (pid == ::getpid()) continue;
        std::string mark = initial_environment_value(pid, mark_variable);
        if (!mark.empty()) result.emplace(pid, std::move(mark));
    }
    ::closedir(proc);
    return result;
}

std::vector<pid_t> processes_with_mark(const std::string& mark) {
    std::vector<pid_t> result;
    for (const auto& [pid, carried] : marked_processes()) {
        if (carried == mark) result.push_back(pid);
    }
    return result;
}

// Kills what the sessions of test processes that no longer run left behind
// (a test process killed before it could end its session), and removes their
// folders.
void end_orphaned_sessions() {
    std::set<std::string> folders;
    for (const auto& [pid, mark] : marked_processes()) {
        char* end = nullptr;
        const long owner = std::strtol(mark.c_str(), &end, 10);
        if (end == mark.c_str() || owner <= 0 || *end != ' ') continue;
        if (::kill(static_cast<pid_t>(owner), 0) == 0 || errno != ESRCH) continue;
        ::kill(pid, SIGKILL);
        folders.insert(end + 1);
    }
    for (const auto& folder : folders) {
        if (std::filesystem::path(folder).filename().string().starts_with(scratch_prefix)) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    }
}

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

std::string process_state(ChildProcess* process) {
    if (process == nullptr) return "not started";
    if (process->running()) return "running";
    return process->end()->describe();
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
    if (!is_executable(bus_launcher)) missing.push_back(bus_launcher + " (package at-spi2-core)");
    if (!on_path("dbus-daemon")) missing.push_back("dbus-daemon (package dbus-daemon)");
    if (!on_path("gdbus")) missing.push_back("gdbus (package libglib2.0-bin)");
    if (missing.empty()) return std::nullopt;
    std::string text = "not installed:";
    for (const auto& name : missing) text += " " + name + ",";
    text.back() = ';';
    return text + " scripts/install-deps test installs them";
}

OrcaSession::OrcaSession(const TestDesktop& desktop) : desktop_(desktop) {
    if (const auto missing = orca_session_unavailable()) throw std::runtime_error("no Orca session: " + *missing);
    end_orphaned_sessions();
    mark_ = std::to_string(::getpid()) + " " + scratch_.path();
    try {
        prepare_folder();
        start_session_bus();
        start_accessibility_bus();
        start_speech_dispatcher();
        start_orca();
    } catch (...) {
        end_all();
        throw;
    }
}

OrcaSession::~OrcaSession() { end_all(); }

void OrcaSession::prepare_folder() {
    const std::string& root = scratch_.path();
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

EnvironmentChanges OrcaSession::session_environment() const {
    const std::string& root = scratch_.path();
    EnvironmentChanges changes = desktop_.tool_environment();
    changes[mark_variable] = mark_;
    changes["HOME"] = root + "/home";
    changes["XDG_CONFIG_HOME"] = root + "/config";
    changes["XDG_DATA_HOME"] = root + "/data";
    changes["XDG_CACHE_HOME"] = root + "/cache";
    changes["XDG_STATE_HOME"] = root + "/state";
    changes["XDG_RUNTIME_DIR"] = root + "/runtime";
    changes["GSETTINGS_BACKEND"] = "memory";
    changes["SPEECHD_ADDRESS"] = "unix_socket:" + root + "/runtime/speechd.sock";
    const char* path = std::getenv("PATH");
    changes["PATH"] = root + "/bin:" + (path != nullptr && *path != '\0' ? path : "/usr/bin:/bin");
    if (!bus_address_.empty()) changes["DBUS_SESSION_BUS_ADDRESS"] = bus_address_;
    for (const char* name : {"AT_SPI_BUS_ADDRESS", "NO_AT_BRIDGE", "SPEECHD_SOCK", "XDG_SESSION_TYPE",
                             "DBUS_SYSTEM_BUS_ADDRESS", "GTK_MODULES"}) {
        changes[name] = std::nullopt;
    }
    return changes;
}

EnvironmentChanges OrcaSession::program_environment() const {
    EnvironmentChanges changes = desktop_.environment();
    changes["DBUS_SESSION_BUS_ADDRESS"] = bus_address_;
    changes["AT_SPI_BUS_ADDRESS"] = std::nullopt;
    changes["NO_AT_BRIDGE"] = std::nullopt;
    return changes;
}

void OrcaSession::start_session_bus() {
    const std::string socket = scratch_.path() + "/runtime/bus";
    session_bus_ =
        std::make_unique<ChildProcess>(std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--nopidfile",
                                                                "--address=unix:path=" + socket},
                                       session_environment(), scratch_.path(), "dbus-daemon");
    const auto listening = [&] {
        std::error_code error;
        return std::filesystem::is_socket(socket, error);
    };
    if (testing::wait_until(
            listening, [this] { return !session_bus_->running(); }, start_timeout, poll_interval) !=
        testing::WaitEnd::condition_met) {
        throw std::runtime_error("the session bus made no socket " + socket + "; dbus-daemon " +
                                 process_state(session_bus_.get()) + "; " + session_bus_->stderr_for_report());
    }
    bus_address_ = "unix:path=" + socket;
}

std::string OrcaSession::gdbus_call(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv{"gdbus",  "call",         "--session",     "--timeout",    "10",
                                  "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return run_tool(argv, session_environment(), scratch_.path(), tool_timeout);
}

void OrcaSession::start_accessibility_bus() {
    accessibility_bus_ = std::make_unique<ChildProcess>(std::vector<std::string>{bus_launcher, "--launch-immediately"},
                                                        session_environment(), scratch_.path(), "at-spi-bus-launcher");
    // The launcher takes its name on the session bus once the accessibility
    // bus runs; until then gdbus finds no one to ask.
    std::string problem;
    const auto answers = [&] {
        try {
            gdbus_call({"--method", "org.a11y.Bus.GetAddress"});
            return true;
        } catch (const std::exception& error) {
            problem = error.what();
            return false;
        }
    };
    if (testing::wait_until(
            answers, [this] { return !accessibility_bus_->running(); }, start_timeout,
            std::chrono::milliseconds(100)) != testing::WaitEnd::condition_met) {
        throw std::runtime_error("the accessibility bus launcher did not answer on the session bus (" + problem +
                                 "); at-spi-bus-launcher " + process_state(accessibility_bus_.get()) + "; " +
                                 accessibility_bus_->stderr_for_report());
    }
    for (const char* property : {"IsEnabled", "ScreenReaderEnabled"}) {
        gdbus_call({"--method", "org.freedesktop.DBus.Properties.Set", "org.a11y.Status", property, "<true>"});
    }
}

void OrcaSession::start_speech_dispatcher() {
    const std::string socket = scratch_.path() + "/runtime/speechd.sock";
    speech_dispatcher_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"speech-dispatcher", "-s", "-t", "0", "-C", scratch_.path() + "/speech", "-S", socket,
                                 "-P", scratch_.path() + "/runtime/speechd.pid"},
        session_environment(), scratch_.path(), "speech-dispatcher");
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
                                 file_text(scratch_.path() + "/speech/log/speech-dispatcher.log"));
    }
}

void OrcaSession::start_orca() {
    std::string version = run_tool({"orca", "--version"}, session_environment(), scratch_.path(), tool_timeout);
    while (!version.empty() && std::isspace(static_cast<unsigned char>(version.back())) != 0) version.pop_back();
    orca_version_ = version;
    orca_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"orca", "--debug-file", debug_file_, "-u", scratch_.path() + "/orca"},
        session_environment(), scratch_.path(), "orca");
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
    std::set<pid_t> result;
    for (const auto* process : {session_bus_.get(), accessibility_bus_.get(), speech_dispatcher_.get(), orca_.get()}) {
        if (process != nullptr && process->end() == std::nullopt) result.insert(process->pid());
    }
    for (const pid_t pid : processes_with_mark(mark_)) result.insert(pid);
    return {result.begin(), result.end()};
}

std::string OrcaSession::report(const std::string& why) const {
    std::ostringstream text;
    text << why << "\nOrca (" << orca_version_ << ") spoke:\n";
    const auto lines = speech();
    if (lines.empty()) text << "  (nothing)\n";
    for (std::size_t i = 0; i < lines.size(); ++i) text << "  " << i << ": " << lines[i] << "\n";
    text << "Orca " << process_state(orca_.get()) << ", speech-dispatcher " << process_state(speech_dispatcher_.get())
         << ", at-spi-bus-launcher " << process_state(accessibility_bus_.get()) << "\n";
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
    if (accessibility_bus_) accessibility_bus_->stop(SIGTERM, service_grace);
    if (session_bus_) session_bus_->stop(SIGTERM, service_grace);
    // What the buses and speech-dispatcher started themselves.
    const auto left = [this] {
        const auto pids = processes_with_mark(mark_);
        for (const pid_t pid : pids) ::kill(pid, SIGKILL);
        return pids.empty();
    };
    testing::wait_until(left, gone_timeout, poll_interval);
    // The launcher names the accessibility bus on the desktop's root window,
    // where a program would find it after the bus has gone.
    if (XDisplay* display = desktop_.display(); display != nullptr && !bus_address_.empty()) {
        const auto name = text_property(display, desktop_.root(), "AT_SPI_BUS", "STRING");
        if (name && name->find(scratch_.path()) != std::string::npos) {
            ::XDeleteProperty(display, desktop_.root(), atom(display, "AT_SPI_BUS"));
            ::XSync(display, False);
        }
    }
}

}  // namespace jackpot::e2e
