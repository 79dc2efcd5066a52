// The accessibility status followed on the session bus, and the ATK bridge's
// module loaded once it says that assistive technology runs.
//
// The status thread connects to the session bus (the address of
// DBUS_SESSION_BUS_ADDRESS, or the user's bus in XDG_RUNTIME_DIR: nothing
// else, as libdbus and GDBus would otherwise start a bus of their own through
// dbus-launch), asks for the status, and waits in poll() on the connection
// and a pipe that stops it, so that it costs no time while nothing changes.
// It asks again when org.a11y.Bus gets a new owner, and takes the status as
// false when it has none.
//
// The module (atk_screen.h) is looked for where the install rules put it,
// beside the installed program (JACKPOT_ATK_MODULE_DIR, from the program's
// folder), then in the program's own folder, where the build makes it. It is
// never unloaded: the libraries it brings register exit handlers of their own.
#include "screen/platform/accessibility_bridge.h"

#include <dbus/dbus.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <thread>
#include <utility>

#include "base/mutex.h"
#include "base/os.h"
#include "base/thread_annotations.h"
#include "screen/platform/accessibility_status.h"
#include "screen/platform/atk_screen.h"

#ifndef JACKPOT_TITLE
#error "JACKPOT_TITLE must name the program, as its window title does"
#endif
#ifndef JACKPOT_ATK_MODULE_DIR
#error "JACKPOT_ATK_MODULE_DIR must name the folder of the ATK bridge's module, from the installed program's"
#endif

namespace jackpot {

namespace {

// One line on stderr, for what keeps assistive technology from the program.
void report(const std::string& cause) {
    const std::string line = std::string(JACKPOT_TITLE) + ": assistive technology: " + cause + "\n";
    std::fputs(line.c_str(), stderr);
}

// The session bus's address, or empty where the session has none.
std::string session_bus_address() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && *address != '\0') return address;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') return {};
    const std::string socket = std::string(runtime) + "/bus";
    struct stat status;
    if (stat(socket.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode)) return {};
    char* escaped = dbus_address_escape_value(socket.c_str());
    if (escaped == nullptr) return {};
    std::string bus = std::string("unix:path=") + escaped;
    dbus_free(escaped);
    return bus;
}

// The rules of the signals the status thread listens to: the status's
// changes, and org.a11y.Bus coming and going.
constexpr char status_changes[] =
    "type='signal',sender='org.a11y.Bus',path='/org/a11y/bus',interface='org.freedesktop.DBus.Properties',"
    "member='PropertiesChanged',arg0='org.a11y.Status'";
constexpr char status_owners[] =
    "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',member='NameOwnerChanged',"
    "arg0='org.a11y.Bus'";

// Sends the status request; its serial, 0 when it could not be sent.
dbus_uint32_t ask_status(DBusConnection* connection) {
    DBusMessage* request = status_request();
    if (request == nullptr) return 0;
    dbus_uint32_t serial = 0;
    if (!dbus_connection_send(connection, request, &serial)) serial = 0;
    dbus_message_unref(request);
    return serial;
}

// Whether `message` says that org.a11y.Bus has a new owner (`owned` true) or
// none (false).
bool status_owner_changed(DBusMessage* message, bool& owned) {
    if (!dbus_message_is_signal(message, DBUS_INTERFACE_DBUS, "NameOwnerChanged")) return false;
    const char* name = nullptr;
    const char* old_owner = nullptr;
    const char* new_owner = nullptr;
    if (!dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &old_owner,
                               DBUS_TYPE_STRING, &new_owner, DBUS_TYPE_INVALID) ||
        std::string(name) != status_service) {
        return false;
    }
    owned = *new_owner != '\0';
    return true;
}

// The ATK bridge's module, started with the screen and focus as they are.
AtkScreen* start_atk_screen(const ScreenText& text, bool focused, std::string& error) {
    const std::string program = os::running_program_path();
    const std::string folder = program.substr(0, program.find_last_of('/') + 1);
    void* module = nullptr;
    for (const std::string& path :
         {folder + JACKPOT_ATK_MODULE_DIR + "/" + atk_module_file, folder + atk_module_file}) {
        module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module != nullptr) break;
        // The first place is where an installed program's module is; the
        // second, where a build's is, is only tried.
        if (error.empty()) error = dlerror();
    }
    if (module == nullptr) {
        error = "the ATK bridge's module cannot be loaded: " + error;
        return nullptr;
    }
    error.clear();
    using Start = AtkScreen* (*)(const ScreenText&, bool, std::string&);
    const auto start = reinterpret_cast<Start>(dlsym(module, atk_module_entry));
    if (start == nullptr) {
        error = std::string("the ATK bridge's module has no ") + atk_module_entry;
        return nullptr;
    }
    return start(text, focused, error);
}

}  // namespace

struct AccessibilityBridge::State {
    // Whether a session bus is followed; set before the status thread starts.
    bool following = false;
    // Written once, to stop the status thread.
    int stop_pipe[2] = {-1, -1};
    std::thread status_thread;

    Mutex mutex;
    ScreenText text GUARDED_BY(mutex);
    bool focused GUARDED_BY(mutex) = false;
    bool runs GUARDED_BY(mutex) = false;  // assistive technology, as the status says
    std::unique_ptr<AtkScreen> screen GUARDED_BY(mutex);
    bool screen_failed GUARDED_BY(mutex) = false;
    bool stopping GUARDED_BY(mutex) = false;
    int socket GUARDED_BY(mutex) = -1;  // the status connection's, while it is open

