// Draws per second of the two searches, gathered by their benchmarks and printed
// by the benchmark executable as its last line.
#pragma once

namespace jackpot::bench {

struct SearchRate {
    double draws = 0.0;
    double seconds = 0.0;  // processor time of the thread
    double per_second() const { return seconds > 0.0 ? draws / seconds : 0.0; }
};

struct SearchSummary {
    SearchRate fast;
    SearchRate literal;
};

SearchSummary& search_summary();

}  // namespace jackpot::bench
