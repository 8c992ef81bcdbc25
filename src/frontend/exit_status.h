// The status a run ends with when "-exitstatus" asks for one: the highest
// status that applies to anything in the run. Without the switch the status
// is always 0, as scripts that read the output rely on.
#pragma once

#include <cstdint>

#include "run/outcome.h"
#include "run/report_record.h"

namespace wexal::frontend {

enum class ExitStatus : int32_t {
    kSucceeded = 0,        // every requested operation succeeded, every verdict passed
    kVerdictFailed = 1,    // an FTM level above the threshold
    kNoDevice = 2,         // no device found, or binding to it failed
    kOperationFailed = 3,  // a modem read or write, or a report file, failed
    kInvalidInput = 4,     // a switch value or input file that was turned down
};

class ExitStatusTally {
public:
    void Note(ExitStatus status) {
        if (status > highest_) highest_ = status;
    }
    void Note(run::Outcome outcome) {
        if (outcome == run::Outcome::kFailed) Note(ExitStatus::kOperationFailed);
        if (outcome == run::Outcome::kInvalidInput) Note(ExitStatus::kInvalidInput);
    }
    // What the report operations noted: failed reads and failed verdicts.
    void Note(const run::ReportRecord& record) {
        if (record.HasFailedVerdict()) Note(ExitStatus::kVerdictFailed);
        if (record.HasFailedOperation()) Note(ExitStatus::kOperationFailed);
    }

    ExitStatus highest() const { return highest_; }

private:
    ExitStatus highest_ = ExitStatus::kSucceeded;
};

}  // namespace wexal::frontend
