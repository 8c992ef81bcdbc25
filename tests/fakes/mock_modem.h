// gmock double of the modem library: every operation can be given answers
// (result code and out-values through SetArgPointee/Invoke) and checked.
#pragma once

#include <gmock/gmock.h>

#include "abi/modem_api.h"

namespace wexal::fakes {

class MockModem : public modem::ModemApi {
public:
#define WEXAL_MODEM_OPERATION(name, ordinal, parameters, arguments) \
    MOCK_METHOD(uint32_t, name, parameters, (override));
#include "abi/modem_operations.def"
};

}  // namespace wexal::fakes
