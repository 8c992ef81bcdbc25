// The rows measured inside this process, with the tool's own logger and its
// real Linux ports: the cost of a passing trace line against a plain
// lseek+write of the same bytes, and the logger's start over a folder full
// of earlier logs.
#pragma once

#include <filesystem>

#include "summary.h"

namespace bench {

struct LineCosts {
    size_t lineBytes = 0;
    Summary trace;  // nanoseconds per line
    Summary plain;
};

LineCosts MeasureLogLine(const std::filesystem::path& logFolder, int rounds, int linesPerRound);

// Milliseconds of TbdStart with `earlierLogs` logs of earlier runs in the
// folder; *filesLeft receives how many files the last start left under it.
Summary MeasureLoggerStart(const std::filesystem::path& logFolder, int earlierLogs, int rounds, size_t* filesLeft);

}  // namespace bench
