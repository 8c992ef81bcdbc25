// The QMI half's side of qmi_protocol.h: the one QMI modem of the process,
// made on the host's main context when the first port is driven over QMI.
// libwexal-qmi.so loads this object for the life of the process
// (RTLD_NODELETE): libqmi's GObject types cannot be registered twice.
#include "deadline.h"
#include "library_messages.h"
#include "qmi_modem.h"
#include "qmi_protocol.h"

namespace wexal::qmi {
namespace {

QmiModem* gModem = nullptr;
void (*gRelease)() = nullptr;

void Start(const WexalQmiHost* host) {
    if (gModem != nullptr) return;
    SetLogSink(host->log);
    gRelease = host->release;
    // No message contents, and so no PIN, in libqmi's traces.
    qmi_utils_set_traces_enabled(FALSE);
    qmi_utils_set_show_personal_info(FALSE);
    gModem = new QmiModem(host->context, host->reportProblem);
}

void Stop() {
    if (gModem == nullptr) return;
    gModem->QCWWANDisconnect();
    delete gModem;
    gModem = nullptr;
    gRelease = nullptr;
}

uint32_t ConnectPort(const WexalQmiPort* port, uint32_t remainingMs) {
    QmiPort described;
    described.node = port->node;
    described.key = port->key;
    described.deviceId = port->deviceId;
    described.manufacturer = port->manufacturer;
    described.model = port->model;
    described.bus = static_cast<PortBus>(port->bus);
    described.kind = static_cast<PortKind>(port->kind);
    return gModem->ConnectPort(described, Deadline(remainingMs));
}

void EndOperation() { gModem->EndOperation(); }

#define WEXAL_MODEM_OPERATION(name, ordinal, parameters, arguments) \
    uint32_t Forward##name parameters { return gModem->name arguments; }
#include "abi/modem_operations.def"

const WexalQmiProtocol kProtocol = {
    WEXAL_QMI_PROTOCOL_VERSION, Start, Stop, ConnectPort, EndOperation,
#define WEXAL_MODEM_OPERATION(name, ordinal, parameters, arguments) Forward##name,
#include "abi/modem_operations.def"
};

// At the process's exit this object is finalised before libwexal-qmi.so
// (it was loaded after it): the port is released now, while both work.
__attribute__((destructor)) void ReleaseBeforeExit() {
    if (gModem != nullptr && gRelease != nullptr) gRelease();
}

}  // namespace
}  // namespace wexal::qmi

extern "C" __attribute__((visibility("default"))) const WexalQmiProtocol* WEXALQmiProtocol() {
    return &wexal::qmi::kProtocol;
}
