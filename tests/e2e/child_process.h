// A program started by the end-to-end tests: the program under test, the X
// server, the window manager or an input tool. It runs with an environment of
// the caller's choosing, its standard input from /dev/null and its standard
// output and error in files, and it dies with the test process (so nothing is
// left running if the tests are killed). Every wait is bounded.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace jackpot::e2e {

// How a process ended.
struct ProcessEnd {
    bool exited = false;  // exited by itself; otherwise killed by `signal`
    int status = 0;       // the exit status, when `exited`
    int signal = 0;       // the signal that ended it, when not `exited`

    std::string describe() const;
};

// Changes to the test process's environment for a child: a value sets the
// variable, std::nullopt removes it.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

class ChildProcess {
public:
    // Starts `argv[0]` (a path, or a name looked up in PATH) with the given
    // arguments. Its output goes to files in `output_directory`, named after
    // `label`. `inherited_fd`, when not -1, is handed to the child as
    // descriptor 3. Throws std::runtime_error when the program cannot start.
    ChildProcess(const std::vector<std::string>& argv, const EnvironmentChanges& environment,
                 const std::string& output_directory, const std::string& label, int inherited_fd = -1);
    ~ChildProcess();  // kills the process if it still runs, and reaps it

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    const std::string& label() const { return label_; }

    // Whether the process has not ended yet (reaps it if it has).
    bool running();
    // Waits up to `timeout` for the process to end; std::nullopt if it still runs.
    std::optional<ProcessEnd> wait_end(std::chrono::milliseconds timeout);
    // How it ended, once it has (std::nullopt while it runs).
    const std::optional<ProcessEnd>& end() const { return end_; }
    // Ends the process: `signal` first, then SIGKILL if it has not ended within
    // `grace`. Returns how it ended.
    ProcessEnd stop(int signal, std::chrono::milliseconds grace);

    // What the process has written so far.
    std::string stdout_text() const;
    std::string stderr_text() const;
    // Its stderr, for failure messages: "(nothing on stderr)" when empty.
    std::string stderr_for_report() const;

private:
    bool reap(bool block);

    std::string label_;
    std::string stdout_path_;
    std::string stderr_path_;
    pid_t pid_ = -1;
    std::optional<ProcessEnd> end_;
};

// Runs a short-lived tool to completion within `timeout` and returns what it
// wrote on stdout; throws std::runtime_error, quoting its stderr, if it fails
// or overruns.
std::string run_tool(const std::vector<std::string>& argv, const EnvironmentChanges& environment,
                     const std::string& output_directory, std::chrono::milliseconds timeout);

// `changes` for a tool the tests run, in a UTF-8 locale of its own: the tools
// read and write UTF-8 whatever locale the tests were started in (none at
// all, from cron or env -i); C.UTF-8 is on every Debian.
EnvironmentChanges in_tool_locale(EnvironmentChanges changes);

// The file that runs as `name`: `name` itself when it holds a slash, otherwise
// the first executable of that name on PATH. Throws std::runtime_error when
// there is none.
std::string find_program(const std::string& name);

// The whole content of a file, as bytes; empty when it cannot be read.
std::string file_text(const std::string& path);

// Makes a fresh private directory under $TMPDIR (or /tmp) and removes it with
// everything in it when destroyed.
class TemporaryDirectory {
public:
    explicit TemporaryDirectory(const std::string& prefix);
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace jackpot::e2e
