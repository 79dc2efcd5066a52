// The session bus and accessibility bus of an accessibility session of the
// tests (see accessibility_buses.h).
#include "accessibility_buses.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>

#include "support/bounded_wait.h"

namespace jackpot::e2e {

namespace {

// Bound on each bus's start wait.
constexpr auto start_timeout = std::chrono::seconds(20);
// Bound on one whole gdbus run.
constexpr auto tool_timeout = std::chrono::seconds(10);
// Time each bus gets after SIGTERM before stop() moves on to killing.
constexpr auto service_grace = std::chrono::milliseconds(2000);
// Bound on waiting in stop() for marked processes to be gone.
constexpr auto gone_timeout = std::chrono::seconds(5);
constexpr auto poll_interval = std::chrono::milliseconds(20);

const std::string bus_launcher = "/usr/libexec/at-spi-bus-launcher";

// The value of `variable` in the environment a process started with; empty
// when it has none or cannot be read (another user's, a zombie's).
std::string initial_environment_value(pid_t pid, const std::string& variable) {
    // /proc/<pid>/environ holds the environment the process started with, as NUL-separated
    // NAME=value entries, so later changes inside the process do not show here.
    const std::string environment = file_text("/proc/" + std::to_string(pid) + "/environ");
    const std::string prefix = variable + "=";
    // For "A=1\0M=7 /x" and variable M: the first entry ends at 3 and does not match, start moves
    // to 4, "M=" matches, and "7 /x" is returned. Because the prefix includes '=', an entry such
    // as "MX=" never matches M.
    for (std::size_t start = 0; start < environment.size();) {
        std::size_t end = environment.find('\0', start);
        // The last entry may lack a closing NUL.
        if (end == std::string::npos) end = environment.size();
        if (environment.compare(start, prefix.size(), prefix) == 0) {
            return environment.substr(start + prefix.size(), end - start - prefix.size());
        }
        start = end + 1;
    }
    return {};
}

// Every other process now running that carries a mark in `mark_variable`,
// with it.
std::map<pid_t, std::string> marked_processes(const std::string& mark_variable) {
    std::map<pid_t, std::string> marked;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return marked;
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long number = std::strtol(entry->d_name, &end, 10);
        // Only names that are wholly a positive number are processes; entries such as "self" are
        // skipped.
        if (end == entry->d_name || *end != '\0' || number <= 0) continue;
        const auto pid = static_cast<pid_t>(number);
        if (pid == ::getpid()) continue;
        std::string mark = initial_environment_value(pid, mark_variable);
        if (!mark.empty()) marked.emplace(pid, std::move(mark));
    }
    ::closedir(proc);
    return marked;
}

std::vector<pid_t> processes_with_mark(const std::string& mark_variable, const std::string& mark) {
    std::vector<pid_t> result;
    for (const auto& [pid, carried] : marked_processes(mark_variable)) {
        if (carried == mark) result.push_back(pid);
    }
    return result;
}

// Kills what the sessions of test processes that no longer run left behind
// (a test process killed before it could end its session), and removes their
// folders.
void end_orphaned_sessions(const std::string& mark_variable, const std::string& scratch_prefix) {
    std::set<std::string> folders;
    for (const auto& [pid, mark] : marked_processes(mark_variable)) {
        char* end = nullptr;
        const long owner = std::strtol(mark.c_str(), &end, 10);
        // The mark has the shape "<owner pid> <folder>" made in the constructor; anything else is
        // skipped.
        if (end == mark.c_str() || owner <= 0 || *end != ' ') continue;
        // Signal 0 only probes whether the owner exists; errno is read only when kill fails. An
        // owner that exists but cannot be signalled (EPERM) counts as alive, and only ESRCH makes
        // the session orphaned.
        if (::kill(static_cast<pid_t>(owner), 0) == 0 || errno != ESRCH) continue;
        ::kill(pid, SIGKILL);
        // The folder is the text after the space.
        folders.insert(end + 1);
    }
    for (const std::string& folder : folders) {
        // Only a folder whose last name starts with this session kind's prefix is removed, so a
        // mark naming some other path removes nothing.
        if (std::filesystem::path(folder).filename().string().starts_with(scratch_prefix)) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    }
}

}  // namespace

