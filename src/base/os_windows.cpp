// The operating system on Windows: the program's file from GetModuleFileNameW,
// handed on as UTF-8; the clock's counters are the system's own
// QueryPerformanceFrequency, QueryPerformanceCounter and GetTickCount; the
// usable processors are those of the process's affinity mask.
#include "base/os.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <bit>
#include <vector>

namespace jackpot::os {

std::string running_program_path() {
    // A path may be longer than MAX_PATH; grow the buffer until it fits.
    std::vector<wchar_t> wide(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, wide.data(), static_cast<DWORD>(wide.size()));
        if (length == 0) return {};
        if (length < wide.size()) {
            wide.resize(length);
            break;
        }
        if (wide.size() >= 32768) return {};
        wide.resize(wide.size() * 2);
    }
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string path(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), path.data(), bytes, nullptr, nullptr);
    return path;
}

std::int64_t query_performance_frequency() {
    LARGE_INTEGER frequency{};
    if (!QueryPerformanceFrequency(&frequency)) return 0;
    return frequency.QuadPart;
}

std::int64_t query_performance_counter() {
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);  // its result code is not examined
    return counter.QuadPart;
}

std::uint32_t get_tick_count() { return GetTickCount(); }

int usable_processors() {
    // The mask covers the process's processor group (up to 64 processors).
    DWORD_PTR process_mask = 0;
    DWORD_PTR system_mask = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask)) return 0;
    return std::popcount(static_cast<unsigned long long>(process_mask));
}

}  // namespace jackpot::os
