// The keys the tests press on KWin's fake input for what they type: each
// character on its key of a US keyboard, shift held around the characters that
// need it, and keys named as X names them with their modifiers around them.
// The codes are those of the Linux input layer (linux/input-event-codes.h).
// Then the connection that sends them, to a compositor of the test's own made
// with libwayland-server: the keys arrive in order before send returns, and a
// compositor that is not there, never answers, offers no fake input with keys
// or refuses the client is reported instead of waited on.
#include "kwin_fake_input.h"

#include <fake-input-client-protocol.h>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-server-core.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"

namespace jackpot::e2e {

// For GoogleTest's messages: "16 down".
void PrintTo(const FakeKey& key, std::ostream* out) { *out << key.code << (key.pressed ? " down" : " up"); }

namespace {

FakeKey down(std::uint32_t code) { return {code, true}; }
FakeKey up(std::uint32_t code) { return {code, false}; }

struct TextCase {
    std::string text;
    std::vector<FakeKey> keys;
};

void PrintTo(const TextCase& typed, std::ostream* out) { *out << '"' << typed.text << '"'; }

class WaylandKwinFakeKeysForTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(WaylandKwinFakeKeysForTextTest, PressesEachCharactersKeyWithShiftAroundThoseThatNeedIt) {
    EXPECT_EQ(fake_keys_for_text(GetParam().text), GetParam().keys);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    WaylandCharacters, WaylandKwinFakeKeysForTextTest,
    ::testing::Values(
        TextCase{"q", {down(KEY_Q), up(KEY_Q)}},
        TextCase{"Q", {down(KEY_LEFTSHIFT), down(KEY_Q), up(KEY_Q), up(KEY_LEFTSHIFT)}},
        TextCase{"n7", {down(KEY_N), up(KEY_N), down(KEY_7), up(KEY_7)}},
        TextCase{" -", {down(KEY_SPACE), up(KEY_SPACE), down(KEY_MINUS), up(KEY_MINUS)}},
        TextCase{"!", {down(KEY_LEFTSHIFT), down(KEY_1), up(KEY_1), up(KEY_LEFTSHIFT)}},
        TextCase{"_", {down(KEY_LEFTSHIFT), down(KEY_MINUS), up(KEY_MINUS), up(KEY_LEFTSHIFT)}},
        TextCase{"'\"", {down(KEY_APOSTROPHE), up(KEY_APOSTROPHE), down(KEY_LEFTSHIFT), down(KEY_APOSTROPHE),
                         up(KEY_APOSTROPHE), up(KEY_LEFTSHIFT)}},
        TextCase{"", {}}));

// clang-format on
struct NamesCase {
    std::string names;
    bool press;
    bool release;
    std::vector<FakeKey> keys;
};

void PrintTo(const NamesCase& keys, std::ostream* out) {
    *out << keys.names << (keys.press ? " pressed" : "") << (keys.release ? " let go" : "");
}

class WaylandKwinFakeKeysForNamesTest : public ::testing::TestWithParam<NamesCase> {};

TEST_P(WaylandKwinFakeKeysForNamesTest, PressesTheModifiersFirstAndLetsThemGoLast) {
    const NamesCase& names = GetParam();
    EXPECT_EQ(fake_keys_for_names(names.names, names.press, names.release), names.keys);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    WaylandKeys, WaylandKwinFakeKeysForNamesTest,
    ::testing::Values(
        NamesCase{"Return", true, true, {down(KEY_ENTER), up(KEY_ENTER)}},
        NamesCase{"BackSpace", true, true, {down(KEY_BACKSPACE), up(KEY_BACKSPACE)}},
        NamesCase{"q", true, true, {down(KEY_Q), up(KEY_Q)}},
        NamesCase{"shift+q", true, true, {down(KEY_LEFTSHIFT), down(KEY_Q), up(KEY_Q), up(KEY_LEFTSHIFT)}},
        NamesCase{"ctrl+alt+Delete",
                  true,
                  true,
                  {down(KEY_LEFTCTRL), down(KEY_LEFTALT), down(KEY_DELETE), up(KEY_DELETE), up(KEY_LEFTALT),
                   up(KEY_LEFTCTRL)}},
        NamesCase{"shift+q", true, false, {down(KEY_LEFTSHIFT), down(KEY_Q)}},
        NamesCase{"shift+q", false, true, {up(KEY_Q), up(KEY_LEFTSHIFT)}}));

// clang-format on
TEST(WaylandKwinFakeKeysTest, ACharacterOrANameWithoutAKeyOfAUsKeyboardIsRefused) {
    EXPECT_THROW(fake_keys_for_text("\xc3\xa9"), std::invalid_argument);  // é in UTF-8
    EXPECT_THROW(fake_keys_for_text("\n"), std::invalid_argument);
    EXPECT_THROW(fake_keys_for_names("eacute"), std::invalid_argument);
    EXPECT_THROW(fake_keys_for_names("hyper+q"), std::invalid_argument);
    // A capital names no key of its own: it is shift and the letter's key.
    EXPECT_THROW(fake_keys_for_names("Q"), std::invalid_argument);
}

// A Unix socket listening at `path`. The system takes connections into its
// backlog whether or not anyone accepts them.
int listening_socket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) throw std::runtime_error("the socket's path is too long: " + path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listening < 0) throw std::runtime_error(std::string("cannot make a socket: ") + std::strerror(errno));
    if (::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listening, 4) != 0) {
        const std::string why = std::strerror(errno);
        ::close(listening);
        throw std::runtime_error("cannot listen at " + path + ": " + why);
    }
    return listening;
}

