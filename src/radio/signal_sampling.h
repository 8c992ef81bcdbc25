// The "-rs" sampling loop: one signal-strength sample a second, for the
// number of seconds asked, until a key is pressed or the run is asked to end.
#pragma once

#include <memory>

#include "radio/network_access.h"
#include "radio/radio_ports.h"

namespace wexal::run {
class ReportSink;
class SwitchTable;
}  // namespace wexal::run

namespace wexal::radio {

// Creates the report object of the form `xml` asks for into `slot`, which
// the caller keeps until its shut-down, and writes the header, the samples
// and (XML) the closing line. The key test does not consume the key, so a
// key that ends the sampling also ends every later loop of the run.
void RunSignalStrengthSampling(const run::SwitchTable& switches, run::ReportSink& sink, bool xml,
                               bool timestamp, std::unique_ptr<CNetworkAccess>& slot, RadioPorts& ports);

// The report object of the form `xml` asks for.
std::unique_ptr<CNetworkAccess> MakeNetworkAccess(bool xml, RadioPorts& ports);

// True once the run has been asked to end: a loop stops at its next pass.
bool Terminating(RadioPorts& ports);

}  // namespace wexal::radio
