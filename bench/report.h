// What every benchmark shares: the cores both sides run on, the number of
// pairs, the statistics of a set of runs and the report of interleaved
// pairs (ours, the peer's, ours, ...) with its last line
//   NAME: plavik X UNIT, PEER Y UNIT, ratio R
// where X and Y are each side's median and R the median of the pair ratios
// (ours over the peer's, the spread of the ratios printed before it).
#pragma once
#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

// Minimum, median and maximum of a set of runs.
struct Stats {
    double min = 0, median = 0, max = 0;
};

inline Stats stats(std::vector<double> xs) {
    Stats s;
    if (xs.empty()) return s;
    std::sort(xs.begin(), xs.end());
    s.min = xs.front();
    s.max = xs.back();
    const size_t n = xs.size();
    s.median = n % 2 ? xs[n / 2] : (xs[n / 2 - 1] + xs[n / 2]) / 2;
    return s;
}

inline double median(const std::vector<double>& xs) { return stats(xs).median; }

// With BENCH_CPUS set ("12,13" or "12-13"), this process and every process
// it starts (the program, the peers, the boards) run on those cores only.
// Returns the line that says so; call it first thing in main().
inline std::string pin_cpus() {
    const char* env = std::getenv("BENCH_CPUS");
    if (!env || !*env) return "cores: not pinned (BENCH_CPUS=12,13 pins both sides to two cores)";
    cpu_set_t set;
    CPU_ZERO(&set);
    const std::string s = env;
    size_t at = 0;
    while (at < s.size()) {
        size_t end = s.find(',', at);
        if (end == std::string::npos) end = s.size();
        const std::string part = s.substr(at, end - at);
        const size_t dash = part.find('-');
        const int lo = std::atoi(part.c_str());
        const int hi = dash == std::string::npos ? lo : std::atoi(part.c_str() + dash + 1);
        for (int c = lo; c <= hi; ++c) CPU_SET(c, &set);
        at = end + 1;
    }
    if (sched_setaffinity(0, sizeof set, &set) != 0) {
        std::perror("sched_setaffinity");
        std::exit(1);
    }
    return "cores: " + s + " (this process and every process it starts, both sides)";
}

// Pairs a benchmark runs: BENCH_PAIRS when set and larger, else `least`
// (never fewer than 7).
inline int pair_count(int least = 7) {
    least = std::max(least, 7);
    const char* env = std::getenv("BENCH_PAIRS");
    return env ? std::max(least, std::atoi(env)) : least;
}

// Interleaved pairs of one measure: ours and the peer's, one pair after the
// other. `higher_better` says which way the ratio is good (throughput, or
// time and bytes).
class Pairs {
public:
    Pairs(std::string name, std::string unit, std::string peer, bool higher_better, const char* format = "%.1f")
        : name_(std::move(name)), unit_(std::move(unit)), peer_(std::move(peer)), higher_(higher_better),
          format_(format) {}

    // One pair: both values and their ratio printed on a line of its own.
    void add(double ours, double peer) {
        ours_.push_back(ours);
        peer_v_.push_back(peer);
        ratio_.push_back(peer != 0 ? ours / peer : 0);
        std::printf("  pair %zu: plavik %s %s, %s %s %s, ratio %.2f\n", ours_.size(), fmt(ours).c_str(),
                    unit_.c_str(), peer_.c_str(), fmt(peer).c_str(), unit_.c_str(), ratio_.back());
        std::fflush(stdout);
    }

    size_t size() const { return ours_.size(); }
    double ratio() const { return median(ratio_); }
    Stats ours() const { return stats(ours_); }
    Stats peer() const { return stats(peer_v_); }

    // The spread of both sides and of the ratios.
    void spread() const {
        const Stats a = stats(ours_), b = stats(peer_v_), r = stats(ratio_);
        std::printf("plavik: min %s, median %s, max %s %s\n", fmt(a.min).c_str(), fmt(a.median).c_str(),
                    fmt(a.max).c_str(), unit_.c_str());
        std::printf("%s: min %s, median %s, max %s %s\n", peer_.c_str(), fmt(b.min).c_str(),
                    fmt(b.median).c_str(), fmt(b.max).c_str(), unit_.c_str());
        std::printf("ratio plavik / %s over %zu pairs: median %.2f, spread %.2f to %.2f (%s is better)\n",
                    peer_.c_str(), ratio_.size(), r.median, r.min, r.max, higher_ ? "higher" : "lower");
        std::fflush(stdout);
    }

    // The benchmark's last line.
    void last_line() const {
        const Stats a = stats(ours_), b = stats(peer_v_), r = stats(ratio_);
        std::printf("%s: plavik %s %s, %s %s %s, ratio %.2f\n", name_.c_str(), fmt(a.median).c_str(),
                    unit_.c_str(), peer_.c_str(), fmt(b.median).c_str(), unit_.c_str(), r.median);
        std::fflush(stdout);
    }

    void report() const {
        spread();
        last_line();
    }

private:
    std::string fmt(double v) const {
        char b[64];
        std::snprintf(b, sizeof b, format_, v);
        return b;
    }
    std::string name_, unit_, peer_;
    bool higher_;
    const char* format_;
    std::vector<double> ours_, peer_v_, ratio_;
};

}  // namespace bench
