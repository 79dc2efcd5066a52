// The fake-input connection to KWin through libwayland-client, with the
// requests of the fake input from the code wayland-scanner writes from its
// description. libwayland reads and writes the socket; the waits on it are
// bounded here by polling its descriptor, so that a compositor that stops
// answering fails the test instead of hanging it.
#include "kwin_fake_input.h"

#include <fake-input-client-protocol.h>
#include <linux/input-event-codes.h>
#include <poll.h>
#include <wayland-client.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <stdexcept>

#include "support/bounded_wait.h"

namespace jackpot::e2e {

namespace {

// keyboard_key came with version 4 of the fake input.
constexpr std::uint32_t fake_input_keys_version = 4;

std::string errno_text() { return std::strerror(errno); }

// Why the connection failed, after `what` went wrong: the protocol error the
// compositor sent, the system's error that ended the connection, or errno.
std::runtime_error failure(wl_display* display, const std::string& what) {
    const int error = wl_display_get_error(display);
    if (error == EPROTO) {
        const wl_interface* interface = nullptr;
        std::uint32_t object = 0;
        const std::uint32_t code = wl_display_get_protocol_error(display, &interface, &object);
        return std::runtime_error(what + ": the compositor reported protocol error " + std::to_string(code) + " on " +
                                  (interface ? interface->name : "an unknown object") + "@" + std::to_string(object));
    }
    return std::runtime_error(what + ": " + std::strerror(error != 0 ? error : errno));
}

// The keys of a US keyboard's main block by the character they type without
// and with shift.
struct CharacterKey {
    std::uint32_t code;
    bool shifted;
};

std::optional<CharacterKey> key_for_character(char character) {
    static const std::map<char, CharacterKey> keys = [] {
        std::map<char, CharacterKey> made;
        const std::string letters = "qwertyuiopasdfghjklzxcvbnm";
        const std::uint32_t letter_codes[] = {KEY_Q, KEY_W, KEY_E, KEY_R, KEY_T, KEY_Y, KEY_U, KEY_I, KEY_O,
                                              KEY_P, KEY_A, KEY_S, KEY_D, KEY_F, KEY_G, KEY_H, KEY_J, KEY_K,
                                              KEY_L, KEY_Z, KEY_X, KEY_C, KEY_V, KEY_B, KEY_N, KEY_M};
        for (std::size_t i = 0; i < letters.size(); ++i) {
            made[letters[i]] = {letter_codes[i], false};
            made[static_cast<char>(std::toupper(static_cast<unsigned char>(letters[i])))] = {letter_codes[i], true};
        }
        // Each key's character without shift, then with it.
        const struct {
            std::uint32_t code;
            char plain;
            char shifted;
        } others[] = {{KEY_1, '1', '!'},           {KEY_2, '2', '@'},          {KEY_3, '3', '#'},
                      {KEY_4, '4', '$'},           {KEY_5, '5', '%'},          {KEY_6, '6', '^'},
                      {KEY_7, '7', '&'},           {KEY_8, '8', '*'},          {KEY_9, '9', '('},
                      {KEY_0, '0', ')'},           {KEY_MINUS, '-', '_'},      {KEY_EQUAL, '=', '+'},
                      {KEY_LEFTBRACE, '[', '{'},   {KEY_RIGHTBRACE, ']', '}'}, {KEY_SEMICOLON, ';', ':'},
                      {KEY_APOSTROPHE, '\'', '"'}, {KEY_GRAVE, '`', '~'},      {KEY_BACKSLASH, '\\', '|'},
                      {KEY_COMMA, ',', '<'},       {KEY_DOT, '.', '>'},        {KEY_SLASH, '/', '?'}};
        for (const auto& key : others) {
            made[key.plain] = {key.code, false};
            made[key.shifted] = {key.code, true};
        }
        made[' '] = {KEY_SPACE, false};
        return made;
    }();
    const auto found = keys.find(character);
    if (found == keys.end()) return std::nullopt;
    return found->second;
}

// Keys by their X names, as the tests name them.
std::optional<std::uint32_t> key_for_name(const std::string& name) {
    static const std::map<std::string, std::uint32_t> keys = {
        {"Return", KEY_ENTER},    {"BackSpace", KEY_BACKSPACE},
        {"Escape", KEY_ESC},      {"Tab", KEY_TAB},
        {"space", KEY_SPACE},     {"minus", KEY_MINUS},
        {"Delete", KEY_DELETE},   {"Insert", KEY_INSERT},
        {"Home", KEY_HOME},       {"End", KEY_END},
        {"Prior", KEY_PAGEUP},    {"Next", KEY_PAGEDOWN},
        {"Left", KEY_LEFT},       {"Right", KEY_RIGHT},
        {"Up", KEY_UP},           {"Down", KEY_DOWN},
        {"F1", KEY_F1},           {"F2", KEY_F2},
        {"F3", KEY_F3},           {"F4", KEY_F4},
        {"F5", KEY_F5},           {"F6", KEY_F6},
        {"F7", KEY_F7},           {"F8", KEY_F8},
        {"F9", KEY_F9},           {"F10", KEY_F10},
        {"F11", KEY_F11},         {"F12", KEY_F12},
        {"shift", KEY_LEFTSHIFT}, {"ctrl", KEY_LEFTCTRL},
        {"alt", KEY_LEFTALT},     {"super", KEY_LEFTMETA},
    };
    if (const auto found = keys.find(name); found != keys.end()) return found->second;
    // A single character names its own key, as "q" or "5" do in X.
    if (name.size() == 1) {
        if (const auto key = key_for_character(name[0]); key && !key->shifted) return key->code;
    }
    return std::nullopt;
}

}  // namespace

std::vector<FakeKey> fake_keys_for_text(const std::string& text) {
    std::vector<FakeKey> strokes;
    for (const char character : text) {
        const auto key = key_for_character(character);
        if (!key) {
            throw std::invalid_argument("no key of a US keyboard types the character " +
                                        std::to_string(static_cast<unsigned char>(character)) + " ('" +
                                        std::string(1, character) + "')");
        }
        if (key->shifted) strokes.push_back({KEY_LEFTSHIFT, true});
        strokes.push_back({key->code, true});
        strokes.push_back({key->code, false});
        if (key->shifted) strokes.push_back({KEY_LEFTSHIFT, false});
    }
    return strokes;
}

std::vector<FakeKey> fake_keys_for_names(const std::string& keys, bool press, bool release) {
    std::vector<std::uint32_t> codes;
    std::string rest = keys;
    for (std::size_t plus; (plus = rest.find('+')) != std::string::npos && plus + 1 < rest.size();) {
        const std::string modifier = rest.substr(0, plus);
        const auto code = key_for_name(modifier);
        if (!code) throw std::invalid_argument("no key is named " + modifier + " (in " + keys + ")");
        codes.push_back(*code);
        rest = rest.substr(plus + 1);
    }
    const auto code = key_for_name(rest);
    if (!code) throw std::invalid_argument("no key is named " + rest + " (in " + keys + ")");
    codes.push_back(*code);
    std::vector<FakeKey> strokes;
    if (press) {
        for (const std::uint32_t down : codes) strokes.push_back({down, true});
    }
    if (release) {
        for (auto up = codes.rbegin(); up != codes.rend(); ++up) strokes.push_back({*up, false});
    }
    return strokes;
}

void FakeKeyboard::Release::operator()(wl_display* display) const { wl_display_disconnect(display); }
void FakeKeyboard::Release::operator()(wl_registry* registry) const { wl_registry_destroy(registry); }
void FakeKeyboard::Release::operator()(wl_callback* callback) const { wl_callback_destroy(callback); }
void FakeKeyboard::Release::operator()(org_kde_kwin_fake_input* fake_input) const {
    org_kde_kwin_fake_input_destroy(fake_input);
}

FakeKeyboard::FakeKeyboard(const std::string& socket_path, std::chrono::milliseconds timeout) : timeout_(timeout) {
    // libwayland takes an absolute path as the socket itself, and any other
    // name as one in XDG_RUNTIME_DIR. (WAYLAND_SOCKET, a connection a
    // compositor hands the programs it starts, would come first; the tests
    // are started by no compositor.)
    display_.reset(wl_display_connect(socket_path.c_str()));
    if (!display_) {
        throw std::runtime_error("cannot connect to the Wayland socket " + socket_path + ": " + errno_text());
    }

    // The registry announces every global; only the fake input is kept.
    static const wl_registry_listener registry_listener = {
        .global =
            [](void* data, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t version) {
                if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0)
                    *static_cast<Global*>(data) = {true, name, version};
            },
        .global_remove = [](void*, wl_registry*, std::uint32_t) {},
    };
    registry_.reset(wl_display_get_registry(display_.get()));
    if (!registry_) throw failure(display_.get(), "cannot ask the compositor for its globals");
    wl_registry_add_listener(registry_.get(), &registry_listener, &fake_input_global_);
    round_trip();
    if (!fake_input_global_.announced) {
        throw std::runtime_error(std::string("the compositor offers no ") + org_kde_kwin_fake_input_interface.name +
                                 " (KWin offers it to every client only with "
                                 "KWIN_WAYLAND_NO_PERMISSION_CHECKS=1)");
    }
    if (fake_input_global_.version < fake_input_keys_version) {
        throw std::runtime_error(std::string("the compositor's ") + org_kde_kwin_fake_input_interface.name +
                                 " is version " + std::to_string(fake_input_global_.version) +
                                 ", without keys (version " + std::to_string(fake_input_keys_version) + ")");
    }
    fake_input_.reset(static_cast<org_kde_kwin_fake_input*>(wl_registry_bind(
        registry_.get(), fake_input_global_.name, &org_kde_kwin_fake_input_interface, fake_input_keys_version)));
    if (!fake_input_) throw failure(display_.get(), "cannot bind the compositor's fake input");
    org_kde_kwin_fake_input_authenticate(fake_input_.get(), "jackpot end-to-end tests",
                                         "typing at the program under test");
    round_trip();
}

