// The AT-SPI session of the tests and the test process as an AT-SPI client
// (see atspi_session.h).
#include "atspi_session.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "shared_desktop.h"

namespace jackpot::e2e {

namespace {

// Interval between polls of the AT-SPI desktop.
constexpr auto poll_interval = std::chrono::milliseconds(20);
// How long libatspi waits for the program's answer to a question.
constexpr int answer_timeout_ms = 5000;

// Registered during static initialization; gtest owns the environment object and runs its teardown
// after the last test, which stops the shared session.
[[maybe_unused]] const ::testing::Environment* const registered =
    ::testing::AddGlobalTestEnvironment(new SharedDesktop<AtSpiSession>::StopAtTheEnd);

// The string gdbus prints for a reply of one string, ('text',), as the text.
std::string string_of_reply(const std::string& reply) {
    // For the reply "('abc',)" the text is abc. Taking the first and last quote keeps any quote
    // inside the text.
    const std::size_t first = reply.find('\'');
    const std::size_t last = reply.rfind('\'');
    if (first == std::string::npos || last <= first) throw std::runtime_error("not a string: " + reply);
    return reply.substr(first + 1, last - first - 1);
}

// Takes ownership of `error` and frees it after copying its message.
std::string error_text(GError* error) {
    if (error == nullptr) return "no error";
    std::string text = error->message;
    g_error_free(error);
    return text;
}

}  // namespace

std::optional<std::string> atspi_session_unavailable() {
    const std::vector<std::string> missing = accessibility_buses_missing();
    if (missing.empty()) return std::nullopt;
    return not_installed_text(missing);
}

AtSpiSession& AtSpiSession::get() {
    // The factory lambda can call the private constructor, which SharedDesktop cannot.
    return SharedDesktop<AtSpiSession>::get("the AT-SPI session",
                                            [] { return std::unique_ptr<AtSpiSession>(new AtSpiSession()); });
}

AtSpiSession::AtSpiSession() {
    if (const auto missing = atspi_session_unavailable()) throw std::runtime_error(*missing);
    try {
        // home/ and runtime/ must exist before buses_.start(). runtime/ is limited to its owner
        // because the buses' sockets go there.
        for (const char* folder : {"/home", "/runtime"}) std::filesystem::create_directory(buses_.folder() + folder);
        std::filesystem::permissions(buses_.folder() + "/runtime", std::filesystem::perms::owner_all);
        // No display: the launcher would name the accessibility bus on its
        // root window, for programs of other sessions to find.
        EnvironmentChanges own = in_tool_locale({});
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) own[name] = std::nullopt;
        buses_.start(own);
        join_accessibility_bus();
    } catch (...) {
        end_all();
        throw;
    }
}

AtSpiSession::~AtSpiSession() { end_all(); }

EnvironmentChanges AtSpiSession::program_environment() const { return buses_.program_environment(); }

void AtSpiSession::join_accessibility_bus() {
    // Needs the accessibility bus launcher running, so it comes after buses_.start().
    const std::string address = string_of_reply(buses_.gdbus_call({"--method", "org.a11y.Bus.GetAddress"}));
    // libatspi takes the accessibility bus from here before anything else
    // (the test process's own session or display could name another); the
    // test process has no thread yet that reads its environment.
    setenv("AT_SPI_BUS_ADDRESS", address.c_str(), 1);
    const int status = atspi_init();
    if (status != 0) {
        throw std::runtime_error("libatspi did not join the accessibility bus " + address + " (atspi_init gave " +
                                 std::to_string(status) + ")");
    }
    // Both timeouts are set to 5000 ms.
    atspi_set_timeout(answer_timeout_ms, answer_timeout_ms);
}

void AtSpiSession::set_enabled(bool enabled) { buses_.set_status("IsEnabled", enabled); }

void AtSpiSession::end_all() {
    // The test process leaves the accessibility bus before the buses it uses are stopped.
    atspi_exit();
    buses_.stop();
}

void take_events() {
    // Each non-blocking iteration dispatches what is ready; the loop stops at the first iteration
    // that dispatched nothing.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

namespace {

Accessible child_at(AtspiAccessible* parent, int index) {
    // The returned reference is owned by Accessible; it is null when the child cannot be had.
    return Accessible(atspi_accessible_get_child_at_index(parent, index, nullptr));
}

// The child of `parent` with `role`, if it has one.
Accessible child_with_role(AtspiAccessible* parent, AtspiRole role) {
    // Returns the first child with the role. A count below 1 gives no child.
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
        // Applications are told apart by the process id each reports; the first match wins.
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
        // Each attempt starts from nothing, so no object from an earlier attempt is kept. `seen`
        // records the deepest step reached, for the failure message.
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
    // Clearing the cache makes libatspi ask the program instead of returning its cached copy.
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
    // The range 0 to -1 asks for the whole text.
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
    // A null content reads as empty. The range is freed after its fields are copied.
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
    // Each registered type is deregistered before the listener reference is dropped.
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
    // Events are appended in the order they are heard; callbacks come only while the main loop
    // turns, as in take_events().
    static_cast<HeardEvents*>(self)->events_.push_back(std::move(heard));
    // The handler frees the event once its fields are copied.
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

}  // namespace jackpot::e2e
