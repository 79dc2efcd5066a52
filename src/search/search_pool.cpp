/*
 * Keeps threads - 1 worker threads parked on one condition variable: start() stores the work,
 * bumps generation_ and sets running_, each worker runs it once and counts running_ down, and
 * finish() waits for zero; the destructor finishes, then sets closing_ and joins.
 */
#include "search/search_pool.h"

#include <utility>

namespace jackpot {

SearchPool::SearchPool(int threads) {
    for (int k = 1; k < threads; ++k) workers_.emplace_back([this] { serve(); });
}

SearchPool::~SearchPool() {
    // Waits out any work still running, so workers are idle when closing_ ends them.
    finish();
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

void SearchPool::start(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        work_ = std::move(work);
        ++generation_;
        running_ = static_cast<int>(workers_.size());
    }
    changed_.notify_all();
}

void SearchPool::finish() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return running_ == 0; });
    work_ = nullptr;
}

void SearchPool::serve() {
    // The last generation this worker ran; each start() wakes it for exactly one run.
    std::uint64_t done = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return closing_ || generation_ != done; });
        if (closing_) return;
        done = generation_;
        // Read without the lock: finish() clears work_ only once running_ is zero.
        const std::function<void()>& work = work_;
        lock.unlock();
        work();
        lock.lock();
        if (--running_ == 0) changed_.notify_all();
    }
}

}  // namespace jackpot
