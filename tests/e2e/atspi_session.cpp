// The AT-SPI session of the tests and the test process as an AT-SPI client
// (see atspi_session.h).
#include "atspi_session.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>

#include "shared_desktop.h"

namespace jackpot::e2e {

namespace {

constexpr auto start_timeout = std::chrono::seconds(20);
constexpr auto tool_timeout = std::chrono::seconds(10);
constexpr auto service_grace = std::chrono::milliseconds(2000);
constexpr auto gone_timeout = std::chrono::seconds(5);
constexpr auto poll_interval = std::chrono::milliseconds(20);
// How long libatspi waits for the program's answer to a question.
constexpr int answer_timeout_ms = 5000;

// The environment variable that marks every process of a session: the test
// process's id and the session's folder.
constexpr const char* mark_variable = "JACKPOT_E2E_ATSPI_SESSION";
constexpr const char* scratch_prefix = "jackpot-atspi-";
const std::string bus_launcher = "/usr/libexec/at-spi-bus-launcher";

[[maybe_unused]] const ::testing::Environment* const registered =
    ::testing::AddGlobalTestEnvironment(new SharedDesktop<AtSpiSession>::StopAtTheEnd);

bool on_path(const std::string& name) {
    try {
        find_program(name);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::string process_state(ChildProcess* process) {
    if (process == nullptr) return "not started";
    if (process->running()) return "running";
    return process->end()->describe();
}

// The session mark in the environment a process started with; empty when it
// has none or cannot be read.
std::string mark_of(pid_t pid) {
    const std::string environment = file_text("/proc/" + std::to_string(pid) + "/environ");
    const std::string prefix = std::string(mark_variable) + "=";
    for (std::size_t start = 0; start < environment.size();) {
        std::size_t end = environment.find('\0', start);
        if (end == std::string::npos) end = environment.size();
        if (environment.compare(start, prefix.size(), prefix) == 0) {
            return environment.substr(start + prefix.size(), end - start - prefix.size());
        }
        start = end + 1;
    }
    return {};
}

// Every other process now running that carries a session mark, with it.
std::map<pid_t, std::string> marked_processes() {
    std::map<pid_t, std::string> marked;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return marked;
    while (const dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long number = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || number <= 0 || number == getpid()) continue;
        std::string mark = mark_of(static_cast<pid_t>(number));
        if (!mark.empty()) marked.emplace(static_cast<pid_t>(number), std::move(mark));
    }
    closedir(proc);
    return marked;
}

// Ends what the sessions of test processes that have ended left running, and
// removes their folders.
void end_orphaned_sessions() {
    std::set<std::string> folders;
    for (const auto& [pid, mark] : marked_processes()) {
        char* end = nullptr;
        const long owner = std::strtol(mark.c_str(), &end, 10);
        if (end == mark.c_str() || owner <= 0 || *end != ' ') continue;
        if (kill(static_cast<pid_t>(owner), 0) == 0 || errno != ESRCH) continue;
        kill(pid, SIGKILL);
        folders.insert(end + 1);
    }
    for (const std::string& folder : folders) {
        if (std::filesystem::path(folder).filename().string().starts_with(scratch_prefix)) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    }
}

// The string gdbus prints for a reply of one string, ('text',), as the text.
std::string string_of_reply(const std::string& reply) {
    const std::size_t first = reply.find('\'');
    const std::size_t last = reply.rfind('\'');
    if (first == std::string::npos || last <= first) throw std::runtime_error("not a string: " + reply);
    return reply.substr(first + 1, last - first - 1);
}

std::string error_text(GError* error) {
    if (error == nullptr) return "no error";
    std::string text = error->message;
    g_error_free(error);
    return text;
}

}  // namespace

std::optional<std::string> atspi_session_unavailable() {
    std::vector<std::string> missing;
    if (access(bus_launcher.c_str(), X_OK) != 0) missing.push_back(bus_launcher + " (package at-spi2-core)");
    if (!on_path("dbus-daemon")) missing.push_back("dbus-daemon (package dbus-daemon)");
    if (!on_path("gdbus")) missing.push_back("gdbus (package libglib2.0-bin)");
    if (missing.empty()) return std::nullopt;
    std::string text = "not installed:";
    for (const std::string& name : missing) text += " " + name + ",";
    text.back() = ';';
    return text + " scripts/install-deps test installs them";
}

AtSpiSession& AtSpiSession::get() {
    return SharedDesktop<AtSpiSession>::get("the AT-SPI session",
                                            [] { return std::unique_ptr<AtSpiSession>(new AtSpiSession()); });
}

AtSpiSession::AtSpiSession() {
    if (const auto missing = atspi_session_unavailable()) throw std::runtime_error(*missing);
    end_orphaned_sessions();
    mark_ = std::to_string(getpid()) + " " + scratch_.path();
    try {
        for (const char* folder : {"/home", "/runtime"}) std::filesystem::create_directory(scratch_.path() + folder);
        std::filesystem::permissions(scratch_.path() + "/runtime", std::filesystem::perms::owner_all);
        start_session_bus();
        start_accessibility_bus();
        join_accessibility_bus();
    } catch (...) {
        end_all();
        throw;
    }
}

AtSpiSession::~AtSpiSession() { end_all(); }

EnvironmentChanges AtSpiSession::session_environment() const {
    EnvironmentChanges changes = in_tool_locale({});
    changes[mark_variable] = mark_;
    changes["HOME"] = scratch_.path() + "/home";
    changes["XDG_RUNTIME_DIR"] = scratch_.path() + "/runtime";
    changes["GSETTINGS_BACKEND"] = "memory";
    if (!bus_address_.empty()) changes["DBUS_SESSION_BUS_ADDRESS"] = bus_address_;
    // No display: the launcher would name the accessibility bus on its root
    // window, for programs of other sessions to find.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "AT_SPI_BUS_ADDRESS", "DBUS_SYSTEM_BUS_ADDRESS"}) {
        changes[name] = std::nullopt;
    }
    return changes;
}

EnvironmentChanges AtSpiSession::program_environment() const {
    EnvironmentChanges changes;
    changes["DBUS_SESSION_BUS_ADDRESS"] = bus_address_;
    changes["AT_SPI_BUS_ADDRESS"] = std::nullopt;
    changes["NO_AT_BRIDGE"] = std::nullopt;
    return changes;
}

void AtSpiSession::start_session_bus() {
    const std::string socket = scratch_.path() + "/runtime/bus";
    session_bus_ =
        std::make_unique<ChildProcess>(std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--nopidfile",
                                                                "--address=unix:path=" + socket},
                                       session_environment(), scratch_.path(), "dbus-daemon");
    const auto listening = [&] {
        std::error_code error;
        return std::filesystem::is_socket(socket, error);
    };
    const auto ended = [this] { return !session_bus_->running(); };
    if (testing::wait_until(listening, ended, start_timeout, poll_interval) != testing::WaitEnd::condition_met) {
        throw std::runtime_error("the session bus made no socket " + socket + "; dbus-daemon " +
                                 process_state(session_bus_.get()) + "; " + session_bus_->stderr_for_report());
    }
    bus_address_ = "unix:path=" + socket;
}

