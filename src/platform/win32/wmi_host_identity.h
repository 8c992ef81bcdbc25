// The host identity port on Windows: the Win32_ComputerSystem object of WMI.
#pragma once

#include "platform/host_identity.h"

namespace wexal::platform {

class WmiHostIdentity : public HostIdentity {
public:
    // COM is initialised for the calling thread around each query and
    // released with it; a thread that already runs COM in another mode is
    // used as it is.
    void VisitComputerSystem(const std::function<void(HostObject&)>& visit) override;
};

}  // namespace wexal::platform
