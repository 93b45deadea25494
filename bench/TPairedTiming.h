#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

// Times of a measured run and of its reference run, for benchmarks that pair
// the two back to back so that a change of the machine's speed between two
// separate benchmarks does not show in their ratio.
class TPairedTiming {
public:
    template <class TWork> static double Seconds(TWork&& work)
    {
        const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    // The ratio of the pairs to report: the middle one, or the mean of the
    // two middle ones.
    static double Median(std::vector<double> ratios)
    {
        std::sort(ratios.begin(), ratios.end());
        const std::size_t middle = ratios.size() / 2;
        return ratios.size() % 2 == 1 ? ratios[middle] : (ratios[middle - 1] + ratios[middle]) / 2;
    }
};
