// Makes the run's device report in the form the xml flag asks for.
#pragma once

#include <memory>

#include "reports/device_config.h"

namespace wexal::reports {

// A missing host identity reads as "Not set"; a missing USB host as a host
// without any USB bus.
std::unique_ptr<CDeviceConfig> CreateDeviceReport(bool xml, modem::ModemApi& modem, platform::Clock& clock,
                                                  platform::HostIdentity* host, platform::UsbHost* usb);

}  // namespace wexal::reports
