// A comparison row: its two sides taken in turns, A B A B ..., so that a
// change of the machine's load falls on both alike; min / median / max of
// each side, the ratio of the medians and whether it meets its target.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "summary.h"

namespace bench {

// One sample of a side (a time, a size, ...); empty when the side failed.
using Measure = std::function<std::optional<double>()>;

struct Comparison {
    Summary a;
    Summary b;
    bool ok = false;
};

// One unmeasured sample of each side first (it fills the page cache), then
// `turns` samples of each, alternating. Not ok as soon as a side fails.
Comparison TakeTurns(const Measure& a, const Measure& b, int turns);

struct Row {
    std::string title;  // what is compared, e.g. "wexal ? vs bench_log_floor"
    std::string a;      // the side measured
    std::string b;      // its anchor
    std::string unit;   // of both sides' figures
    double target;      // the ratio of medians A/B must not exceed it; 0 for none
};

// The row's two lines, the ratio of medians and "MISS" when it is above the target.
void PrintComparison(const Row& row, const Comparison& result, int turns);

// A row that could not be measured, with the reason.
void PrintSkipped(const std::string& title, const std::string& reason);

}  // namespace bench
