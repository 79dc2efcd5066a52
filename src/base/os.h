// What the program asks of the operating system itself, apart from the window:
// the file it runs from (for the window's title), the counters the seconds
// clock reads and the processors the program may run on. One implementation per operating system (os_linux.cpp,
// os_windows.cpp); the build takes the one for its target. No other file of
// the program calls the operating system for these.
#pragma once

#include <cstdint>
#include <string>

namespace jackpot::os {

// The full path of the running program's file, UTF-8; empty when the system
// does not say.
std::string running_program_path();

// The performance counter under the names the clock is built around. Its
// frequency in ticks per second, 0 when there is no such counter; its value,
// counted from the counter's own origin (never from program start).
std::int64_t query_performance_frequency();
std::int64_t query_performance_counter();

// Milliseconds since the system started, modulo 2^32.
std::uint32_t get_tick_count();

// How many processors this process may run on (its affinity: fewer than the
// machine has when it is confined to some, as by taskset or a container's
// processor set); 0 when the system does not say.
int usable_processors();

}  // namespace jackpot::os
