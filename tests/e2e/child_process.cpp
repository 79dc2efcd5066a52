// Starting, watching and ending the programs the end-to-end tests run. A child
// is made with fork and execve; between the two it only does what is safe in a
// forked copy of the test process (descriptor plumbing and prctl), and an exec
// failure comes back through a close-on-exec pipe as its errno.
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/bounded_wait.h"

// Read by build_environment, which takes the test process's own variables as the base of each
// child's environment.
extern char** environ;

namespace jackpot::e2e {

namespace {

std::string errno_text(int error) { return std::strerror(error); }

}  // namespace

// A name with a slash is used as given; otherwise each PATH entry is tried in turn, an empty entry
// meaning the current directory. For example, PATH "/usr/bin::/bin" tries /usr/bin/name, then
// ./name, then /bin/name. With PATH unset, a default list is searched.
std::string find_program(const std::string& name) {
    if (name.find('/') != std::string::npos) return name;
    const char* path = std::getenv("PATH");
    std::stringstream directories(path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin");
    std::string directory;
    while (std::getline(directories, directory, ':')) {
        std::string candidate = directory.empty() ? std::string(".") : directory;
        candidate += '/';
        candidate += name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    throw std::runtime_error("cannot start " + name + ": not found on PATH");
}

namespace {

// The result is sorted by name because it comes from a std::map. An entry of environ without '='
// is dropped, and when a name appears twice the first value wins because emplace keeps it. Changes
// are applied afterwards, so they override or remove inherited variables.
std::vector<std::string> build_environment(const EnvironmentChanges& changes) {
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const auto equals = text.find('=');
        if (equals == std::string::npos) continue;
        variables.emplace(text.substr(0, equals), text.substr(equals + 1));
    }
    for (const auto& [name, value] : changes) {
        if (value) {
            variables[name] = *value;
        } else {
            variables.erase(name);
        }
    }
    std::vector<std::string> result;
    for (const auto& [name, value] : variables) result.push_back(name + "=" + value);
    return result;
}

// The pointers point into `strings`, so that vector must stay alive and unresized while they are
// used. The trailing nullptr ends the list as execve requires.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (auto& s : strings) result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

// Numbers each child's output files, so two children with the same label in one directory do not
// overwrite each other's files. It is atomic, so children started at the same time get distinct
// numbers.
std::atomic<int> output_counter{0};

}  // namespace

EnvironmentChanges in_tool_locale(EnvironmentChanges changes) {
    changes["LC_ALL"] = "C.UTF-8";
    return changes;
}

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string ProcessEnd::describe() const {
    if (exited) return "exited with status " + std::to_string(status);
    return "was killed by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const EnvironmentChanges& environment,
                           const std::string& output_directory, const std::string& label, int inherited_fd)
    : label_(label) {
    if (argv.empty()) throw std::invalid_argument("a child process needs a program");
    // For example, the second child started with label "tool" writes tool-2.stdout and
    // tool-2.stderr.
    const int number = ++output_counter;
    stdout_path_ = output_directory + "/" + label + "-" + std::to_string(number) + ".stdout";
    stderr_path_ = output_directory + "/" + label + "-" + std::to_string(number) + ".stderr";

    // Everything the child needs is built before fork, because the child may only make
    // async-signal-safe calls and so cannot allocate.
    const std::string program = find_program(argv[0]);
    std::vector<std::string> arguments = argv;
    std::vector<std::string> variables = build_environment(environment);
    std::vector<char*> argument_pointers = pointers(arguments);
    std::vector<char*> variable_pointers = pointers(variables);

    // O_CLOEXEC keeps these descriptors out of other programs; dup2 onto 0, 1 and 2 in the child
    // gives copies without the flag.
    const int out = ::open(stdout_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int err = ::open(stderr_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    int status_pipe[2] = {-1, -1};
    // errno is saved before the close calls, which could change it.
    if (out < 0 || err < 0 || in < 0 || ::pipe2(status_pipe, O_CLOEXEC) != 0) {
        const int error = errno;
        for (int fd : {out, err, in, status_pipe[0], status_pipe[1]}) {
            if (fd >= 0) ::close(fd);
        }
        throw std::runtime_error("cannot start " + label + ": " + errno_text(error));
    }
    // Taken before fork, so the child can tell whether this process died before PR_SET_PDEATHSIG
    // took hold.
    const pid_t parent = ::getpid();

    pid_ = ::fork();
    if (pid_ == 0) {
        // The child: only async-signal-safe calls from here to execve.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent ended between fork and prctl, the death signal would never come, so the
        // child gives up at once.
        if (::getppid() != parent) ::_exit(127);
        ::setpgid(0, 0);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        unsigned first_closed = 3;
        if (inherited_fd >= 0) {
            // dup2 of a descriptor onto itself leaves its close-on-exec flag set, so a descriptor
            // that is already 3 has the flag cleared with fcntl instead.
            if (inherited_fd == 3) {
                ::fcntl(3, F_SETFD, 0);
            } else {
                ::dup2(inherited_fd, 3);
            }
            first_closed = 4;
        }
        // Keep only the status pipe's write end among the rest; it closes on exec.
        if (status_pipe[1] >= static_cast<int>(first_closed)) {
            // Closes every descriptor from first_closed up, except the status pipe's write end.
            // For example, with the write end at 7 and first_closed 4, this closes 4 to 6 and then
            // 8 upward.
            if (status_pipe[1] > static_cast<int>(first_closed)) ::close_range(first_closed, status_pipe[1] - 1, 0);
            ::close_range(status_pipe[1] + 1, ~0U, 0);
        } else {
            ::close_range(first_closed, ~0U, 0);
        }
        ::execve(program.c_str(), argument_pointers.data(), variable_pointers.data());
        // execve returns only on failure; the errno goes to the parent through the pipe.
        const int error = errno;
        [[maybe_unused]] auto written = ::write(status_pipe[1], &error, sizeof error);
        ::_exit(127);
    }
    // Saved before the close calls below can change errno.
    const int fork_error = errno;
    ::close(out);
    ::close(err);
    ::close(in);
    ::close(status_pipe[1]);
    if (pid_ < 0) {
        ::close(status_pipe[0]);
        throw std::runtime_error("cannot start " + label + ": fork failed: " + errno_text(fork_error));
    }
    // The parent has closed its own write end, so read returns 0 once exec succeeds and the
    // child's end closes on exec. It returns a whole int only when exec failed.
    int exec_error = 0;
    ssize_t got;
    do {
        got = ::read(status_pipe[0], &exec_error, sizeof exec_error);
    } while (got < 0 && errno == EINTR);
    ::close(status_pipe[0]);
    if (got == static_cast<ssize_t>(sizeof exec_error)) {
        // A blocking reap is enough here, because the child calls _exit right after writing.
        reap(true);
        throw std::runtime_error("cannot start " + label + " (" + program + "): " + errno_text(exec_error));
    }
}

ChildProcess::~ChildProcess() {
    // A zero grace sends SIGKILL at once.
    if (pid_ > 0 && !end_) stop(SIGKILL, std::chrono::milliseconds(0));
}

// The end is cached in end_, because once waitpid has reaped the child it cannot report on that
// pid again. Returns false while the child runs, or when waitpid fails with anything other than
// EINTR.
bool ChildProcess::reap(bool block) {
    if (end_) return true;
    int status = 0;
    pid_t got;
    do {
        got = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (got < 0 && errno == EINTR);
    if (got != pid_) return false;
    ProcessEnd result;
    if (WIFEXITED(status)) {
        result.exited = true;
        result.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    end_ = result;
    return true;
}

bool ChildProcess::running() { return !reap(false); }

std::optional<ProcessEnd> ChildProcess::wait_end(std::chrono::milliseconds timeout) {
    // Polls every 5 ms with a non-blocking reap.
    if (!testing::wait_until([this] { return reap(false); }, timeout, std::chrono::milliseconds(5))) {
        return std::nullopt;
    }
    return end_;
}

ProcessEnd ChildProcess::stop(int signal, std::chrono::milliseconds grace) {
    // A process that has already ended is not signalled again; its cached end is returned.
    if (!reap(false)) {
        ::kill(pid_, signal);
        if (!wait_end(grace)) {
            ::kill(pid_, SIGKILL);
            // After SIGKILL, a blocking reap is needed so that end_ is set before it is
            // dereferenced.
            reap(true);
        }
    }
    return *end_;
}

std::string ChildProcess::stdout_text() const { return file_text(stdout_path_); }

std::string ChildProcess::stderr_text() const { return file_text(stderr_path_); }

std::string ChildProcess::stderr_for_report() const {
    const std::string text = stderr_text();
    if (text.empty()) return "(nothing on stderr)";
    return label_ + " stderr:\n" + text;
}

std::string run_tool(const std::vector<std::string>& argv, const EnvironmentChanges& environment,
                     const std::string& output_directory, std::chrono::milliseconds timeout) {
    // The command string below is built only for failure messages.
    ChildProcess tool(argv, environment, output_directory, "tool");
    std::string command;
    for (const auto& word : argv) command += (command.empty() ? "" : " ") + word;
    const auto end = tool.wait_end(timeout);
    if (!end) {
        tool.stop(SIGKILL, std::chrono::milliseconds(0));
        throw std::runtime_error("`" + command + "` did not finish within " + std::to_string(timeout.count()) +
                                 " ms; " + tool.stderr_for_report());
    }
    if (!end->exited || end->status != 0) {
        throw std::runtime_error("`" + command + "` " + end->describe() + "; " + tool.stderr_for_report());
    }
    return tool.stdout_text();
}

TemporaryDirectory::TemporaryDirectory(const std::string& prefix) {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; mkdtemp replaces the trailing XXXXXX in place.
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary directory from " + pattern + ": " + errno_text(errno));
    }
    path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
    // Errors are ignored so the destructor never throws.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace jackpot::e2e
