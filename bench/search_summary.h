// Draws per second of the searches, measured side by side by the search
// comparison benchmark and printed by the benchmark executable as its last line.
#pragma once

#include <algorithm>
#include <vector>

namespace jackpot::bench {

// Rates of pieces of searching: short stretches of about 10 ms of the thread's
// processor time, or rounds of whole searches. On a shared virtual machine a
// piece now and then loses much of its time to other work; the median piece
// shows the search's own speed.
struct SearchRate {
    std::vector<double> stretch_rates;  // draws per second

    void add(double draws, double seconds) {
        if (seconds > 0.0) stretch_rates.push_back(draws / seconds);
    }
    double median() const {
        if (stretch_rates.empty()) return 0.0;
        std::vector<double> sorted = stretch_rates;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t middle = sorted.size() / 2;
        return sorted.size() % 2 != 0 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2.0;
    }
};

struct SearchSummary {
    // The one-thread search and the literal one, in the thread's processor
    // time.
    SearchRate fast;
    SearchRate literal;
    // The search on every hardware thread and on one: rounds of whole
    // searches in elapsed time, taking turns.
    int threads = 0;
    SearchRate all_threads;
    SearchRate one_thread;
};

SearchSummary& search_summary();

}  // namespace jackpot::bench
