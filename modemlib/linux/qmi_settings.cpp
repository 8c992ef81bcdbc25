#include "qmi_settings.h"

#include <cstdlib>

namespace wexal::qmi {
namespace {
// A day: far beyond any modem's answer time, and small enough that adding
// it to a clock reading cannot overflow.
constexpr uint64_t kLongestTimeoutMs = 24ull * 60 * 60 * 1000;
}  // namespace

std::string EnvironmentValue(const char* name) {
    const char* value = secure_getenv(name);
    return value ? value : "";
}

uint32_t ParseTimeoutMs(std::string_view text) {
    if (text.empty() || text.size() > 10) return kDefaultTimeoutMs;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return kDefaultTimeoutMs;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value == 0 || value > kLongestTimeoutMs) return kDefaultTimeoutMs;
    return static_cast<uint32_t>(value);
}

uint32_t TimeoutMs() { return ParseTimeoutMs(EnvironmentValue("WEXAL_QMI_TIMEOUT_MS")); }

namespace {
std::optional<std::string> NonEmpty(const char* name) {
    std::string value = EnvironmentValue(name);
    if (value.empty()) return std::nullopt;
    return value;
}
}  // namespace

std::optional<std::string> ExplicitDevice() { return NonEmpty("WEXAL_QMI_DEVICE"); }

std::optional<std::string> ExplicitMbimDevice() { return NonEmpty("WEXAL_MBIM_DEVICE"); }

std::string SysfsRoot() {
    std::string root = EnvironmentValue("WEXAL_SYSFS_ROOT");
    return root.empty() ? "/sys" : root;
}

}  // namespace wexal::qmi
