// Keys typed on KWin through its fake-input protocol (org_kde_kwin_fake_input),
// which KWin offers every client when it runs with
// KWIN_WAYLAND_NO_PERMISSION_CHECKS=1. KWin has no virtual-keyboard protocol
// of the kind wtype speaks, and Debian has no tool for this one, so the tests
// speak it themselves over a connection of their own to the compositor's
// socket, through libwayland-client and the code wayland-scanner writes from
// the protocol's description in Plasma's protocol package: the fake input
// bound and authenticated, key presses and releases by their evdev codes
// (read through KWin's own keymap, US English unless configured otherwise),
// and a sync after them whose answer says that KWin has handled them.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// libwayland-client's objects, known to the callers only by name.
struct wl_display;
struct wl_registry;
struct wl_callback;
struct org_kde_kwin_fake_input;

namespace jackpot::e2e {

// A key of the evdev numbering (linux/input-event-codes.h) going down or up.
struct FakeKey {
    std::uint32_t code;
    bool pressed;

    bool operator==(const FakeKey&) const = default;
};

// The key strokes that type `text` (printable ASCII: letters, digits, blanks
// and the punctuation of a US keyboard) on a US keymap, the shift key held
// for the characters that need it. Throws std::invalid_argument for a
// character no key of that keymap types.
std::vector<FakeKey> fake_keys_for_text(const std::string& text);

// The key strokes for keys named as X names them with modifiers before a '+'
// ("Return", "BackSpace", "shift+q", "ctrl+alt+Delete"): the modifiers go down
// in order, the key goes down and up, the modifiers go up in reverse order.
// With `press` false only the presses are given, and with `release` false only
// the releases, for keys held across two calls. Throws std::invalid_argument
// for a name it does not know.
std::vector<FakeKey> fake_keys_for_names(const std::string& keys, bool press = true, bool release = true);

// A connection to a KWin compositor with its fake input bound: made by the
// constructor, closed by the destructor. Keys held down stay down while it
// lives.
class FakeKeyboard {
public:
    // Connects to the Wayland socket at `socket_path`; throws
    // std::runtime_error if the socket refuses, the compositor offers no fake
    // input with keys (version 4 or later), or it does not answer within
    // `timeout`.
    FakeKeyboard(const std::string& socket_path, std::chrono::milliseconds timeout);
    ~FakeKeyboard();
    FakeKeyboard(const FakeKeyboard&) = delete;
    FakeKeyboard& operator=(const FakeKeyboard&) = delete;

    // Sends `keys` in order and waits until the compositor has handled them;
    // throws std::runtime_error, with the compositor's protocol error where it
    // sent one, if it fails or does not answer within the timeout.
    void send(const std::vector<FakeKey>& keys);

private:
    // Destroys each libwayland object in its own way.
    struct Release {
        void operator()(wl_display* display) const;
        void operator()(wl_registry* registry) const;
        void operator()(wl_callback* callback) const;
        void operator()(org_kde_kwin_fake_input* fake_input) const;
    };
    // The fake input's global: its name (the number to bind it by) and
    // version, once the registry has announced it.
    struct Global {
        bool announced = false;
        std::uint32_t name = 0;
        std::uint32_t version = 0;
    };

    void round_trip();

    std::chrono::milliseconds timeout_;
    // Declared before the objects of the connection and the registry that
    // writes into it, so that it outlives them.
    Global fake_input_global_;
    std::unique_ptr<wl_display, Release> display_;
    std::unique_ptr<wl_registry, Release> registry_;
    std::unique_ptr<org_kde_kwin_fake_input, Release> fake_input_;
};

}  // namespace jackpot::e2e
