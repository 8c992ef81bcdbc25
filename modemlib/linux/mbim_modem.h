// The modem behind the ABI when its port speaks native MBIM: each operation
// whose meaning MBIM's basic-connect service (or the extended signal state)
// carries asks that; the rest answer 1071 as a modem without such a
// command. Every method runs under one deadline of WEXAL_QMI_TIMEOUT_MS
// and leaves the caller's out-values untouched when it fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "abi/modem_api.h"
#include "mbim_session.h"
#include "modem_manager_inhibition.h"
#include "mbim_values.h"
#include "port_discovery.h"
#include "signal_values.h"

namespace wexal::qmi {

class MbimModem : public modem::ModemApi {
public:
    explicit MbimModem(GMainContext* context) : session_(context), modemManager_(context) {}

    // Opens the port and reads its device services; *hasQmi tells whether
    // the modem carries QMI over MBIM.
    uint32_t Open(const QmiPort& port, const Deadline& deadline, bool* hasQmi);
    bool IsOpen() const { return session_.IsOpen(); }
    // The last Open found the port held by another run until its deadline.
    bool PortBusy() const { return session_.Busy(); }
    // The end of every exported operation (exports.cpp).
    void EndOperation() { session_.EndOperation(); }

    // Every operation of the modem ABI (mbim_operations.cpp; the ones MBIM
    // does not carry in unanswered_operations.cpp, as for QMI).
#define WEXAL_MODEM_OPERATION(name, ordinal, parameters, arguments) uint32_t name parameters override;
#include "abi/modem_operations.def"

private:
    uint32_t GetSignalStrengthInfo(const SignalOutputs& outputs);
    // Before a command that changes the modem: ModemManager lets it go
    // for the rest of the connection, as over QMI.
    void KeepModemManagerAway(const Deadline& deadline);
    struct DeviceCaps {
        uint32_t cellularClass = 0;
        uint32_t dataClass = 0;
        std::string deviceId;
        std::string firmware;
        std::string hardware;
    };
    struct SubscriberStatus {
        std::string iccid;
        std::vector<std::string> numbers;
    };
    uint32_t ReadDeviceCaps(const Deadline& deadline, DeviceCaps* caps);
    uint32_t ReadSubscriber(const Deadline& deadline, SubscriberStatus* status);
    RadioFamily CurrentFamily(const Deadline& deadline);
    std::optional<ExtendedSignal> ReadExtendedSignal(const Deadline& deadline);
    // The PIN change both PIN operations send; *attempts gets what the
    // answer counts, on success and on a wrong PIN alike.
    uint32_t ChangePin(uint32_t pinId, const char* oldPin, const char* newPin, std::optional<PinAttempts>* attempts);

    MbimSession session_;
    ModemManagerInhibition modemManager_;
    std::optional<QmiPort> port_;
    // What the open port's device answered of its capabilities, kept until
    // the port closes: they are the device's own and do not change while it
    // is up, and one run takes several fields from them, an operation each.
    std::optional<DeviceCaps> caps_;
    bool hasExtendedSignal_ = false;
};

}  // namespace wexal::qmi
