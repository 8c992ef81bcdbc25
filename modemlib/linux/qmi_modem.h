// The modem behind the ABI: the port the tool connected to and the QMI
// requests that answer each operation. Every method runs under one deadline
// of WEXAL_QMI_TIMEOUT_MS and leaves the caller's out-values untouched when
// it fails. The methods live in one file per QMI service.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "abi/modem_api.h"
#include "port_discovery.h"
#include "qmi_session.h"
#include "signal_values.h"

namespace wexal::qmi {

class QmiModem : public modem::ModemApi {
public:
    GMainContext* Context() const { return session_.context(); }

    // Every operation of the modem ABI. Connection in connection_operations.cpp,
    // then one file per QMI service (dms_, nas_, uim_operations.cpp); the
    // operations no public QMI message answers in unanswered_operations.cpp.
#define WEXAL_MODEM_OPERATION(name, ordinal, parameters, arguments) uint32_t name parameters override;
#include "abi/modem_operations.def"

    // Opens a port already described, over MBIM when it is an MBIM port.
    uint32_t ConnectPort(const QmiPort& port, const Deadline& deadline);

private:
    uint32_t GetSignalStrengthInfo(const SignalOutputs& outputs);
    uint32_t ReadIccidFromCard(const Deadline& deadline, std::string* iccid);
    uint32_t ReadIccidFromDms(const Deadline& deadline, std::string* iccid);

    QmiSession session_;
    std::optional<QmiPort> port_;  // the port of the last QCWWAN2kConnect
};

}  // namespace wexal::qmi
