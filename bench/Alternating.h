#pragma once

// Side-by-side timing that survives a noisy machine: the two sides of a comparison run
// alternately, round by round, in one process (which goes first swaps every round), and the
// figure is the median of the per-round ratios with its spread, not a ratio of two separate runs.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace peregra::bench {

using Clock = std::chrono::steady_clock;

// Seconds taken by `work`.
template <class Work>
double secondsOf(Work&& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Processor seconds of this thread taken by `work`: leaves out waiting for the disk.
template <class Work>
double cpuSecondsOf(Work&& work) {
    timespec start{}, end{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    work();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
    return static_cast<double>(end.tv_sec - start.tv_sec) +
           static_cast<double>(end.tv_nsec - start.tv_nsec) * 1e-9;
}

struct RatioFigures {
    double median = 0;  // of measured / reference, round by round
    double low = 0;     // first and third quartile of the ratios
    double high = 0;
    double measuredSeconds = 0;  // medians of each side
    double referenceSeconds = 0;
};

inline double quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    const double at = q * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(at);
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (at - static_cast<double>(below));
}

// Each side runs once per round and returns the seconds of the part it measures (so that a side
// can leave its setting up and tidying out). One warm-up round is not counted.
inline RatioFigures alternate(int rounds, const std::function<double()>& measured,
                              const std::function<double()>& reference) {
    measured();
    reference();
    std::vector<double> ratios, measuredTimes, referenceTimes;
    for (int round = 0; round < rounds; ++round) {
        double a = 0, b = 0;
        if (round % 2 == 0) {
            a = measured();
            b = reference();
        } else {
            b = reference();
            a = measured();
        }
        measuredTimes.push_back(a);
        referenceTimes.push_back(b);
        ratios.push_back(a / b);
    }
    return RatioFigures{quantile(ratios, 0.5), quantile(ratios, 0.25), quantile(ratios, 0.75),
                        quantile(measuredTimes, 0.5), quantile(referenceTimes, 0.5)};
}

inline void report(const std::string& name, const RatioFigures& figures) {
    std::printf("%-44s ratio %.3f (quartiles %.3f-%.3f)  measured %9.3f ms  reference %9.3f ms\n",
                name.c_str(), figures.median, figures.low, figures.high, figures.measuredSeconds * 1e3,
                figures.referenceSeconds * 1e3);
    std::fflush(stdout);
}

// How the measured side grows with the data: time per item at the largest size over time per
// item at the smallest (1 is linear, above 1 worse than linear).
inline void reportGrowth(const std::string& name, const std::vector<std::pair<std::size_t, double>>& sizes) {
    if (sizes.size() < 2) return;
    const auto& [smallCount, smallSeconds] = sizes.front();
    const auto& [largeCount, largeSeconds] = sizes.back();
    const double growth =
        (largeSeconds / static_cast<double>(largeCount)) / (smallSeconds / static_cast<double>(smallCount));
    std::printf("%-44s time per item at %zu over %zu: %.2f\n", name.c_str(), largeCount, smallCount, growth);
    std::fflush(stdout);
}

}  // namespace peregra::bench
