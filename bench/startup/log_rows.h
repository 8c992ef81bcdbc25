// The log's rows: the cost of a passing trace line against one plain write
// of the same bytes, both in this process with the tool's own logger and its
// real Linux ports, and the earlier logs a whole-run row starts from.
#pragma once

#include <filesystem>

#include "turns.h"

namespace bench {

struct LineCosts {
    size_t lineBytes = 0;
    Comparison costs;  // nanoseconds per line: A the logger, B the plain write
};

// Blocks of `linesPerTurn` lines, the logger's and the plain write's in turns.
LineCosts MeasureLogLine(const std::filesystem::path& logFolder, int turns, int linesPerTurn);

// `count` logs of earlier runs of the tool ("WEXAL <stamp>.txt", each with a
// distinct modification time) in the folder, which is emptied first.
void FillWithEarlierLogs(const std::filesystem::path& folder, int count);

// Regular files under the folder, at any depth.
size_t CountFiles(const std::filesystem::path& folder);

}  // namespace bench