std::vector<std::string> accessibility_buses_missing() {
    std::vector<std::string> missing;
    // The launcher is looked for at its fixed path; the other programs are looked for on PATH.
    if (::access(bus_launcher.c_str(), X_OK) != 0) missing.push_back(bus_launcher + " (package at-spi2-core)");
    if (!on_path("dbus-daemon")) missing.push_back("dbus-daemon (package dbus-daemon)");
    if (!on_path("gdbus")) missing.push_back("gdbus (package libglib2.0-bin)");
    return missing;
}

std::string not_installed_text(const std::vector<std::string>& missing) {
    std::string text = "not installed:";
    for (const std::string& name : missing) text += " " + name + ",";
    // With {"a", "b"} the text is "not installed: a, b,", and this turns the last comma into ';'.
    text.back() = ';';
    return text + " scripts/install-deps test installs them";
}

bool on_path(const std::string& name) {
    try {
        // Any exception from find_program counts as not found.
        find_program(name);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::string process_state(ChildProcess* process) {
    if (process == nullptr) return "not started";
    if (process->running()) return "running";
    // A process that is not running has ended, so its end is described.
    return process->end()->describe();
}

AccessibilityBuses::AccessibilityBuses(const std::string& scratch_name, const char* mark_variable)
    : scratch_(scratch_name),
      scratch_prefix_(scratch_name + "-"),
      mark_variable_(mark_variable),
      mark_(std::to_string(::getpid()) + " " + scratch_.path()) {}

AccessibilityBuses::~AccessibilityBuses() { stop(); }

void AccessibilityBuses::start(const EnvironmentChanges& own_environment) {
    // Leftovers are ended first. own_environment_ must be set before the buses start, because
    // environment() builds their processes' environment from it.
    end_orphaned_sessions(mark_variable_, scratch_prefix_);
    own_environment_ = own_environment;
    start_session_bus();
    start_accessibility_bus();
}

EnvironmentChanges AccessibilityBuses::environment() const {
    EnvironmentChanges changes = own_environment_;
    // Set after the owner's part, so the mark and the entries below win over the owner's values.
    changes[mark_variable_] = mark_;
    changes["HOME"] = folder() + "/home";
    changes["XDG_RUNTIME_DIR"] = folder() + "/runtime";
    changes["GSETTINGS_BACKEND"] = "memory";
    // While the session bus itself starts, bus_address_ is empty, so dbus-daemon gets no session
    // address of its own; every process started after it does.
    if (!bus_address_.empty()) changes["DBUS_SESSION_BUS_ADDRESS"] = bus_address_;
    // Inherited addresses are removed so that no process of the session reaches another
    // accessibility or system bus.
    for (const char* name : {"AT_SPI_BUS_ADDRESS", "DBUS_SYSTEM_BUS_ADDRESS"}) changes[name] = std::nullopt;
    return changes;
}

EnvironmentChanges AccessibilityBuses::program_environment(EnvironmentChanges changes) const {
    // Overrides any address already in `changes`, and removes AT_SPI_BUS_ADDRESS and NO_AT_BRIDGE,
    // so the program looks up the accessibility bus through the session bus.
    changes["DBUS_SESSION_BUS_ADDRESS"] = bus_address_;
    changes["AT_SPI_BUS_ADDRESS"] = std::nullopt;
    changes["NO_AT_BRIDGE"] = std::nullopt;
    return changes;
}

void AccessibilityBuses::start_session_bus() {
    // Inside runtime/, which the owner has to make before start().
    const std::string socket = folder() + "/runtime/bus";
    session_bus_ =
        std::make_unique<ChildProcess>(std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--nopidfile",
                                                                "--address=unix:path=" + socket},
                                       environment(), folder(), "dbus-daemon");
    // Readiness is the socket file appearing. The wait ends early if dbus-daemon exits, and a
    // failure throws with its state and stderr.
    const auto listening = [&] {
        std::error_code error;
        return std::filesystem::is_socket(socket, error);
    };
    const auto ended = [this] { return !session_bus_->running(); };
    if (testing::wait_until(listening, ended, start_timeout, poll_interval) != testing::WaitEnd::condition_met) {
        throw std::runtime_error("the session bus made no socket " + socket + "; dbus-daemon " +
                                 process_state(session_bus_.get()) + "; " + session_bus_->stderr_for_report());
    }
    // Set only once the socket exists, so the launcher started next gets the address through
    // environment().
    bus_address_ = "unix:path=" + socket;
}

std::string AccessibilityBuses::gdbus_call(const std::vector<std::string>& arguments) const {
    // gdbus's own --timeout of 10 seconds bounds the method call; tool_timeout bounds the whole
    // run.
    std::vector<std::string> argv{"gdbus",  "call",         "--session",     "--timeout",    "10",
                                  "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return run_tool(argv, environment(), folder(), tool_timeout);
}

void AccessibilityBuses::start_accessibility_bus() {
    accessibility_bus_ = std::make_unique<ChildProcess>(std::vector<std::string>{bus_launcher, "--launch-immediately"},
                                                        environment(), folder(), "at-spi-bus-launcher");
    // The launcher takes its name on the session bus once the accessibility
    // bus runs; until then gdbus finds no one to ask.
    std::string problem;
    const auto answers = [&] {
        try {
            // GetAddress serves only as a probe here; its reply is dropped.
            gdbus_call({"--method", "org.a11y.Bus.GetAddress"});
            return true;
        } catch (const std::exception& error) {
            problem = error.what();
            return false;
        }
    };
    const auto ended = [this] { return !accessibility_bus_->running(); };
    // Polls every 100 ms, since each probe starts a gdbus process.
    if (testing::wait_until(answers, ended, start_timeout, std::chrono::milliseconds(100)) !=
        testing::WaitEnd::condition_met) {
        throw std::runtime_error("the accessibility bus launcher did not answer on the session bus (" + problem +
                                 "); at-spi-bus-launcher " + process_state(accessibility_bus_.get()) + "; " +
                                 accessibility_bus_->stderr_for_report());
    }
}

void AccessibilityBuses::set_status(const std::string& property, bool value) const {
    // Properties.Set takes the interface, the property and the value in GVariant text form,
    // "<true>" or "<false>".
    gdbus_call(
        {"--method", "org.freedesktop.DBus.Properties.Set", "org.a11y.Status", property, value ? "<true>" : "<false>"});
}

std::vector<pid_t> AccessibilityBuses::processes() const {
    // The set drops a bus that also carries the mark and orders the ids.
    std::set<pid_t> result;
    for (const auto* process : {session_bus_.get(), accessibility_bus_.get()}) {
        // A bus whose end is still std::nullopt has not ended.
        if (process != nullptr && process->end() == std::nullopt) result.insert(process->pid());
    }
    for (const pid_t pid : processes_with_mark(mark_variable_, mark_)) result.insert(pid);
    return {result.begin(), result.end()};
}

void AccessibilityBuses::stop() {
    // The launcher is ended before the session bus it runs on. Each stop waits up to
    // service_grace.
    if (accessibility_bus_) accessibility_bus_->stop(SIGTERM, service_grace);
    if (session_bus_) session_bus_->stop(SIGTERM, service_grace);
    // What the buses, and what the owner started, started themselves: the
    // registry, the accessibility bus's dbus-daemon.
    const auto left = [this] {
        const auto pids = processes_with_mark(mark_variable_, mark_);
        // Each poll kills whatever still carries the mark and succeeds only when a poll finds
        // none, so killing repeats until then or until gone_timeout.
        for (const pid_t pid : pids) ::kill(pid, SIGKILL);
        return pids.empty();
    };
    // A timeout is ignored: stop() does not fail on leftovers.
    testing::wait_until(left, gone_timeout, poll_interval);
}

}  // namespace jackpot::e2e
