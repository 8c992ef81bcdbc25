// The library's settings, read from the environment at each use so a test
// station can change them between runs without a rebuild.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wexal::qmi {

constexpr uint32_t kDefaultTimeoutMs = 10000;

// Value of an environment variable; empty when unset. secure_getenv: a
// set-user-ID tool ignores the caller's environment.
std::string EnvironmentValue(const char* name);

// WEXAL_QMI_TIMEOUT_MS: a positive decimal number of milliseconds, else the
// default. Parsed apart from the environment so the rule is testable.
uint32_t ParseTimeoutMs(std::string_view text);
uint32_t TimeoutMs();

// WEXAL_QMI_DEVICE: one control port that replaces discovery, when set and
// not empty.
std::optional<std::string> ExplicitDevice();

// WEXAL_MBIM_DEVICE: the same for one MBIM control port; WEXAL_QMI_DEVICE
// wins when both are set.
std::optional<std::string> ExplicitMbimDevice();

// WEXAL_SYSFS_ROOT, else /sys.
std::string SysfsRoot();

}  // namespace wexal::qmi