    // On the status thread.
    void follow(const std::string& address);
    void listen(DBusConnection* connection, int socket_fd);
    void apply(bool assistive_technology_runs);
};

void AccessibilityBridge::State::follow(const std::string& address) {
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* connection = dbus_connection_open_private(address.c_str(), &error);
    if (connection == nullptr) {
        // No bus to ask: no assistive technology to serve.
        dbus_error_free(&error);
        return;
    }
    dbus_connection_set_exit_on_disconnect(connection, FALSE);
    int socket_fd = -1;
    dbus_connection_get_socket(connection, &socket_fd);
    bool stop = false;
    {
        MutexLock hold(mutex);
        stop = stopping;
        if (!stop) socket = socket_fd;
    }
    if (!stop && dbus_bus_register(connection, &error)) listen(connection, socket_fd);
    dbus_error_free(&error);
    {
        MutexLock hold(mutex);
        socket = -1;
    }
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
}

void AccessibilityBridge::State::listen(DBusConnection* connection, int socket_fd) {
    dbus_bus_add_match(connection, status_changes, nullptr);
    dbus_bus_add_match(connection, status_owners, nullptr);
    dbus_uint32_t asked = ask_status(connection);
    AccessibilityStatus status;
    for (;;) {
        if (!dbus_connection_read_write(connection, 0)) return;  // the bus is gone
        const bool ran = status.assistive_technology_runs();
        while (DBusMessage* message = dbus_connection_pop_message(connection)) {
            bool owned = false;
            if (asked != 0 && dbus_message_get_reply_serial(message) == asked) {
                // The reply, or an error: no org.a11y.Bus to start, no status.
                status = status_of_reply(message);
                asked = 0;
            } else if (status_owner_changed(message, owned)) {
                status = AccessibilityStatus{};
                if (owned) asked = ask_status(connection);
            } else {
                take_status_change(message, status);
            }
            dbus_message_unref(message);
        }
        if (status.assistive_technology_runs() != ran) apply(status.assistive_technology_runs());
        const short writing = dbus_connection_has_messages_to_send(connection) ? POLLOUT : 0;
        pollfd waits[2] = {{socket_fd, static_cast<short>(POLLIN | writing), 0}, {stop_pipe[0], POLLIN, 0}};
        if (poll(waits, 2, -1) < 0 && errno != EINTR) return;
        if (waits[1].revents != 0) return;
    }
}

void AccessibilityBridge::State::apply(bool assistive_technology_runs) {
    ScreenText shown;
    bool focus = false;
    {
        MutexLock hold(mutex);
        runs = assistive_technology_runs;
        if (screen != nullptr) screen->set_listening(runs);
        if (screen != nullptr || !runs || screen_failed) return;
        shown = text;
        focus = focused;
    }
    // Loaded without the lock, which the window thread takes for its calls.
    std::string error;
    std::unique_ptr<AtkScreen> started(start_atk_screen(shown, focus, error));
    MutexLock hold(mutex);
    if (started == nullptr) {
        screen_failed = true;
        report(error);
        return;
    }
    screen = std::move(started);
    // What changed while it started.
    screen->show_text(text);
    screen->set_focused(focused);
    screen->set_listening(runs);
}

AccessibilityBridge::AccessibilityBridge() : state_(std::make_unique<State>()) {
    const std::string address = session_bus_address();
    if (address.empty()) return;
    State& s = *state_;
    if (pipe2(s.stop_pipe, O_CLOEXEC) != 0) {
        report(std::string("no pipe to stop the status thread with: ") + std::strerror(errno));
        return;
    }
    try {
        s.status_thread = std::thread([&s, address] { s.follow(address); });
    } catch (const std::exception& failure) {
        report(std::string("the status thread did not start: ") + failure.what());
        close(s.stop_pipe[0]);
        close(s.stop_pipe[1]);
        return;
    }
    s.following = true;
}

AccessibilityBridge::~AccessibilityBridge() {
    State& s = *state_;
    if (!s.following) return;
    {
        MutexLock hold(s.mutex);
        s.stopping = true;
        // A status thread still waiting for the bus's welcome wakes now.
        if (s.socket >= 0) shutdown(s.socket, SHUT_RDWR);
    }
    const char stop = 0;
    while (write(s.stop_pipe[1], &stop, 1) < 0 && errno == EINTR) {
    }
    s.status_thread.join();
    close(s.stop_pipe[0]);
    close(s.stop_pipe[1]);
    std::unique_ptr<AtkScreen> screen;
    {
        MutexLock hold(s.mutex);
        screen = std::move(s.screen);
    }
    // Stopped without the lock: its thread ends first.
    screen.reset();
}

void AccessibilityBridge::show_text(const ScreenText& text) {
    State& s = *state_;
    if (!s.following) return;
    MutexLock hold(s.mutex);
    s.text = text;
    if (s.screen != nullptr) s.screen->show_text(text);
}

void AccessibilityBridge::announce(const std::string& text) {
    State& s = *state_;
    if (!s.following) return;
    MutexLock hold(s.mutex);
    if (s.screen != nullptr) s.screen->announce(text);
}

void AccessibilityBridge::set_focused(bool focused) {
    State& s = *state_;
    if (!s.following) return;
    MutexLock hold(s.mutex);
    s.focused = focused;
    if (s.screen != nullptr) s.screen->set_focused(focused);
}

}  // namespace jackpot
