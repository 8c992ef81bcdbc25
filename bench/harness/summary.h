// Min / median / max of repeated samples: the median stands for the figure,
// the spread shows how much the machine's other load moved it.
#pragma once

#include <algorithm>
#include <vector>

namespace bench {

struct Summary {
    double min = 0;
    double median = 0;
    double max = 0;
};

inline Summary Summarize(std::vector<double> samples) {
    Summary summary;
    if (samples.empty()) return summary;
    std::sort(samples.begin(), samples.end());
    const size_t middle = samples.size() / 2;
    summary.min = samples.front();
    summary.max = samples.back();
    summary.median = samples.size() % 2 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
    return summary;
}

}  // namespace bench
