// The one way the Linux ports read the environment. A run with raised
// privileges (set-user-ID, file capabilities, any secure-execution start)
// must not let the caller choose the library it loads or the files it reads
// and writes, so there every variable reads as unset.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace wexal::platform {

// The variable's bytes; empty optional when it is unset or the run is privileged.
std::optional<std::string> ReadEnvironment(const char* name);

// $HOME, else the home folder the account database gives `account`; empty
// when neither names one.
std::string HomeFolder(uid_t account);

}  // namespace wexal::platform
