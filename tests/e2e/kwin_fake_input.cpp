// The fake-input connection to KWin in the Wayland wire format: every message
// is the object's id, then its size in bytes (16 high bits) and opcode (16 low
// bits), then its arguments in 32-bit words of the host's order; a string is
// its length with the closing NUL, then its bytes padded to a whole word. The
// only events read are the display's errors, the registry's globals and the
// sync callbacks' answers; the rest are passed over by their size.
#include "kwin_fake_input.h"

#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <stdexcept>

#include "support/bounded_wait.h"

namespace jackpot::e2e {

namespace {

constexpr std::uint32_t display_id = 1;
// Requests and events by their opcodes in the protocols' XML files.
constexpr std::uint16_t display_sync = 0;
constexpr std::uint16_t display_get_registry = 1;
constexpr std::uint16_t display_error_event = 0;
constexpr std::uint16_t registry_bind = 0;
constexpr std::uint16_t registry_global_event = 0;
constexpr std::uint16_t callback_done_event = 0;
constexpr std::uint16_t fake_input_authenticate = 0;
constexpr std::uint16_t fake_input_keyboard_key = 10;
// keyboard_key came with version 4 of the fake input.
constexpr std::uint32_t fake_input_keys_version = 4;
constexpr char fake_input_interface[] = "org_kde_kwin_fake_input";

std::string errno_text() { return std::strerror(errno); }

void append_string(std::vector<std::uint32_t>& words, const std::string& text) {
    const std::size_t length = text.size() + 1;
    words.push_back(static_cast<std::uint32_t>(length));
    std::vector<std::uint32_t> padded((length + 3) / 4, 0);
    std::memcpy(padded.data(), text.c_str(), length);
    words.insert(words.end(), padded.begin(), padded.end());
}

// Reads the string argument at `at` in `words`, moving `at` past it.
std::string read_string(const std::vector<std::uint32_t>& words, std::size_t& at) {
    if (at >= words.size()) return {};
    const std::size_t length = words[at++];
    const std::size_t padded_words = (length + 3) / 4;
    if (length == 0 || at + padded_words > words.size()) return {};
    std::string text(reinterpret_cast<const char*>(&words[at]), length - 1);
    at += padded_words;
    return text;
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

FakeKeyboard::FakeKeyboard(const std::string& socket_path, std::chrono::milliseconds timeout) : timeout_(timeout) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socket_path.size() >= sizeof(address.sun_path)) {
        throw std::runtime_error("the Wayland socket's path is too long: " + socket_path);
    }
    std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
    socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0) throw std::runtime_error("cannot make a socket: " + errno_text());
    if (::connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        const std::string why = errno_text();
        ::close(socket_);
        throw std::runtime_error("cannot connect to the Wayland socket " + socket_path + ": " + why);
    }
    try {
        registry_ = next_id_++;
        write_message(display_id, display_get_registry, {registry_});
        round_trip();
        const auto found = globals_.find(fake_input_interface);
        if (found == globals_.end()) {
            throw std::runtime_error(std::string("the compositor offers no ") + fake_input_interface +
                                     " (KWin offers it to every client only with "
                                     "KWIN_WAYLAND_NO_PERMISSION_CHECKS=1)");
        }
        const auto [name, version] = found->second;
        if (version < fake_input_keys_version) {
            throw std::runtime_error(std::string("the compositor's ") + fake_input_interface + " is version " +
                                     std::to_string(version) + ", without keys (version " +
                                     std::to_string(fake_input_keys_version) + ")");
        }
        fake_input_ = next_id_++;
        std::vector<std::uint32_t> bind{name};
        append_string(bind, fake_input_interface);
        bind.push_back(fake_input_keys_version);
        bind.push_back(fake_input_);
        write_message(registry_, registry_bind, bind);
        std::vector<std::uint32_t> authenticate;
        append_string(authenticate, "jackpot end-to-end tests");
        append_string(authenticate, "typing at the program under test");
        write_message(fake_input_, fake_input_authenticate, authenticate);
        round_trip();
    } catch (...) {
        ::close(socket_);
        throw;
    }
}

