// The operating system's calls as the system in use makes them: the counters
// of the clock, the running program's file and the processors it may use.
#include "base/os.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <sched.h>
#include <time.h>
#endif

namespace jackpot {
namespace {

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

#if defined(_WIN32)

TEST(WindowsCountersTest, AreTheSystemsPerformanceCounterAndTickCount) {
    LARGE_INTEGER frequency{};
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(os::query_performance_frequency(), frequency.QuadPart);
    LARGE_INTEGER before{};
    LARGE_INTEGER after{};
    QueryPerformanceCounter(&before);
    const std::int64_t counter = os::query_performance_counter();
    QueryPerformanceCounter(&after);
    EXPECT_GE(counter, before.QuadPart);
    EXPECT_LE(counter, after.QuadPart);
    EXPECT_LE(os::get_tick_count() - GetTickCount(), 1000u);
}

TEST(RunningProgramTest, IsTheTestsOwnExecutable) {
    EXPECT_TRUE(ends_with(os::running_program_path(), "jackpot_tests.exe")) << os::running_program_path();
}

TEST(UsableProcessorsTest, AreSomeOfTheMachinesProcessors) {
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    EXPECT_GE(os::usable_processors(), 1);
    EXPECT_LE(os::usable_processors(), static_cast<int>(system.dwNumberOfProcessors));
}

#else

std::int64_t monotonic_nanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The counter counts nanoseconds at a frequency of 1,000,000,000 whatever
// resolution the kernel reports, so readings never step in coarser units than
// the monotonic clock itself.
TEST(LinuxCountersTest, TheCounterIsTheMonotonicClockInNanoseconds) {
    EXPECT_EQ(os::query_performance_frequency(), 1'000'000'000);
    const std::int64_t before = monotonic_nanoseconds();
    const std::int64_t counter = os::query_performance_counter();
    const std::int64_t after = monotonic_nanoseconds();
    EXPECT_GE(counter, before);
    EXPECT_LE(counter, after);
}

TEST(LinuxCountersTest, TheTickCountIsMillisecondsSinceSystemStart) {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const std::uint64_t milliseconds = static_cast<std::uint64_t>(now.tv_sec) * 1000u + now.tv_nsec / 1'000'000;
    const std::uint32_t ticks = os::get_tick_count();
    EXPECT_LE(static_cast<std::uint32_t>(ticks - static_cast<std::uint32_t>(milliseconds)), 1000u);
}

TEST(RunningProgramTest, IsTheTestsOwnExecutable) {
    EXPECT_TRUE(ends_with(os::running_program_path(), "/jackpot_tests")) << os::running_program_path();
}

// Confined to one processor (as taskset -c confines a program), the program
// may use one; set free again, all it had.
TEST(UsableProcessorsTest, FollowTheAffinityMask) {
    cpu_set_t before;
    CPU_ZERO(&before);
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    const int allowed = CPU_COUNT(&before);
    EXPECT_EQ(os::usable_processors(), allowed);
    int first = 0;
    while (!CPU_ISSET(first, &before)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const int confined = os::usable_processors();
    ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
    EXPECT_EQ(confined, 1);
    EXPECT_EQ(os::usable_processors(), allowed);
}

#endif

}  // namespace
}  // namespace jackpot
