// The modem behind the ABI: the port the tool connected to and the QMI
// requests that answer each operation. Every method runs under one deadline
// of WEXAL_QMI_TIMEOUT_MS and leaves the caller's out-values untouched when
// it fails. The methods live in one file per QMI service.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "abi/modem_api.h"
#include "modem_manager_inhibition.h"
#include "port_discovery.h"
#include "qmi_session.h"
#include "signal_values.h"

namespace wexal::qmi {

class QmiModem : public modem::ModemApi {
public:
    // The line that says why a port failed is said by the library's owner
    // of the port (the router), once per port and reason for both
    // protocols: `problem` is a PortProblem.
    using ProblemReport = void (*)(const char* node, uint32_t problem);

    QmiModem(GMainContext* context, ProblemReport report) : session_(context), report_(report) {}

    GMainContext* Context() const { return session_.context(); }

    // Every operation of the modem ABI. Connection in connection_operations.cpp,
    // then one file per QMI service (dms_, nas_, uim_operations.cpp); the
    // operations no public QMI message answers in unanswered_operations.cpp.
#define WEXAL_MODEM_OPERATION(name, ordinal, parameters, arguments) uint32_t name parameters override;
#include "abi/modem_operations.def"

    // Opens a port already described, over MBIM when it is an MBIM port.
    uint32_t ConnectPort(const QmiPort& port, const Deadline& deadline);
    // Hands a port's problem (or kNone once it opened) to the report.
    void ReportProblem(const std::string& node, PortProblem problem);
    // The end of every exported operation (exports.cpp).
    void EndOperation() { session_.EndOperation(); }

private:
    uint32_t GetSignalStrengthInfo(const SignalOutputs& outputs);
    struct PinRetries {
        bool known = false;
        uint8_t verify = 0;
        uint8_t unblock = 0;
    };
    uint32_t ChangePinOnModem(uint32_t pinId, const char* oldPin, const char* newPin, PinRetries* retries);
    // Before an operation that changes the modem: ModemManager lets it go
    // for the rest of the connection.
    void KeepModemManagerAway(const Deadline& deadline);
    uint32_t ReadIccidFromCard(const Deadline& deadline, std::string* iccid);
    uint32_t ReadIccidFromDms(const Deadline& deadline, std::string* iccid);

    QmiSession session_;
    ModemManagerInhibition modemManager_{session_.context()};
    ProblemReport report_;
    std::optional<QmiPort> port_;  // the port of the last ConnectPort
};

}  // namespace wexal::qmi
