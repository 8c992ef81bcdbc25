// Whole-process timings: a program started with posix_spawn in the hermetic
// environment, its output sent to /dev/null, timed from spawn to reaped exit.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct Command {
    std::string program;  // absolute path
    std::vector<std::string> arguments;
};

// Wall time of one run in milliseconds; negative when the program could not
// be started or did not exit normally.
double TimeOneRun(const Command& command, const std::vector<std::string>& environment);

// The program's standard output of one run, for a check that the timed run
// does the real work.
std::string CaptureOutput(const Command& command, const std::vector<std::string>& environment);

// The first of the folders that holds an executable of that name; empty when none does.
std::string FindProgram(const std::string& name, const std::vector<std::string>& folders);

}  // namespace bench
