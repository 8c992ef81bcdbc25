// The library's result code for a failed libqmi call (see result_codes.h).
#pragma once

#include <glib.h>

#include <cstdint>

namespace wexal::qmi {

// A QMI protocol error N gives 1000 + N; libqmi refusing a message the
// modem's service version lacks counts as the modem not knowing it (1071);
// a cancellation at the deadline or libqmi's own timeout give kTimedOut; a
// reply without a field libqmi needed gives kMalformedAnswer; anything else
// is a failure of the port.
uint32_t CodeFromError(const GError* error);

}  // namespace wexal::qmi
