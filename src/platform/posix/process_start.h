// What the Linux entry does before anything else runs.
#pragma once

namespace wexal::platform {

// Makes the process safe against how it was started:
// - a closed standard descriptor (0, 1 or 2) is opened onto /dev/null, so
//   the log, the report or a settings file can never be given that number
//   and receive console text;
// - a reader of standard output that goes away must not end the run half-way
//   (modem left connected or in factory test mode): SIGPIPE is ignored and
//   the console drops what it can no longer write.
void PrepareProcessStart();

}  // namespace wexal::platform
