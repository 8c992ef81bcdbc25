// Opening a port the router found, allocating the clients, closing it.
#include "caller_text.h"
#include "qmi_modem.h"
#include "qmi_settings.h"
#include "result_codes.h"

namespace wexal::qmi {
namespace {
constexpr uint32_t kEssentialClients = kClientDms | kClientNas;
constexpr uint32_t kKnownClients = kClientDms | kClientNas | kClientUim;
}  // namespace

uint32_t QmiModem::ConnectPort(const QmiPort& port, const Deadline& deadline) {
    port_ = port;
    const uint32_t code = session_.Open(port_->node, deadline, port_->kind == PortKind::kMbim);
    ReportProblem(port_->node, session_.Problem());
    return code;
}

uint32_t QmiModem::QCWWANDisconnect() {
    const Deadline deadline(TimeoutMs());
    session_.Close(deadline);
    modemManager_.Release(deadline);
    return kSuccess;
}

void QmiModem::ReportProblem(const std::string& node, PortProblem problem) {
    report_(node.c_str(), static_cast<uint32_t>(problem));
}

void QmiModem::KeepModemManagerAway(const Deadline& deadline) {
    if (!port_) return;
    const std::string& node = port_->node;
    modemManager_.Inhibit(node.substr(node.rfind('/') + 1), deadline);
}

uint32_t QmiModem::VelWWANConnect(uint32_t wanted, uint32_t* mask) {
    if (mask == nullptr) return kBadArgument;
    if (!port_) return kNotConnected;
    const Deadline deadline(TimeoutMs());
    if (!session_.IsOpen()) {
        const uint32_t opened = session_.Open(port_->node, deadline, port_->kind == PortKind::kMbim);
        ReportProblem(port_->node, session_.Problem());
        if (opened != kSuccess) return opened;
    }
    uint32_t code = kSuccess;
    const uint32_t allocated = session_.AllocateClients(wanted & kKnownClients, deadline, &code);
    // A port that opened but answers no allocation is as silent as one
    // that never answered.
    if (code == kTimedOut) ReportProblem(port_->node, PortProblem::kSilent);
    // DMS and NAS carry the tool's every report; without a UIM client the
    // ICCID and the PIN change fall back to their DMS forms, so a modem
    // lacking UIM still connects (its bit stays clear).
    const uint32_t essential = wanted & kEssentialClients;
    if ((allocated & essential) != essential) return code;
    *mask = allocated;
    return kSuccess;
}

uint32_t QmiModem::QCWWANGetConnectedDeviceID(uint32_t size, char* buffer) {
    if (buffer == nullptr || size == 0) return kBadArgument;
    if (!port_ || !session_.IsOpen()) return kNotConnected;
    CopyToCaller(buffer, size, port_->deviceId);
    return kSuccess;
}

}  // namespace wexal::qmi
