// Starts and stops the tests' Wayland compositor, and reaches the program's
// window on it. sway makes its sockets in its runtime folder as it starts: the
// Wayland socket for clients, then the IPC socket; its output appears once the
// headless backend runs, which the IPC shows. Each step waits at most a few
// seconds and names what it waited for when it gives up.
#include "wayland_test_desktop.h"

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "shared_desktop.h"
#include "support/bounded_wait.h"

namespace jackpot::e2e {

namespace {

constexpr auto start_timeout = std::chrono::seconds(10);
constexpr auto stop_grace = std::chrono::milliseconds(2000);
constexpr auto tool_wait = std::chrono::seconds(10);
constexpr auto poll_interval = std::chrono::milliseconds(10);

// wtype makes a new virtual keyboard, with a keymap of its own, on every call;
// keys sent before the client has taken that keymap are lost. Each call waits
// this long before its first key.
constexpr int keyboard_settle_ms = 200;
// A key held down (key_down) is let go after this long by the same call, as
// the virtual keyboard ends with it.
constexpr int key_hold_ms = 1000;

[[maybe_unused]] const ::testing::Environment* const registered =
    ::testing::AddGlobalTestEnvironment(new SharedDesktop<WaylandTestDesktop>::StopAtTheEnd);

std::string errno_text() { return std::strerror(errno); }

void make_folder(const std::string& path, mode_t mode) {
    if (::mkdir(path.c_str(), mode) != 0 || ::chmod(path.c_str(), mode) != 0) {
        throw std::runtime_error("cannot make the folder " + path + ": " + errno_text());
    }
}

// The user an unprivileged compositor runs as when the tests run as root.
struct Account {
    uid_t uid;
    gid_t gid;
};

std::optional<Account> unprivileged_account() {
    if (::geteuid() != 0) return std::nullopt;
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) {
        throw std::runtime_error("sway refuses to run as root, and there is no user nobody to run it as");
    }
    return Account{nobody->pw_uid, nobody->pw_gid};
}

using Json = nlohmann::json;

Rectangle rectangle(const Json& value) {
    return Rectangle{value.value("x", 0), value.value("y", 0), value.value("width", 0), value.value("height", 0)};
}

// A text member of a node, "" where sway gives null (the app id of a window
// that has none, the name of one with no title yet) or leaves it out.
std::string text_member(const Json& node, const char* key) {
    const auto found = node.find(key);
    return found != node.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Looks through `node` and the nodes below it for the window of `pid`.
std::optional<CompositorWindow> find_window(const Json& node, pid_t pid, bool floating) {
    // Windows are the containers with a client's process id.
    if (node.value("pid", -1) == pid) {
        const Rectangle outer = rectangle(node.value("rect", Json::object()));
        const Rectangle inner = rectangle(node.value("window_rect", Json::object()));
        CompositorWindow window;
        window.id = node.value("id", 0L);
        window.app_id = text_member(node, "app_id");
        window.name = text_member(node, "name");
        window.content = Rectangle{outer.x + inner.x, outer.y + inner.y, inner.width, inner.height};
        window.floating = floating;
        window.focused = node.value("focused", false);
        window.visible = node.value("visible", false);
        window.inhibit_idle = node.value("inhibit_idle", false);
        return window;
    }
    for (const char* list : {"nodes", "floating_nodes"}) {
        const auto children = node.find(list);
        if (children == node.end()) continue;
        for (const Json& child : *children) {
            if (auto found = find_window(child, pid, std::string(list) == "floating_nodes")) return found;
        }
    }
    return std::nullopt;
}

// A binary PPM (P6) of 8-bit channels, as grim writes it.
std::optional<RgbImage> read_ppm(const std::string& data, std::string& problem) {
    std::istringstream header(data.substr(0, 64));  // "P6\n1280 960\n255\n"
    std::string magic;
    int width = 0;
    int height = 0;
    int maximum = 0;
    header >> magic >> width >> height >> maximum;
    if (!header || magic != "P6" || maximum != 255 || width <= 0 || height <= 0) {
        problem = "grim did not give a PPM of 8-bit channels (" + std::to_string(data.size()) + " bytes)";
        return std::nullopt;
    }
    // One blank after the maximum, then the pixels.
    const std::size_t start = static_cast<std::size_t>(header.tellg()) + 1;
    const std::size_t size = static_cast<std::size_t>(width) * height;
    if (data.size() < start + size * 3) {
        problem = "grim's PPM of " + std::to_string(width) + " by " + std::to_string(height) + " pixels is cut short";
        return std::nullopt;
    }
    RgbImage image{width, height, {}};
    image.pixels.reserve(size);
    const auto byte = [&](std::size_t at) { return static_cast<std::uint32_t>(static_cast<unsigned char>(data[at])); };
    for (std::size_t i = 0; i < size; ++i) {
        const std::size_t at = start + i * 3;
        image.pixels.push_back((byte(at) << 16) | (byte(at + 1) << 8) | byte(at + 2));
    }
    return image;
}

// wtype's arguments that press and let go `keys` ("Return", "shift+q"), or,
// with `hold_ms`, press them, hold them that long and let them go.
std::vector<std::string> wtype_keys(const std::string& keys, std::optional<int> hold_ms = std::nullopt) {
    std::vector<std::string> modifiers;
    std::string rest = keys;
    for (std::size_t plus; (plus = rest.find('+')) != std::string::npos && plus + 1 < rest.size();) {
        const std::string modifier = rest.substr(0, plus);
        modifiers.push_back(modifier == "super" ? "logo" : modifier);
        rest = rest.substr(plus + 1);
    }
    std::vector<std::string> arguments;
    for (const auto& modifier : modifiers) arguments.insert(arguments.end(), {"-M", modifier});
    if (hold_ms) {
        arguments.insert(arguments.end(), {"-P", rest, "-s", std::to_string(*hold_ms), "-p", rest});
    } else {
        arguments.insert(arguments.end(), {"-k", rest});
    }
    for (const auto& modifier : modifiers) arguments.insert(arguments.end(), {"-m", modifier});
    return arguments;
}

class WaylandProgramWindow final : public ProgramWindow {
public:
    WaylandProgramWindow(const WaylandTestDesktop& desktop, std::string output_directory)
        : desktop_(desktop), tools_(desktop.tool_environment()), output_directory_(std::move(output_directory)) {}

    ~WaylandProgramWindow() override {
        if (held_) held_->stop(SIGKILL, std::chrono::milliseconds(0));
    }

    bool find(pid_t pid) override {
        const auto window = desktop_.window_of(pid);
        if (!window || !window->visible || window->content.width <= 0) return false;
        pid_ = pid;
        id_ = window->id;
        return true;
    }

    std::string describe() const override { return "window (container " + std::to_string(id_) + ")"; }

    std::optional<RgbImage> pixels(std::string& problem) override {
        const auto window = desktop_.window_of(pid_);
        if (!window) {
            problem = "the window is gone from the compositor's layout tree";
            return std::nullopt;
        }
        const Rectangle& area = window->content;
        const std::string geometry = std::to_string(area.x) + "," + std::to_string(area.y) + " " +
                                     std::to_string(area.width) + "x" + std::to_string(area.height);
        return read_ppm(run_tool({"grim", "-t", "ppm", "-g", geometry, "-"}, tools_, output_directory_, tool_wait),
                        problem);
    }

    bool focused(std::string& elsewhere) override {
        const auto window = desktop_.window_of(pid_);
        if (window && window->focused) return true;
        elsewhere = window ? "on another window" : "nowhere: the window is gone";
        return false;
    }

    void input(const std::vector<KeyInput>& steps) override {
        std::vector<std::string> arguments{"wtype", "-s", std::to_string(keyboard_settle_ms), "-d", "20"};
        for (const auto& step : steps) {
            if (!step.is_text) {
                const auto keys = wtype_keys(step.value);
                arguments.insert(arguments.end(), keys.begin(), keys.end());
                continue;
            }
            // A text that starts with '-' would read as an option: its
            // leading dashes go as the minus key.
            std::size_t dashes = 0;
            while (dashes < step.value.size() && step.value[dashes] == '-') {
                arguments.insert(arguments.end(), {"-k", "minus"});
                ++dashes;
            }
            if (dashes < step.value.size()) arguments.push_back(step.value.substr(dashes));
        }
        run_tool(arguments, tools_, output_directory_, tool_wait);
    }

    void key_down(const std::string& keys) override {
        if (held_) throw std::logic_error("key_down: keys are held already");
        std::vector<std::string> arguments{"wtype", "-s", std::to_string(keyboard_settle_ms)};
        const auto held = wtype_keys(keys, key_hold_ms);
        arguments.insert(arguments.end(), held.begin(), held.end());
        held_ = std::make_unique<ChildProcess>(arguments, tools_, output_directory_, "wtype");
    }

    void key_up(const std::string& keys) override {
        if (!held_) throw std::logic_error("key_up: no keys are held");
        const auto end = held_->wait_end(std::chrono::milliseconds(key_hold_ms) + tool_wait);
        const std::string report = held_->stderr_for_report();
        held_->stop(SIGKILL, std::chrono::milliseconds(0));
        held_.reset();
        if (!end) throw std::runtime_error("wtype did not let go of " + keys + "; " + report);
        if (!end->exited || end->status != 0) {
            throw std::runtime_error("wtype holding " + keys + " " + end->describe() + "; " + report);
        }
    }

    void close_request() override { desktop_.command("[con_id=" + std::to_string(id_) + "] kill"); }

private:
    const WaylandTestDesktop& desktop_;
    EnvironmentChanges tools_;
    std::string output_directory_;
    pid_t pid_ = -1;
    long id_ = 0;
    std::unique_ptr<ChildProcess> held_;  // the wtype call that holds keys down
};

}  // namespace

WaylandTestDesktop& WaylandTestDesktop::get() {
    return SharedDesktop<WaylandTestDesktop>::get("the Wayland test desktop", [] {
        return std::unique_ptr<WaylandTestDesktop>(new WaylandTestDesktop(OutputSettings{}));
    });
}

std::unique_ptr<WaylandTestDesktop> WaylandTestDesktop::start_private(const OutputSettings& output) {
    return std::unique_ptr<WaylandTestDesktop>(new WaylandTestDesktop(output));
}

WaylandTestDesktop::WaylandTestDesktop(const OutputSettings& output) : output_(output) {
    prepare_folders();
    start_compositor();
    wait_for_sockets();
    check_output();
}

WaylandTestDesktop::~WaylandTestDesktop() {
    if (compositor_) compositor_->stop(SIGTERM, stop_grace);
}

void WaylandTestDesktop::prepare_folders() {
    // An unprivileged compositor passes through the scratch folder to its own
    // folders and reads its configuration there.
    if (::chmod(scratch_.path().c_str(), 0711) != 0) {
        throw std::runtime_error("cannot open " + scratch_.path() + " to other users: " + errno_text());
    }
    runtime_directory_ = scratch_.path() + "/runtime";
    home_directory_ = scratch_.path() + "/home";
    config_file_ = scratch_.path() + "/sway-config";
    make_folder(runtime_directory_, 0700);
    make_folder(home_directory_, 0700);
    if (const auto account = unprivileged_account()) {
        for (const auto& folder : {runtime_directory_, home_directory_}) {
            if (::chown(folder.c_str(), account->uid, account->gid) != 0) {
                throw std::runtime_error("cannot hand " + folder + " to the user nobody: " + errno_text());
            }
        }
    }
    // Only the headless output, at the size and scale asked for; no
    // Xwayland, so that the program can only take the Wayland way.
    std::ofstream config(config_file_);
    config << "xwayland disable\n"
           << "output HEADLESS-1 resolution " << output_.width << "x" << output_.height << " scale " << output_.scale
           << "\n";
    config.close();
    if (!config || ::chmod(config_file_.c_str(), 0644) != 0) {
        throw std::runtime_error("cannot write sway's configuration " + config_file_);
    }
}

void WaylandTestDesktop::start_compositor() {
    std::vector<std::string> argv;
    if (const auto account = unprivileged_account()) {
        // setpriv changes the user, which clears the parent-death signal; it
        // sets it again, so that the compositor still dies with the tests.
        argv = {find_program("setpriv"),
                "--reuid=" + std::to_string(account->uid),
                "--regid=" + std::to_string(account->gid),
                "--clear-groups",
                "--pdeathsig",
                "KILL"};
    }
    // Nothing of the tests' environment (a DISPLAY, a WAYLAND_DISPLAY) reaches
    // the compositor, whose backend is chosen here.
    argv.insert(argv.end(),
                {find_program("env"), "-i", "XDG_RUNTIME_DIR=" + runtime_directory_, "HOME=" + home_directory_,
                 "LC_ALL=C.UTF-8", "PATH=/usr/bin:/bin", "WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1",
                 "WLR_RENDERER=pixman", find_program("sway"), "-c", config_file_});
    compositor_ = std::make_unique<ChildProcess>(argv, EnvironmentChanges{}, scratch_.path(), "sway");
}

void WaylandTestDesktop::wait_for_sockets() {
    const auto sockets_made = [this] {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(runtime_directory_, error)) {
            const std::string name = entry.path().filename().string();
            if (!entry.is_socket(error)) continue;
            if (name.starts_with("wayland-")) socket_name_ = name;
            if (name.starts_with("sway-ipc.")) ipc_socket_ = entry.path().string();
        }
        return !socket_name_.empty() && !ipc_socket_.empty();
    };
    const auto ended = [this] { return !compositor_->running(); };
    switch (testing::wait_until(sockets_made, ended, start_timeout, poll_interval)) {
    case testing::WaitEnd::condition_met:
        return;
    case testing::WaitEnd::stopped:
        throw std::runtime_error("sway " + compositor_->end()->describe() + " before it made its sockets; " +
                                 compositor_->stderr_for_report());
    case testing::WaitEnd::timed_out:
        break;
    }
    throw std::runtime_error("sway made no " + std::string(socket_name_.empty() ? "Wayland" : "IPC") + " socket in " +
                             runtime_directory_ + " within " + std::to_string(start_timeout.count()) + " s; " +
                             compositor_->stderr_for_report());
}

