#include "modem_router.h"

#include "port_entries.h"
#include "qmi_settings.h"
#include "result_codes.h"

namespace wexal::qmi {

uint32_t ModemRouter::QCWWAN2kEnumerateDevices(uint8_t* count, uint8_t* entries) {
    return EnumerateControlPorts(count, entries);
}

uint32_t ModemRouter::QCWWAN2kConnect(const char* path, const char*) {
    if (path == nullptr || *path == '\0') return kBadArgument;
    QmiPort port = DescribePort(SysfsRoot(), path);
    // A port named by its setting speaks that setting's protocol, whatever
    // sysfs says of it.
    if (ExplicitDevice() == path) port.kind = PortKind::kQmi;
    else if (ExplicitMbimDevice() == path) port.kind = PortKind::kMbim;
    port_ = port;
    if (port.kind == PortKind::kQmi) {
        mbim_.QCWWANDisconnect();
        native_ = false;
        // Remembered even when the port does not open yet, as below.
        return qmi_.ConnectPort(port, Deadline(TimeoutMs()));
    }
    return OpenPort(Deadline(TimeoutMs()));
}

// Remembered even when the port does not open yet: VelWWANConnect opens it
// again, so the tool's connection attempts also wait for a modem that is
// still starting.
uint32_t ModemRouter::OpenPort(const Deadline& deadline) {
    if (qmi_.Loaded()) qmi_.QCWWANDisconnect();
    native_ = true;
    bool hasQmi = false;
    const uint32_t code = mbim_.Open(*port_, deadline, &hasQmi);
    if (code != kSuccess) {
        PortProblem problem = CheckPortNode(port_->node);
        if (problem == PortProblem::kNone && mbim_.PortBusy()) problem = PortProblem::kBusy;
        if (problem == PortProblem::kNone) problem = code == kTimedOut ? PortProblem::kSilent : PortProblem::kNotModem;
        ReportProblem(port_->node, problem);
    }
    if (code != kSuccess || !hasQmi) return code;
    // libqmi opens the port with libmbim itself: one reader at a time.
    mbim_.QCWWANDisconnect();
    native_ = false;
    return qmi_.ConnectPort(*port_, deadline);
}

uint32_t ModemRouter::QCWWANDisconnect() {
    if (qmi_.Loaded()) qmi_.QCWWANDisconnect();
    mbim_.QCWWANDisconnect();
    return kSuccess;
}

uint32_t ModemRouter::VelWWANConnect(uint32_t wanted, uint32_t* mask) {
    if (mask == nullptr) return kBadArgument;
    if (!port_ || port_->kind == PortKind::kQmi) return qmi_.VelWWANConnect(wanted, mask);
    if (native_ && !mbim_.IsOpen()) {
        const uint32_t opened = OpenPort(Deadline(TimeoutMs()));
        if (opened != kSuccess) return opened;
    }
    return native_ ? mbim_.VelWWANConnect(wanted, mask) : qmi_.VelWWANConnect(wanted, mask);
}

modem::ModemApi& ModemRouter::Target() {
    if (native_) return mbim_;
    return qmi_;
}

}  // namespace wexal::qmi
