// The operating system on Linux: the program's file from /proc/self/exe; the
// performance counter is CLOCK_MONOTONIC in nanoseconds (a frequency of
// 1,000,000,000 whatever resolution the kernel reports: the values are
// nanoseconds in any case, only their steps are coarser without high-resolution
// timers); the tick count is CLOCK_BOOTTIME in whole milliseconds; the usable
// processors are those of the process's affinity mask.
#include "base/os.h"

#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <climits>

namespace jackpot::os {

namespace {

constexpr std::int64_t nanoseconds_per_second = 1'000'000'000;

}  // namespace

std::string running_program_path() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

std::int64_t query_performance_frequency() {
    timespec now{};
    return clock_gettime(CLOCK_MONOTONIC, &now) == 0 ? nanoseconds_per_second : 0;
}

std::int64_t query_performance_counter() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * nanoseconds_per_second + now.tv_nsec;
}

std::uint32_t get_tick_count() {
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0) return 0;
    const std::uint64_t milliseconds =
        static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1'000'000u;
    return static_cast<std::uint32_t>(milliseconds);
}

int usable_processors() {
    // The mask for up to 1024 processors; on a machine with more the call
    // fails and the system is taken as not saying.
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof mask, &mask) != 0) return 0;
    return CPU_COUNT(&mask);
}

}  // namespace jackpot::os
