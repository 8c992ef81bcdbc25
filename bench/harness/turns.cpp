/*
 * Collects alternating samples from two callables and prints their summaries with the ratio of the
 * medians. TakeTurns leaves ok false unless each sample succeeded, and PrintComparison then prints
 * a skipped row in place of figures.
 */
#include "turns.h"

#include <cstdio>
#include <vector>

namespace bench {

Comparison TakeTurns(const Measure& a, const Measure& b, int turns) {
    Comparison result;
    // These two results are thrown away; a side that cannot run ends the comparison here, before
    // any turn.
    if (!a() || !b()) return result;
    std::vector<double> aSamples;
    std::vector<double> bSamples;
    for (int turn = 0; turn < turns; ++turn) {
        const std::optional<double> first = a();
        const std::optional<double> second = b();
        // One failure discards the samples gathered so far, so a summary never rests on a partial
        // set.
        if (!first || !second) return result;
        aSamples.push_back(*first);
        bSamples.push_back(*second);
    }
    result.a = Summarize(aSamples);
    result.b = Summarize(bSamples);
    result.ok = true;
    return result;
}

void PrintComparison(const Row& row, const Comparison& result, int turns) {
    if (!result.ok) {
        PrintSkipped(row.title, "a run failed");
        return;
    }
    const std::string heading = row.title + " (" + std::to_string(turns) + " turns)";
    std::printf("%-51s %10s %10s %10s\n", heading.c_str(), "min", "median", "max");
    std::printf("  A %-46s %10.3f %10.3f %10.3f %s\n", row.a.c_str(), result.a.min, result.a.median, result.a.max,
                row.unit.c_str());
    std::printf("  B %-46s %10.3f %10.3f %10.3f %s\n", row.b.c_str(), result.b.min, result.b.median, result.b.max,
                row.unit.c_str());
    // Zero stands in when B's median is not positive, which avoids a division by zero.
    const double ratio = result.b.median > 0 ? result.a.median / result.b.median : 0;
    if (row.target > 0) {
        // The unrounded ratio is compared: medians 8.03 and 10 print 0.80x, yet miss a target of
        // 0.80.
        std::printf("  A/B %.2fx (target <= %.2fx)%s\n\n", ratio, row.target, ratio > row.target ? " MISS" : "");
    } else {
        std::printf("  A/B %.2fx (no target)\n\n", ratio);
    }
    std::fflush(stdout);
}

void PrintSkipped(const std::string& title, const std::string& reason) {
    std::printf("%s: skipped (%s)\n\n", title.c_str(), reason.c_str());
    std::fflush(stdout);
}

}  // namespace bench
