// The FTM RSSI sweep: puts the modem into factory test mode, measures every
// selected combination of antenna, mode, band, channel and (LTE) bandwidth,
// one a second, and always puts the modem back online.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "radio/network_access.h"
#include "radio/radio_ports.h"
#include "reports/device_config.h"

namespace wexal::run {
class ReportSink;
class SwitchTable;
}  // namespace wexal::run

namespace wexal::radio {

constexpr int32_t kPowerModeOnline = 0;
constexpr int32_t kPowerModeFtm = 2;

// Switches the modem's power mode: 1 when it got there, 2 when it did not.
using PowerModeSwitch = std::function<int32_t(int32_t mode)>;

// Reads "-ant", "-mod", "-bnd", "-cha", "-bw" and "-th" itself. The report
// object it creates goes into `slot`, which the caller keeps until its
// shut-down. A pending key ends the sweep after the measurement in progress.
void RunFtmSweep(const run::SwitchTable& switches, run::ReportSink& sink, bool xml, bool timestamp,
                 const PowerModeSwitch& setPowerMode, std::unique_ptr<CNetworkAccess>& slot, RadioPorts& ports);

// The run's device report object switches the power mode.
inline void RunFtmSweep(const run::SwitchTable& switches, run::ReportSink& sink, bool xml, bool timestamp,
                        reports::CDeviceConfig& device, std::unique_ptr<CNetworkAccess>& slot, RadioPorts& ports) {
    RunFtmSweep(
        switches, sink, xml, timestamp, [&device](int32_t mode) { return device.SetPowerMode(mode); }, slot,
        ports);
}

}  // namespace wexal::radio
