// The QMI modem as libwexal-qmi.so sees it: libwexal-qmi-protocol.so,
// loaded from beside this library when the first port is driven over QMI
// (a QMI port, or an MBIM port whose device carries QMI), and kept for the
// life of the process. Never loaded, a native MBIM run maps neither it nor
// libqmi. Every call crosses qmi_protocol.h's C table.
#pragma once

#include <glib.h>

#include <cstdint>
#include <string>

#include "abi/modem_api.h"
#include "deadline.h"
#include "port_discovery.h"
#include "qmi_protocol.h"

namespace wexal::qmi {

class QmiHalf : public modem::ModemApi {
public:
    // `host` outlives this object.
    explicit QmiHalf(const WexalQmiHost* host) : host_(host) {}
    ~QmiHalf() override;
    QmiHalf(const QmiHalf&) = delete;
    QmiHalf& operator=(const QmiHalf&) = delete;

    // Loads the QMI half and makes its modem, once; false (said once, to
    // standard error and the log) when it cannot be loaded.
    bool Load();
    bool Loaded() const { return protocol_ != nullptr; }

    // Opens a port already described; 2002 when the QMI half is missing.
    uint32_t ConnectPort(const QmiPort& port, const Deadline& deadline);
    // The end of one exported operation; nothing while never loaded.
    void EndOperation();

    // Every operation of the modem ABI, loading the QMI half first; 2001
    // (not connected) while it cannot be loaded.
#define WEXAL_MODEM_OPERATION(name, ordinal, parameters, arguments) uint32_t name parameters override;
#include "abi/modem_operations.def"

private:
    const WexalQmiHost* host_;
    const WexalQmiProtocol* protocol_ = nullptr;
    bool failed_ = false;  // the load failed and was said
};

}  // namespace wexal::qmi
