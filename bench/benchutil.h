#pragma once

// Timing for the benchmark programs: the median of repeated runs, and a table printer that puts
// figures side by side with their ratio.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <time.h>

namespace bench {

// Runs fn until at least minSeconds have passed (and at least minRuns times) and answers the
// median wall time of one run in seconds.
template <class Fn> double medianSeconds(Fn&& fn, double minSeconds = 0.2, int minRuns = 3) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> runs;
    const auto start = Clock::now();
    while (static_cast<int>(runs.size()) < minRuns ||
           std::chrono::duration<double>(Clock::now() - start).count() < minSeconds) {
        const auto t0 = Clock::now();
        fn();
        runs.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
        if (runs.size() >= 1000) break;
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

// Runs the functions by turns, one run of each per round, until at least minSeconds have passed
// (and at least minRuns rounds), and answers the median wall time of one run of each, in
// seconds: a busy machine's bursts fall on every side alike. An empty function is left out (0).
inline std::vector<double> medianSecondsByTurns(const std::vector<std::function<void()>>& fns,
                                                double minSeconds = 0.6, int minRuns = 3) {
    using Clock = std::chrono::steady_clock;
    std::vector<std::vector<double>> runs(fns.size());
    const auto start = Clock::now();
    for (int round = 0;
         round < 1000 && (round < minRuns ||
                          std::chrono::duration<double>(Clock::now() - start).count() < minSeconds);
         ++round)
        for (size_t i = 0; i < fns.size(); ++i) {
            if (!fns[i]) continue;
            const auto t0 = Clock::now();
            fns[i]();
            runs[i].push_back(std::chrono::duration<double>(Clock::now() - t0).count());
        }
    std::vector<double> medians(fns.size(), 0.0);
    for (size_t i = 0; i < fns.size(); ++i) {
        if (runs[i].empty()) continue;
        std::sort(runs[i].begin(), runs[i].end());
        medians[i] = runs[i][runs[i].size() / 2];
    }
    return medians;
}

// One wall-time measurement of a single run, in seconds (for runs too long to repeat).
template <class Fn> double onceSeconds(Fn&& fn) {
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    fn();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// A human figure: seconds shown in s, ms, us or ns.
inline std::string formatSeconds(double s) {
    char buf[32];
    if (s >= 1.0)
        std::snprintf(buf, sizeof buf, "%.3f s", s);
    else if (s >= 1e-3)
        std::snprintf(buf, sizeof buf, "%.3f ms", s * 1e3);
    else if (s >= 1e-6)
        std::snprintf(buf, sizeof buf, "%.3f us", s * 1e6);
    else
        std::snprintf(buf, sizeof buf, "%.1f ns", s * 1e9);
    return buf;
}

// Prints "label: ours | reference | ratio x" on one line.
inline void printRatio(const std::string& label, double ours, double reference) {
    std::printf("%-40s %14s | %14s | %6.2fx\n", label.c_str(), formatSeconds(ours).c_str(),
                formatSeconds(reference).c_str(), reference > 0 ? ours / reference : 0.0);
}

inline void printFigure(const std::string& label, double seconds) {
    std::printf("%-40s %14s\n", label.c_str(), formatSeconds(seconds).c_str());
}

// The CPU time the whole process has used, in seconds. On a machine shared with other work
// it varies far less than wall time, which counts the waits for a free core.
inline double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A field of /proc/self/status in kB ("VmRSS:", "VmHWM:"); 0 where the field is missing.
inline long processStatusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0) return std::atol(line.c_str() + n + 1);
    return 0;
}

// Wall and process CPU time of a single run, in seconds.
struct Times {
    double wall = 0;
    double cpu = 0;
};
template <class Fn> Times onceTimes(Fn&& fn) {
    using Clock = std::chrono::steady_clock;
    const double cpu0 = processCpuSeconds();
    const auto t0 = Clock::now();
    fn();
    Times t;
    t.wall = std::chrono::duration<double>(Clock::now() - t0).count();
    t.cpu = processCpuSeconds() - cpu0;
    return t;
}

} // namespace bench