// A socket that takes connections and never answers them.
class SilentSocket {
public:
    explicit SilentSocket(const std::string& path) : socket_(listening_socket(path)) {}
    ~SilentSocket() { ::close(socket_); }
    SilentSocket(const SilentSocket&) = delete;
    SilentSocket& operator=(const SilentSocket&) = delete;

private:
    int socket_;
};

// A compositor on libwayland-server, listening at a socket path and running
// in a thread of its own: it offers the fake input at the version given (none
// at 0), records the keys it is sent, and answers the authentication with a
// protocol error where it refuses the client.
class TestCompositor {
public:
    TestCompositor(const std::string& socket_path, std::uint32_t fake_input_version, bool refuses)
        : refuses_(refuses), display_(wl_display_create()), stop_(::eventfd(0, EFD_CLOEXEC)) {
        try {
            if (display_ == nullptr || stop_ < 0) throw std::runtime_error("cannot make the test compositor");
            if (wl_display_add_socket_fd(display_, listening_socket(socket_path)) != 0)
                throw std::runtime_error("the test compositor cannot take its socket");
            if (fake_input_version != 0 &&
                wl_global_create(display_, &org_kde_kwin_fake_input_interface, static_cast<int>(fake_input_version),
                                 this, bind) == nullptr) {
                throw std::runtime_error("the test compositor cannot offer its fake input");
            }
            // The stop is a descriptor of the compositor's event loop, so that
            // the loop ends in its own thread.
            const auto terminate = [](int, std::uint32_t, void* display) {
                wl_display_terminate(static_cast<wl_display*>(display));
                return 0;
            };
            if (wl_event_loop_add_fd(wl_display_get_event_loop(display_), stop_, WL_EVENT_READABLE, terminate,
                                     display_) == nullptr) {
                throw std::runtime_error("the test compositor cannot wait for its stop");
            }
            thread_ = std::thread([this] { wl_display_run(display_); });
        } catch (...) {
            release();
            throw;
        }
    }

    ~TestCompositor() {
        const std::uint64_t one = 1;
        // Writing to an eventfd fails only when its count would overflow.
        [[maybe_unused]] const ssize_t written = ::write(stop_, &one, sizeof(one));
        thread_.join();
        release();
    }

    TestCompositor(const TestCompositor&) = delete;
    TestCompositor& operator=(const TestCompositor&) = delete;

    std::vector<FakeKey> keys() const {
        const std::lock_guard lock(mutex_);
        return keys_;
    }

private:
    static void bind(wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
        wl_resource* resource =
            wl_resource_create(client, &org_kde_kwin_fake_input_interface, static_cast<int>(version), id);
        if (resource == nullptr) {
            wl_client_post_no_memory(client);
            return;
        }
        wl_resource_set_dispatcher(resource, dispatch, nullptr, data, nullptr);
    }