std::string AtSpiSession::gdbus_call(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv{"gdbus",  "call",         "--session",     "--timeout",    "10",
                                  "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return run_tool(argv, session_environment(), scratch_.path(), tool_timeout);
}

void AtSpiSession::start_accessibility_bus() {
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
    const auto ended = [this] { return !accessibility_bus_->running(); };
    if (testing::wait_until(answers, ended, start_timeout, std::chrono::milliseconds(100)) !=
        testing::WaitEnd::condition_met) {
        throw std::runtime_error("the accessibility bus launcher did not answer on the session bus (" + problem +
                                 "); at-spi-bus-launcher " + process_state(accessibility_bus_.get()) + "; " +
                                 accessibility_bus_->stderr_for_report());
    }
}

void AtSpiSession::join_accessibility_bus() {
    const std::string address = string_of_reply(gdbus_call({"--method", "org.a11y.Bus.GetAddress"}));
    // libatspi takes the accessibility bus from here before anything else
    // (the test process's own session or display could name another); the
    // test process has no thread yet that reads its environment.
    setenv("AT_SPI_BUS_ADDRESS", address.c_str(), 1);
    const int status = atspi_init();
    if (status != 0) {
        throw std::runtime_error("libatspi did not join the accessibility bus " + address + " (atspi_init gave " +
                                 std::to_string(status) + ")");
    }
    atspi_set_timeout(answer_timeout_ms, answer_timeout_ms);
}

void AtSpiSession::set_enabled(bool enabled) {
    gdbus_call({"--method", "org.freedesktop.DBus.Properties.Set", "org.a11y.Status", "IsEnabled",
                enabled ? "<true>" : "<false>"});
}

void AtSpiSession::end_all() {
    atspi_exit();
    if (accessibility_bus_) accessibility_bus_->stop(SIGTERM, service_grace);
    if (session_bus_) session_bus_->stop(SIGTERM, service_grace);
    // What the buses started themselves: the registry, the accessibility
    // bus's dbus-daemon.
    const auto left = [this] {
        bool none = true;
        for (const auto& [pid, mark] : marked_processes()) {
            if (mark != mark_) continue;
            kill(pid, SIGKILL);
            none = false;
        }
        return none;
    };
    testing::wait_until(left, gone_timeout, poll_interval);
}

void take_events() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

namespace {

Accessible child_at(AtspiAccessible* parent, int index) {
    return Accessible(atspi_accessible_get_child_at_index(parent, index, nullptr));
}

// The child of `parent` with `role`, if it has one.
Accessible child_with_role(AtspiAccessible* parent, AtspiRole role) {
    const int count = atspi_accessible_get_child_count(parent, nullptr);
    for (int i = 0; i < count; ++i) {
        Accessible child = child_at(parent, i);
        if (child && atspi_accessible_get_role(child.get(), nullptr) == role) return child;
    }
    return nullptr;
}

Accessible application_of(pid_t pid) {
    Accessible desktop(atspi_get_desktop(0));
    if (!desktop) return nullptr;
    const int count = atspi_accessible_get_child_count(desktop.get(), nullptr);
    for (int i = 0; i < count; ++i) {
        Accessible application = child_at(desktop.get(), i);
        if (application && static_cast<pid_t>(atspi_accessible_get_process_id(application.get(), nullptr)) == pid) {
            return application;
        }
    }
    return nullptr;
}

}  // namespace

bool desktop_has_application_of(pid_t pid) {
    take_events();
    return application_of(pid) != nullptr;
}

::testing::AssertionResult find_program_accessibles(pid_t pid, ProgramAccessibles& found,
                                                    const testing::Deadline& deadline) {
    std::string seen = "no application of the process";
    const auto complete = [&] {
        take_events();
        found = ProgramAccessibles{};
        found.application = application_of(pid);
        if (!found.application) return false;
        seen = "its application, but no frame in it";
        found.frame = child_with_role(found.application.get(), ATSPI_ROLE_FRAME);
        if (!found.frame) return false;
        seen = "its application and frame, but no terminal in the frame";
        found.terminal = child_with_role(found.frame.get(), ATSPI_ROLE_TERMINAL);
        if (!found.terminal) return false;
        seen = "its application, frame and terminal, but no notification in the frame";
        found.notification = child_with_role(found.frame.get(), ATSPI_ROLE_NOTIFICATION);
        return found.notification != nullptr;
    };
    if (testing::wait_until(complete, deadline, poll_interval)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the AT-SPI desktop showed " << seen << " " << pid;
}

std::string accessible_name(AtspiAccessible* accessible) {
    atspi_accessible_clear_cache(accessible);
    gchar* name = atspi_accessible_get_name(accessible, nullptr);
    std::string text = name != nullptr ? name : "";
    g_free(name);
    return text;
}

AtspiRole accessible_role(AtspiAccessible* accessible) { return atspi_accessible_get_role(accessible, nullptr); }

bool has_state(AtspiAccessible* accessible, AtspiStateType state) {
    atspi_accessible_clear_cache(accessible);
    AtspiStateSet* states = atspi_accessible_get_state_set(accessible);
    if (states == nullptr) return false;
    const bool has = atspi_state_set_contains(states, state) != FALSE;
    g_object_unref(states);
    return has;
}

std::string terminal_text(AtspiAccessible* terminal) {
    GError* error = nullptr;
    gchar* text = atspi_text_get_text(ATSPI_TEXT(terminal), 0, -1, &error);
    if (text == nullptr) {
        ADD_FAILURE() << "the terminal gave no text: " << error_text(error);
        return {};
    }
    std::string result = text;
    g_free(text);
    return result;
}

int character_count(AtspiAccessible* terminal) { return atspi_text_get_character_count(ATSPI_TEXT(terminal), nullptr); }

int caret_offset(AtspiAccessible* terminal) { return atspi_text_get_caret_offset(ATSPI_TEXT(terminal), nullptr); }

TextUnitAt string_at(AtspiAccessible* terminal, int offset, AtspiTextGranularity granularity) {
    AtspiTextRange* range = atspi_text_get_string_at_offset(ATSPI_TEXT(terminal), offset, granularity, nullptr);
    if (range == nullptr) return {};
    TextUnitAt unit{range->content != nullptr ? range->content : "", range->start_offset, range->end_offset};
    g_boxed_free(ATSPI_TYPE_TEXT_RANGE, range);
    return unit;
}

HeardEvents::HeardEvents(const std::vector<std::string>& types)
    : types_(types), listener_(atspi_event_listener_new(on_event, this, nullptr)) {
    for (const std::string& type : types_) {
        GError* error = nullptr;
        if (!atspi_event_listener_register(listener_, type.c_str(), &error)) {
            ADD_FAILURE() << "no listener for " << type << ": " << error_text(error);
        }
    }
}

HeardEvents::~HeardEvents() {
    for (const std::string& type : types_) atspi_event_listener_deregister(listener_, type.c_str(), nullptr);
    g_object_unref(listener_);
}

void HeardEvents::on_event(AtspiEvent* event, void* self) {
    HeardEvent heard;
    heard.type = event->type != nullptr ? event->type : "";
    heard.source_role =
        event->source != nullptr ? atspi_accessible_get_role(event->source, nullptr) : ATSPI_ROLE_INVALID;
    heard.detail1 = event->detail1;
    heard.detail2 = event->detail2;
    if (G_VALUE_HOLDS_STRING(&event->any_data) && g_value_get_string(&event->any_data) != nullptr) {
        heard.text = g_value_get_string(&event->any_data);
    }
    static_cast<HeardEvents*>(self)->events_.push_back(std::move(heard));
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

}  // namespace jackpot::e2e
