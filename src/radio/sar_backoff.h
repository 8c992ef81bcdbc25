// "-sarget" and "-sarset": the modem's SAR backoff table, one value read or
// written, or every non-zero value listed. Console only; every block is
// framed by SarAccessBegin and SarAccessEnd, rejected input included.
#pragma once

#include <cstdint>

#include "radio/radio_ports.h"
#include "run/outcome.h"

namespace wexal::run {
class SwitchTable;
}

namespace wexal::radio {

// Reads the whole table: 3 technologies x 70 bands x 9 states with
// modulation 0 and slot 1, and GSM's 70 x 9 x 2 modulations x 5 slots.
constexpr uint32_t kSarListingReads = 3 * 70 * 9 + 70 * 9 * 2 * 5;  // 8,190

// Value 0 of "-sarget": "*" lists every non-zero backoff; otherwise "-TECH",
// "-BAND", "-STATE", "-MODULATION" and "-SLOT" address one value.
run::Outcome RunSarBackoffRead(const run::SwitchTable& switches, RadioPorts& ports);

// The same five keys and "-BACKOFF" set one value.
run::Outcome RunSarBackoffWrite(const run::SwitchTable& switches, RadioPorts& ports);

}  // namespace wexal::radio
