// Min / median / max of repeated rounds: the median stands for the figure,
// the spread shows how much the machine's other load moved it.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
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

// One figure of the table: the measured thing, its anchor, their ratio.
inline void PrintRow(const std::string& name, const std::string& unit, const Summary& subject,
                     const std::string& anchorName, const Summary& anchor, double target) {
    std::printf("%-44s %10.3f %10.3f %10.3f %s\n", name.c_str(), subject.min, subject.median, subject.max,
                unit.c_str());
    std::printf("%-44s %10.3f %10.3f %10.3f %s\n", anchorName.c_str(), anchor.min, anchor.median, anchor.max,
                unit.c_str());
    const double ratio = anchor.median > 0 ? subject.median / anchor.median : 0;
    std::printf("  ratio of medians %.2fx (target <= %.1fx)\n\n", ratio, target);
}

inline void PrintSingle(const std::string& name, const std::string& unit, const Summary& subject,
                        const std::string& target) {
    std::printf("%-44s %10.3f %10.3f %10.3f %s\n", name.c_str(), subject.min, subject.median, subject.max,
                unit.c_str());
    std::printf("  target %s\n\n", target.c_str());
}

}  // namespace bench
