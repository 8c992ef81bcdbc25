// A modem that hands every operation to another one, chosen per call: the
// base of a modem that answers a few operations itself and leaves the rest
// to whichever modem is current (overriding those few).
#pragma once

#include "abi/modem_api.h"

namespace wexal::modem {

class ForwardingModem : public ModemApi {
public:
#define WEXAL_MODEM_OPERATION(name, ordinal, parameters, arguments) \
    uint32_t name parameters override { return Target().name arguments; }
#include "abi/modem_operations.def"

protected:
    // The modem the next operation goes to.
    virtual ModemApi& Target() = 0;
};

}  // namespace wexal::modem
