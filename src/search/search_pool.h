// The threads the draw search runs on besides the program thread, kept from
// one search to the next: started with the program (or a test), each waits
// for a search's work, does it, and waits again; all are ended and joined
// when the pool goes, on every way out of the program. A search started on
// threads of the moment would lose part of its first milliseconds to the
// system placing them on the cores.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace jackpot {

class SearchPool {
public:
    // A pool for a search on `threads` threads: threads - 1 workers.
    explicit SearchPool(int threads);
    ~SearchPool();
    SearchPool(const SearchPool&) = delete;
    SearchPool& operator=(const SearchPool&) = delete;

    // The threads a search on this pool runs on, the program thread included.
    int threads() const { return static_cast<int>(workers_.size()) + 1; }

    // Runs `work` once on every worker and returns at once; finish() waits
    // until every worker has returned from it. `work` must not throw.
    void start(std::function<void()> work);
    void finish();

private:
    void serve();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> work_;
    std::uint64_t generation_ = 0;
    int running_ = 0;
    bool closing_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace jackpot
