// Starts and stops the tests' KWin desktop, and reaches the program's window
// on it. The session bus comes first, at a socket of the desktop's own, then
// KWin, whose virtual output is the mode asked for: its --width and --height
// are in the compositor's units, the mode being those times --scale. KWin 5
// takes that scale for the output; KWin 6 starts every new output at scale 1,
// so the scale is set again through kscreen-doctor and read back, with the
// mode, before the desktop is taken to be ready. Each step waits at most a few
// seconds and names what it waited for when it gives up.
//
// KWin draws the windows' title bars with the Breeze decorations: without a
// decoration of its own it asks every window to draw its own, which SDL 2.32
// then does through libdecor, and without libdecor's plugins SDL_ShowWindow
// never returns.
//
// KWin's scripts report what they find with print(), which KWin writes on its
// stderr as "js: " and the text; each script's lines carry a tag of its own.
#include "kwin_test_desktop.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "kwin_fake_input.h"
#include "shared_desktop.h"
#include "support/bounded_wait.h"

namespace jackpot::e2e {

namespace {

constexpr auto start_timeout = std::chrono::seconds(20);
constexpr auto stop_grace = std::chrono::milliseconds(3000);
constexpr auto tool_wait = std::chrono::seconds(10);
constexpr auto poll_interval = std::chrono::milliseconds(20);

[[maybe_unused]] const ::testing::Environment* const registered =
    ::testing::AddGlobalTestEnvironment(new SharedDesktop<KwinTestDesktop>::StopAtTheEnd);

std::string errno_text() { return std::strerror(errno); }

void make_folder(const std::string& path, mode_t mode) {
    if (::mkdir(path.c_str(), mode) != 0 || ::chmod(path.c_str(), mode) != 0) {
        throw std::runtime_error("cannot make the folder " + path + ": " + errno_text());
    }
}

// A number as the tools read it: "1.5", "2".
std::string decimal(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// `text` as a JavaScript string literal.
std::string js_string(const std::string& text) {
    std::string quoted = "\"";
    for (const char character : text) {
        if (character == '"' || character == '\\') quoted += '\\';
        quoted += character;
    }
    return quoted + "\"";
}

// The windows KWin lists, in KWin 6's terms or in KWin 5's.
constexpr char window_list_js[] =
    "const windows = workspace.windowList !== undefined ? workspace.windowList() : workspace.clientList();\n";

using Json = nlohmann::json;

KwinArea area(const Json& value) {
    return KwinArea{value.value("x", 0.0), value.value("y", 0.0), value.value("width", 0.0),
                    value.value("height", 0.0)};
}

// Reads an unsigned member of gdbus's printout of a dictionary:
// 'width': <uint32 960>.
std::optional<std::uint32_t> reply_number(const std::string& reply, const std::string& key) {
    std::smatch match;
    if (!std::regex_search(reply, match, std::regex("'" + key + "': <uint32 ([0-9]+)>"))) return std::nullopt;
    return static_cast<std::uint32_t>(std::stoul(match[1].str()));
}

// The image formats of KWin's screenshots (Qt's QImage::Format) whose pixels
// are 32-bit words 0xAARRGGBB in the host's order: RGB32, ARGB32 and
// ARGB32_Premultiplied. An opaque window's pixels read the same in all three.
bool is_32_bit_rgb(std::uint32_t format) { return format == 4 || format == 5 || format == 6; }

// The least whole number of units that is a whole number of pixels at
// `scale`: 2 at 150 %.
double whole_pixel_step(double scale) {
    for (int units = 1; units < 16; ++units) {
        const double pixels = units * scale;
        if (std::abs(pixels - std::round(pixels)) < 1e-9) return units;
    }
    return 1;
}

class KwinProgramWindow final : public ProgramWindow {
public:
    KwinProgramWindow(KwinTestDesktop& desktop, std::string socket_path, std::string output_directory)
        : desktop_(desktop), socket_path_(std::move(socket_path)), output_directory_(std::move(output_directory)) {}

    // Found once its frame stands at a whole number of pixels; until then
    // it is moved there. KWin 5 draws the frame at its position rounded to
    // whole pixels and the client area at its offset in the frame rounded
    // again, while a screenshot of an area rounds the area's position once:
    // with the frame at an odd number of units at 150 %, the client area is
    // drawn a pixel below where a screenshot of its units takes it. With the
    // frame at whole pixels the two agree.
    bool find(pid_t pid) override {
        const auto window = desktop_.window_of(pid);
        if (!window || window->client.width <= 0 || window->client.height <= 0) return false;
        const double step = whole_pixel_step(desktop_.output().scale);
        const double x = std::floor(window->frame.x / step) * step;
        const double y = std::floor(window->frame.y / step) * step;
        if (x != window->frame.x || y != window->frame.y) {
            desktop_.move_window(window->id, x, y);
            return false;
        }
        pid_ = pid;
        id_ = window->id;
        return true;
    }

    std::string describe() const override { return "window " + id_; }

    std::optional<RgbImage> pixels(std::string& problem) override {
        const auto window = desktop_.window_of(pid_);
        if (!window) {
            problem = "the window is gone";
            return std::nullopt;
        }
        return desktop_.output_pixels(window->client, problem, output_directory_);
    }

    bool focused(std::string& elsewhere) override {
        const auto window = desktop_.window_of(pid_);
        if (window && window->active) return true;
        elsewhere = window ? "on another window" : "nowhere: the window is gone";
        return false;
    }

    void input(const std::vector<KeyInput>& steps) override {
        std::vector<FakeKey> keys;
        for (const auto& step : steps) {
            const auto strokes = step.is_text ? fake_keys_for_text(step.value) : fake_keys_for_names(step.value);
            keys.insert(keys.end(), strokes.begin(), strokes.end());
        }
        keyboard().send(keys);
    }

    // The fake input holds keys down for as long as its connection lives,
    // which is as long as this window's.
    void key_down(const std::string& keys) override { keyboard().send(fake_keys_for_names(keys, true, false)); }
    void key_up(const std::string& keys) override { keyboard().send(fake_keys_for_names(keys, false, true)); }

    void close_request() override { desktop_.close_window(id_); }

private:
    FakeKeyboard& keyboard() {
        if (!keyboard_) keyboard_ = std::make_unique<FakeKeyboard>(socket_path_, tool_wait);
        return *keyboard_;
    }

    KwinTestDesktop& desktop_;
    std::string socket_path_;
    std::string output_directory_;
    pid_t pid_ = -1;
    std::string id_;
    std::unique_ptr<FakeKeyboard> keyboard_;
};

}  // namespace

KwinTestDesktop& KwinTestDesktop::get() {
    return SharedDesktop<KwinTestDesktop>::get(
        "the KWin test desktop", [] { return std::unique_ptr<KwinTestDesktop>(new KwinTestDesktop(KwinOutput{})); });
}

std::unique_ptr<KwinTestDesktop> KwinTestDesktop::start_private(const KwinOutput& output) {
    return std::unique_ptr<KwinTestDesktop>(new KwinTestDesktop(output));
}

KwinTestDesktop::KwinTestDesktop(const KwinOutput& output) : output_(output) {
    prepare_folders();
    start_session_bus();
    start_compositor();
    wait_for_compositor();
    set_output_scale();
}

KwinTestDesktop::~KwinTestDesktop() {
    if (compositor_) compositor_->stop(SIGTERM, stop_grace);
    if (bus_) bus_->stop(SIGTERM, stop_grace);
}

void KwinTestDesktop::prepare_folders() {
    runtime_directory_ = scratch_.path() + "/runtime";
    home_directory_ = scratch_.path() + "/home";
    make_folder(runtime_directory_, 0700);
    make_folder(home_directory_, 0700);
}

void KwinTestDesktop::start_session_bus() {
    const std::string socket = runtime_directory_ + "/bus";
    bus_address_ = "unix:path=" + socket;
    bus_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{find_program("env"), "-i", "PATH=/usr/bin:/bin", "HOME=" + home_directory_,
                                 "XDG_RUNTIME_DIR=" + runtime_directory_, find_program("dbus-daemon"), "--session",
                                 "--nofork", "--nopidfile", "--address=" + bus_address_},
        EnvironmentChanges{}, scratch_.path(), "dbus-daemon");
    const auto listening = [&] {
        std::error_code error;
        return std::filesystem::is_socket(socket, error);
    };
    if (testing::wait_until(
            listening, [this] { return !bus_->running(); }, start_timeout, poll_interval) !=
        testing::WaitEnd::condition_met) {
        throw std::runtime_error("the session bus made no socket " + socket + "; dbus-daemon " +
                                 (bus_->end() ? bus_->end()->describe() : "still runs") + "; " +
                                 bus_->stderr_for_report());
    }
}

void KwinTestDesktop::start_compositor() {
    std::string installed;
    try {
        installed = find_program("kwin_wayland");
    } catch (const std::exception&) {
        throw std::runtime_error(
            "kwin_wayland is not installed (package kwin-wayland; scripts/install-deps test "
            "installs it)");
    }
    // A copy of the program without the file capability of the installed one.
    const std::string copy = scratch_.path() + "/kwin_wayland";
    std::error_code error;
    if (!std::filesystem::copy_file(installed, copy, error) || ::chmod(copy.c_str(), 0755) != 0) {
        throw std::runtime_error("cannot copy " + installed + " to " + copy + ": " + error.message());
    }
    const long units_wide = std::lround(output_.width / output_.scale);
    const long units_high = std::lround(output_.height / output_.scale);
    if (units_wide * output_.scale != output_.width || units_high * output_.scale != output_.height) {
        throw std::invalid_argument("an output of " + std::to_string(output_.width) + " by " +
                                    std::to_string(output_.height) + " pixels at scale " + decimal(output_.scale) +
                                    " is no whole number of units");
    }
    // Nothing of the tests' environment (a DISPLAY, a WAYLAND_DISPLAY, another
    // session bus) reaches the compositor. Every client may use the fake input
    // and take screenshots without asking; the keymap is US English, which
    // the fake input's keys are chosen for.
    compositor_ = std::make_unique<ChildProcess>(std::vector<std::string>{find_program("env"),
                                                                          "-i",
                                                                          "PATH=/usr/bin:/bin",
                                                                          "HOME=" + home_directory_,
                                                                          "XDG_RUNTIME_DIR=" + runtime_directory_,
                                                                          "LC_ALL=C.UTF-8",
                                                                          "DBUS_SESSION_BUS_ADDRESS=" + bus_address_,
                                                                          "KWIN_WAYLAND_NO_PERMISSION_CHECKS=1",
                                                                          "KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1",
                                                                          "XKB_DEFAULT_LAYOUT=us",
                                                                          copy,
                                                                          "--virtual",
                                                                          "--width",
                                                                          std::to_string(units_wide),
                                                                          "--height",
                                                                          std::to_string(units_high),
                                                                          "--scale",
                                                                          decimal(output_.scale),
                                                                          "--socket",
                                                                          socket_name_,
                                                                          "--no-lockscreen",
                                                                          "--no-global-shortcuts",
                                                                          "--no-kactivities"},
                                                 EnvironmentChanges{}, scratch_.path(), "kwin");
}

// KWin is ready once its Wayland socket is there and it answers on the bus.
void KwinTestDesktop::wait_for_compositor() {
    const std::string socket = runtime_directory_ + "/" + socket_name_;
    std::string last_answer = "no answer";
    const auto ready = [&] {
        std::error_code error;
        if (!std::filesystem::is_socket(socket, error)) return false;
        try {
            compositing_type();
            return true;
        } catch (const std::exception& failure) {
            last_answer = failure.what();
            return false;
        }
    };
    const auto ended = [this] { return !compositor_->running(); };
    switch (testing::wait_until(ready, ended, start_timeout, poll_interval)) {
    case testing::WaitEnd::condition_met:
        return;
    case testing::WaitEnd::stopped:
        throw std::runtime_error("kwin_wayland " + compositor_->end()->describe() + " before it was ready; " +
                                 compositor_->stderr_for_report());
    case testing::WaitEnd::timed_out:
        break;
    }
    throw std::runtime_error("kwin_wayland made no socket " + socket + " or did not answer on the session bus within " +
                             std::to_string(start_timeout.count()) + " s (" + last_answer + "); " +
                             compositor_->stderr_for_report());
}

void KwinTestDesktop::set_output_scale() {
    // kscreen-doctor reaches KWin through Qt's Wayland platform.
    EnvironmentChanges tools = tool_environment();
    tools["QT_QPA_PLATFORM"] = "wayland";
    std::string seen = "no output";
    std::string name;
    const auto as_asked = [&] {
        const Json screens = Json::parse(run_tool({"kscreen-doctor", "-j"}, tools, scratch_.path(), tool_wait));
        const Json outputs = screens.value("outputs", Json::array());
        if (outputs.size() != 1) {
            seen = std::to_string(outputs.size()) + " outputs";
            return false;
        }
        const Json& output = outputs.front();
        name = output.value("name", "");
        const double scale = output.value("scale", 0.0);
        const std::string mode_id = output.value("currentModeId", "");
        const bool enabled = output.value("enabled", false);
        int width = 0;
        int height = 0;
        for (const Json& mode : output.value("modes", Json::array())) {
            if (mode.value("id", "") != mode_id) continue;
            const Json size = mode.value("size", Json::object());
            width = size.value("width", 0);
            height = size.value("height", 0);
        }
        seen = name + " of " + std::to_string(width) + "x" + std::to_string(height) + " at scale " + decimal(scale) +
               (enabled ? "" : ", disabled");
        return enabled && scale == output_.scale && width == output_.width && height == output_.height;
    };
    if (as_asked()) return;
    if (!name.empty()) {
        run_tool({"kscreen-doctor", "output." + name + ".scale." + decimal(output_.scale)}, tools, scratch_.path(),
                 tool_wait);
    }
    if (testing::wait_until(
            as_asked, [this] { return !compositor_->running(); }, start_timeout, poll_interval) !=
        testing::WaitEnd::condition_met) {
        throw std::runtime_error("KWin's output did not become " + std::to_string(output_.width) + "x" +
                                 std::to_string(output_.height) + " at scale " + decimal(output_.scale) + " within " +
                                 std::to_string(start_timeout.count()) + " s; kscreen-doctor shows " + seen + "; " +
                                 compositor_->stderr_for_report());
    }
}

EnvironmentChanges KwinTestDesktop::environment() const {
    return EnvironmentChanges{
        {"WAYLAND_DISPLAY", socket_name_},
        {"XDG_RUNTIME_DIR", runtime_directory_},
        // A session without X: nothing may steer the program to X11.
        {"DISPLAY", std::nullopt},
        {"SDL_VIDEODRIVER", std::nullopt},
    };
}

EnvironmentChanges KwinTestDesktop::tool_environment() const {
    EnvironmentChanges tools = in_tool_locale(environment());
    tools["DBUS_SESSION_BUS_ADDRESS"] = bus_address_;
    return tools;
}

std::string KwinTestDesktop::gdbus(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv{"gdbus", "call", "--session", "--timeout", "10", "--dest", "org.kde.KWin"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return run_tool(argv, tool_environment(), scratch_.path(), tool_wait);
}

std::string KwinTestDesktop::compositing_type() const {
    const std::string reply = gdbus({"--object-path", "/Compositor", "--method", "org.freedesktop.DBus.Properties.Get",
                                     "org.kde.kwin.Compositing", "compositingType"});
    std::smatch match;
    // (<'gl2'>,)
    if (!std::regex_search(reply, match, std::regex("'([^']*)'"))) {
        throw std::runtime_error("KWin's compositing type reads as " + reply);
    }
    return match[1].str();
}

std::string KwinTestDesktop::run_script(const std::string& body) {
    const std::string tag = "jackpot-e2e-" + std::to_string(++scripts_run_);
    const std::string path = scratch_.path() + "/" + tag + ".js";
    std::ofstream script(path);
    script << "function report(value) { print(" << js_string(tag + " ") << " + JSON.stringify(value)); }\n"
           << "(function () {\n"
           << body << "})();\n";
    script.close();
    if (!script) throw std::runtime_error("cannot write the KWin script " + path);
    gdbus({"--object-path", "/Scripting", "--method", "org.kde.kwin.Scripting.loadScript", path, tag});
    // start() runs the scripts loaded and not yet running: this one.
    gdbus({"--object-path", "/Scripting", "--method", "org.kde.kwin.Scripting.start"});
    const std::regex line("js: " + tag + " ([^\n]*)\n");
    std::smatch match;
    std::string printed;
    const auto reported = [&] {
        printed = compositor_->stderr_text();
        return std::regex_search(printed, match, line);
    };
    const bool done = testing::wait_until(reported, tool_wait, poll_interval);
    gdbus({"--object-path", "/Scripting", "--method", "org.kde.kwin.Scripting.unloadScript", tag});
    if (!done) {
        throw std::runtime_error("the KWin script " + path + " reported nothing within " +
                                 std::to_string(tool_wait.count()) + " s; " + compositor_->stderr_for_report());
    }
    return match[1].str();
}

std::optional<KwinWindow> KwinTestDesktop::window_of(pid_t pid) {
    const Json found = Json::parse(run_script(
        std::string(window_list_js) +
        "const active = workspace.activeWindow !== undefined ? workspace.activeWindow : workspace.activeClient;\n"
        "const found = [];\n"
        "for (const window of windows) {\n"
        "    if (window.pid !== " +
        std::to_string(pid) +
        ") continue;\n"
        // KWin 5 has no clientGeometry: its bufferGeometry is the surface's,
        // which is the client area with server-side decorations.
        "    const client = window.clientGeometry !== undefined ? window.clientGeometry : window.bufferGeometry;\n"
        "    const frame = window.frameGeometry;\n"
        "    found.push({id: String(window.internalId), appId: String(window.resourceClass),\n"
        "                caption: String(window.caption), active: window === active,\n"
        "                frame: {x: frame.x, y: frame.y, width: frame.width, height: frame.height},\n"
        "                client: {x: client.x, y: client.y, width: client.width, height: client.height}});\n"
        "}\n"
        "report(found);\n"));
    if (!found.is_array() || found.empty()) return std::nullopt;
    const Json& first = found.front();
    KwinWindow window;
    window.id = first.value("id", "");
    window.app_id = first.value("appId", "");
    window.caption = first.value("caption", "");
    window.frame = area(first.value("frame", Json::object()));
    window.client = area(first.value("client", Json::object()));
    window.active = first.value("active", false);
    return window;
}

void KwinTestDesktop::move_window(const std::string& id, double x, double y) {
    const std::string moved = run_script(std::string(window_list_js) +
                                         "let moved = 0;\n"
                                         "for (const window of windows) {\n"
                                         "    if (String(window.internalId) !== " +
                                         js_string(id) +
                                         ") continue;\n"
                                         "    const frame = window.frameGeometry;\n"
                                         "    window.frameGeometry = {x: " +
                                         decimal(x) + ", y: " + decimal(y) +
                                         ", width: frame.width, height: frame.height};\n"
                                         "    ++moved;\n"
                                         "}\n"
                                         "report(moved);\n");
    if (moved != "1") throw std::runtime_error("KWin moved " + moved + " windows of the id " + id + ", not one");
}

void KwinTestDesktop::close_window(const std::string& id) {
    const std::string closed = run_script(std::string(window_list_js) +
                                          "let closed = 0;\n"
                                          "for (const window of windows) {\n"
                                          "    if (String(window.internalId) !== " +
                                          js_string(id) +
                                          ") continue;\n"
                                          "    window.closeWindow();\n"
                                          "    ++closed;\n"
                                          "}\n"
                                          "report(closed);\n");
    if (closed != "1") throw std::runtime_error("KWin closed " + closed + " windows of the id " + id + ", not one");
}

// KWin writes the image into a pipe whose end goes with the call; it may
// answer the call before it has written all of it, so the pipe is read to its
// end while gdbus waits for the answer.
std::optional<RgbImage> KwinTestDesktop::output_pixels(const KwinArea& area, std::string& problem,
                                                       const std::string& output_directory) const {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe: " + errno_text());
    std::unique_ptr<ChildProcess> call;
    try {
        call = std::make_unique<ChildProcess>(
            std::vector<std::string>{"gdbus", "call", "--session", "--timeout", "10", "--dest", "org.kde.KWin",
                                     "--object-path", "/org/kde/KWin/ScreenShot2", "--method",
                                     "org.kde.KWin.ScreenShot2.CaptureArea", std::to_string(std::lround(area.x)),
                                     std::to_string(std::lround(area.y)), std::to_string(std::lround(area.width)),
                                     std::to_string(std::lround(area.height)),
                                     "{'include-cursor': <false>, 'native-resolution': <true>}", "@h 3"},
            tool_environment(), output_directory, "gdbus", ends[1]);
    } catch (...) {
        ::close(ends[0]);
        ::close(ends[1]);
        throw;
    }
    ::close(ends[1]);
    std::string data;
    const testing::Deadline deadline(tool_wait);
    for (bool open = true; open && !deadline.passed();) {
        pollfd readable{ends[0], POLLIN, 0};
        if (::poll(&readable, 1, static_cast<int>(deadline.left().count())) <= 0) continue;
        char buffer[65536];
        const ssize_t got = ::read(ends[0], buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) open = false;
        if (got > 0) data.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(ends[0]);
    const auto end = call->wait_end(deadline.left());
    if (!end || !end->exited || end->status != 0) {
        problem = "KWin took no screenshot: gdbus " + (end ? end->describe() : "did not end") + "; " +
                  call->stderr_for_report();
        return std::nullopt;
    }
    const std::string reply = call->stdout_text();
    const auto width = reply_number(reply, "width");
    const auto height = reply_number(reply, "height");
    const auto stride = reply_number(reply, "stride");
    const auto format = reply_number(reply, "format");
    if (!width || !height || !stride || !format || !is_32_bit_rgb(*format) || *stride < *width * 4) {
        problem = "KWin's screenshot is of a size or format not read here: " + reply;
        return std::nullopt;
    }
    if (data.size() < static_cast<std::size_t>(*stride) * *height) {
        problem = "KWin's screenshot of " + std::to_string(*width) + " by " + std::to_string(*height) + " pixels is " +
                  std::to_string(data.size()) + " bytes, not " + std::to_string(*stride * *height);
        return std::nullopt;
    }
    RgbImage image{static_cast<int>(*width), static_cast<int>(*height), {}};
    image.pixels.reserve(static_cast<std::size_t>(*width) * *height);
    for (std::uint32_t y = 0; y < *height; ++y) {
        for (std::uint32_t x = 0; x < *width; ++x) {
            std::uint32_t pixel;
            std::memcpy(&pixel, &data[static_cast<std::size_t>(y) * *stride + x * 4], sizeof(pixel));
            image.pixels.push_back(pixel & 0xFFFFFF);
        }
    }
    return image;
}

std::unique_ptr<ProgramWindow> KwinTestDesktop::program_window(const std::string& output_directory) {
    return std::make_unique<KwinProgramWindow>(*this, runtime_directory_ + "/" + socket_name_, output_directory);
}

}  // namespace jackpot::e2e
