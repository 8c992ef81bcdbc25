// Whole-process measurements: a program started with posix_spawn in a given
// environment (nothing inherited), its standard input from /dev/null and its
// output to /dev/null, timed from spawn to reaped exit.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace bench {

struct Command {
    std::string program;  // absolute path
    std::vector<std::string> arguments;
};

struct RunFigures {
    double milliseconds = 0;     // wall time from spawn to exit
    double peakKilobytes = 0;    // the child's peak resident set size
};

// Empty when the program could not be started, did not exit normally or
// exited with a status other than 0.
std::optional<RunFigures> RunOnce(const Command& command, const std::vector<std::string>& environment);

// Several programs one after another, as one sample: their times added, the
// largest peak.
std::optional<RunFigures> RunInSequence(const std::vector<Command>& commands,
                                        const std::vector<std::string>& environment);

// The program's standard output of one run, for a check that the timed runs
// do the real work.
std::string CaptureOutput(const Command& command, const std::vector<std::string>& environment);

// The program's own name: its path after the last slash.
inline std::string NameOf(const std::string& program) { return program.substr(program.rfind('/') + 1); }

// The first of the folders that holds an executable of that name; empty when none does.
std::string FindProgram(const std::string& name, const std::vector<std::string>& folders);

}  // namespace bench