    // Every request of the fake input, by its opcode.
    static int dispatch(const void*, void* target, std::uint32_t opcode, const wl_message*, wl_argument* arguments) {
        auto* resource = static_cast<wl_resource*>(target);
        auto& compositor = *static_cast<TestCompositor*>(wl_resource_get_user_data(resource));
        if (opcode == ORG_KDE_KWIN_FAKE_INPUT_AUTHENTICATE && compositor.refuses_) {
            wl_resource_post_error(resource, 0, "the test compositor refuses every client");
        } else if (opcode == ORG_KDE_KWIN_FAKE_INPUT_KEYBOARD_KEY) {
            const std::lock_guard lock(compositor.mutex_);
            compositor.keys_.push_back({arguments[0].u, arguments[1].u != 0});
        }
        return 0;
    }

    void release() {
        if (display_ != nullptr) {
            wl_display_destroy_clients(display_);
            wl_display_destroy(display_);
        }
        if (stop_ >= 0) ::close(stop_);
    }

    bool refuses_;
    wl_display* display_;
    int stop_;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<FakeKey> keys_;
};

// Long enough for a compositor that answers; the one that does not is waited
// for this long.
constexpr std::chrono::milliseconds answer_wait(2000);

TEST(WaylandKwinFakeKeyboardTest, SendsTheKeysInOrderAndReturnsOnceTheCompositorHasThem) {
    const TemporaryDirectory folder("jackpot-fake-input");
    const std::string socket_path = folder.path() + "/wayland-test";
    const TestCompositor compositor(socket_path, 4, false);
    FakeKeyboard keyboard(socket_path, answer_wait);
    keyboard.send(fake_keys_for_names("shift+q", true, false));
    EXPECT_EQ(compositor.keys(), (std::vector<FakeKey>{down(KEY_LEFTSHIFT), down(KEY_Q)}));
    keyboard.send(fake_keys_for_text("a!"));
    EXPECT_EQ(compositor.keys(),
              (std::vector<FakeKey>{down(KEY_LEFTSHIFT), down(KEY_Q), down(KEY_A), up(KEY_A), down(KEY_LEFTSHIFT),
                                    down(KEY_1), up(KEY_1), up(KEY_LEFTSHIFT)}));
}

// What is at the socket's path.
enum class Peer { nothing, silent_socket, compositor };

struct RefusalCase {
    std::string name;
    Peer peer;
    std::uint32_t fake_input_version;
    bool refuses;
    std::string reason;  // a part of the error's message
};

void PrintTo(const RefusalCase& refusal, std::ostream* out) { *out << refusal.name; }

class WaylandKwinFakeKeyboardRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(WaylandKwinFakeKeyboardRefusalTest, ThrowsTheReasonInsteadOfWaiting) {
    const RefusalCase& refusal = GetParam();
    const TemporaryDirectory folder("jackpot-fake-input");
    const std::string socket_path = folder.path() + "/wayland-test";
    std::unique_ptr<SilentSocket> silent_socket;
    std::unique_ptr<TestCompositor> compositor;
    if (refusal.peer == Peer::silent_socket) silent_socket = std::make_unique<SilentSocket>(socket_path);
    if (refusal.peer == Peer::compositor)
        compositor = std::make_unique<TestCompositor>(socket_path, refusal.fake_input_version, refusal.refuses);
    try {
        const FakeKeyboard keyboard(socket_path, answer_wait);
        ADD_FAILURE() << "the fake keyboard connected";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(refusal.reason), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    WaylandPeers, WaylandKwinFakeKeyboardRefusalTest,
    ::testing::Values(
        RefusalCase{"no socket", Peer::nothing, 0, false, "cannot connect to the Wayland socket"},
        RefusalCase{"a socket that never answers", Peer::silent_socket, 0, false, "did not answer within 2000 ms"},
        RefusalCase{"no fake input", Peer::compositor, 0, false, "offers no org_kde_kwin_fake_input"},
        RefusalCase{"a fake input without keys", Peer::compositor, 3, false, "is version 3, without keys"},
        RefusalCase{"a protocol error", Peer::compositor, 4, true, "protocol error 0 on org_kde_kwin_fake_input@"}));

}  // namespace
}  // namespace jackpot::e2e
