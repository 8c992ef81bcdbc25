// How an operation that writes to the console only ended, for the run's
// exit status ("-exitstatus"): its lines say the same to the user.
#pragma once

namespace wexal::run {

enum class Outcome {
    kSucceeded,
    kFailed,        // the modem refused or failed
    kInvalidInput,  // a value the user typed was turned down; nothing was sent
};

}  // namespace wexal::run