// The output is there once the backend runs; its size in the compositor's
// units is the mode divided by the scale.
void WaylandTestDesktop::check_output() {
    std::string seen = "no output";
    const auto ready = [&] {
        const Json outputs = Json::parse(swaymsg({"-t", "get_outputs"}));
        for (const Json& output : outputs) {
            const Rectangle area = rectangle(output.value("rect", Json::object()));
            const double scale = output.value("scale", 0.0);
            seen = output.value("name", "?") + " of " + std::to_string(area.width) + "x" + std::to_string(area.height) +
                   " at scale " + std::to_string(scale);
            if (scale == output_.scale && area.width * output_.scale == output_.width &&
                area.height * output_.scale == output_.height) {
                return true;
            }
        }
        return false;
    };
    if (testing::wait_until(
            ready, [this] { return !compositor_->running(); }, start_timeout, poll_interval) !=
        testing::WaitEnd::condition_met) {
        throw std::runtime_error("sway's output did not become " + std::to_string(output_.width) + "x" +
                                 std::to_string(output_.height) + " at scale " + std::to_string(output_.scale) +
                                 " within " + std::to_string(start_timeout.count()) + " s; it shows " + seen + "; " +
                                 compositor_->stderr_for_report());
    }
}

std::string WaylandTestDesktop::swaymsg(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv{"swaymsg", "-s", ipc_socket_, "-r"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return run_tool(argv, tool_environment(), scratch_.path(), tool_wait);
}

EnvironmentChanges WaylandTestDesktop::environment() const {
    return EnvironmentChanges{
        {"WAYLAND_DISPLAY", socket_name_},
        {"XDG_RUNTIME_DIR", runtime_directory_},
        // A session without X: nothing may steer the program to X11.
        {"DISPLAY", std::nullopt},
        {"SDL_VIDEODRIVER", std::nullopt},
    };
}

EnvironmentChanges WaylandTestDesktop::tool_environment() const { return in_tool_locale(environment()); }

std::optional<CompositorWindow> WaylandTestDesktop::window_of(pid_t pid) const {
    return find_window(Json::parse(swaymsg({"-t", "get_tree"})), pid, false);
}

void WaylandTestDesktop::command(const std::string& command) const { swaymsg({"--", command}); }

void WaylandTestDesktop::kill_compositor() {
    if (compositor_) compositor_->stop(SIGKILL, std::chrono::milliseconds(0));
}

std::unique_ptr<ProgramWindow> WaylandTestDesktop::program_window(const std::string& output_directory) {
    return std::make_unique<WaylandProgramWindow>(*this, output_directory);
}

}  // namespace jackpot::e2e