FakeKeyboard::~FakeKeyboard() { ::close(socket_); }

void FakeKeyboard::send(const std::vector<FakeKey>& keys) {
    for (const FakeKey& key : keys)
        write_message(fake_input_, fake_input_keyboard_key, {key.code, key.pressed ? 1u : 0u});
    round_trip();
}

void FakeKeyboard::write_message(std::uint32_t object, std::uint16_t opcode,
                                 const std::vector<std::uint32_t>& arguments) {
    std::vector<std::uint32_t> message{object, 0};
    message.insert(message.end(), arguments.begin(), arguments.end());
    const std::size_t size = message.size() * sizeof(std::uint32_t);
    message[1] = static_cast<std::uint32_t>(size << 16) | opcode;
    const auto* bytes = reinterpret_cast<const char*>(message.data());
    for (std::size_t sent = 0; sent < size;) {
        const ssize_t written = ::send(socket_, bytes + sent, size - sent, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) throw std::runtime_error("the compositor's socket took no more: " + errno_text());
        sent += static_cast<std::size_t>(written);
    }
}

// A sync request, answered once the compositor has handled every request
// before it; the events before the answer are read on the way.
void FakeKeyboard::round_trip() {
    const std::uint32_t callback = next_id_++;
    write_message(display_id, display_sync, {callback});
    bool done = false;
    const testing::Deadline deadline(timeout_);
    while (!done) {
        pollfd readable{socket_, POLLIN, 0};
        const int ready = ::poll(&readable, 1, static_cast<int>(deadline.left().count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) throw std::runtime_error("cannot wait for the compositor: " + errno_text());
        if (ready == 0) {
            throw std::runtime_error("the compositor did not answer within " + std::to_string(timeout_.count()) +
                                     " ms");
        }
        unsigned char buffer[4096];
        const ssize_t got = ::recv(socket_, buffer, sizeof(buffer), 0);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw std::runtime_error("cannot read from the compositor: " + errno_text());
        if (got == 0) throw std::runtime_error("the compositor closed the connection");
        unread_.insert(unread_.end(), buffer, buffer + got);
        read_events(callback, done);
    }
}

// Handles the whole events in what has been read, keeping a part of one for
// the next read.
void FakeKeyboard::read_events(std::uint32_t callback, bool& done) {
    std::size_t at = 0;
    while (unread_.size() - at >= 8) {
        std::uint32_t header[2];
        std::memcpy(header, &unread_[at], sizeof(header));
        const std::size_t size = header[1] >> 16;
        const auto opcode = static_cast<std::uint16_t>(header[1] & 0xFFFF);
        if (size < 8 || size % 4 != 0)
            throw std::runtime_error("the compositor sent a message of " + std::to_string(size) + " bytes");
        if (unread_.size() - at < size) break;
        std::vector<std::uint32_t> arguments((size - 8) / 4);
        std::memcpy(arguments.data(), &unread_[at + 8], size - 8);
        at += size;
        std::size_t read = 0;
        if (header[0] == display_id && opcode == display_error_event && arguments.size() >= 2) {
            read = 2;
            const std::string message = read_string(arguments, read);
            throw std::runtime_error("the compositor reported protocol error " + std::to_string(arguments[1]) +
                                     " on object " + std::to_string(arguments[0]) + ": " + message);
        }
        if (header[0] == registry_ && opcode == registry_global_event && !arguments.empty()) {
            read = 1;
            const std::string interface = read_string(arguments, read);
            if (read < arguments.size()) globals_[interface] = {arguments[0], arguments[read]};
        }
        if (header[0] == callback && opcode == callback_done_event) done = true;
    }
    unread_.erase(unread_.begin(), unread_.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace jackpot::e2e