FakeKeyboard::~FakeKeyboard() = default;

void FakeKeyboard::send(const std::vector<FakeKey>& keys) {
    for (const FakeKey& key : keys) {
        org_kde_kwin_fake_input_keyboard_key(
            fake_input_.get(), key.code, key.pressed ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    }
    round_trip();
}

// A sync request, answered once the compositor has handled every request
// before it. What libwayland has read is dispatched; then the requests are
// flushed and the socket polled until the compositor writes, for no longer
// than the timeout, before libwayland reads it. (wl_display_roundtrip would
// do the same, but wait without end.)
void FakeKeyboard::round_trip() {
    bool done = false;
    static const wl_callback_listener callback_listener = {
        .done = [](void* data, wl_callback*, std::uint32_t) { *static_cast<bool*>(data) = true; },
    };
    const std::unique_ptr<wl_callback, Release> callback(wl_display_sync(display_.get()));
    if (!callback) throw failure(display_.get(), "cannot send the compositor a sync request");
    wl_callback_add_listener(callback.get(), &callback_listener, &done);
    wl_display* const display = display_.get();
    const testing::Deadline deadline(timeout_);
    for (;;) {
        // What has been read is handled first: prepare_read looks only at
        // the queue of the other objects' events, not at the display's own,
        // which brings the protocol errors.
        if (wl_display_dispatch_pending(display) < 0) throw failure(display, "cannot handle the compositor's events");
        if (done) return;
        if (wl_display_prepare_read(display) != 0) continue;
        // Between prepare_read and read_events (or cancel_read) libwayland
        // holds the queue for this thread; every way out ends that hold.
        const bool flushed = wl_display_flush(display) >= 0;
        if (!flushed && errno != EAGAIN) {
            wl_display_cancel_read(display);
            throw failure(display, "cannot send the compositor the requests");
        }
        // With requests left over from a full socket, the wait also ends
        // when it takes more.
        pollfd connection{wl_display_get_fd(display), static_cast<short>(POLLIN | (flushed ? 0 : POLLOUT)), 0};
        const int ready = ::poll(&connection, 1, static_cast<int>(deadline.left().count()));
        if (ready <= 0) {
            wl_display_cancel_read(display);
            if (ready < 0 && errno == EINTR) continue;
            if (ready < 0) throw std::runtime_error("cannot wait for the compositor: " + errno_text());
            throw std::runtime_error("the compositor did not answer within " + std::to_string(timeout_.count()) +
                                     " ms");
        }
        if ((connection.revents & ~POLLOUT) == 0) {
            wl_display_cancel_read(display);
            continue;
        }
        if (wl_display_read_events(display) < 0) throw failure(display, "cannot read from the compositor");
    }
}

}  // namespace jackpot::e2e
