// The screen lock as a capability that clang's thread-safety analysis
// (-Wthread-safety) follows (base/thread_annotations.h).
#pragma once

#include <mutex>

#include "base/thread_annotations.h"

namespace jackpot {

// The screen lock. Recursive underneath: the program side may take it again
// while it holds it, as nested screen_lock calls do. The analysis has no notion
// of nesting, so the code it checks takes the lock once per operation and lets
// the functions it calls require it instead.
//
// Only Screen takes and lets go of it (Screen::lock, Screen::unlock and the
// ScreenLock guard); everyone else names it, through Screen::mutex, in
// annotations only.
class CAPABILITY("mutex") ScreenMutex {
private:
    friend class Screen;

    void lock() ACQUIRE() { mutex_.lock(); }
    void unlock() RELEASE() { mutex_.unlock(); }

    std::recursive_mutex mutex_;
};

}  // namespace jackpot
