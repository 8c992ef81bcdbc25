// The host identity port on Linux: the firmware's DMI strings as the kernel
// exports them. sys_vendor answers for "Manufacturer", product_name for
// "Model".
#pragma once

#include <string>

#include "platform/host_identity.h"

namespace wexal::platform {

class DmiHostIdentity : public HostIdentity {
public:
    // sysfsRoot: the directory holding class/dmi/id, normally "/sys".
    explicit DmiHostIdentity(std::string sysfsRoot = "/sys");
    void VisitComputerSystem(const std::function<void(HostObject&)>& visit) override;

private:
    std::string dmiDir_;
};

}  // namespace wexal::platform
