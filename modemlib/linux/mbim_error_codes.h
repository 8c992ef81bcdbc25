// The library's result code for a failed MBIM exchange: an MBIM status N
// from the modem is 3000 + N, except "no device support", the modem's way
// of saying it has no such command, which is 1071 as over QMI. libmbim's own
// failures take the library's 2000 range.
#pragma once

#include <glib.h>

#include <cstdint>

namespace wexal::qmi {

constexpr uint32_t kMbimStatusBase = 3000;
constexpr uint32_t kMbimNoDeviceSupport = 9;

uint32_t CodeFromMbimStatus(uint32_t status);
uint32_t CodeFromMbimError(const GError* error);

}  // namespace wexal::qmi
