// Which protocol answers the tool: the port the tool connects to decides.
// A QMI port is driven over QMI; an MBIM port whose device lists the QMI
// service is driven over QMI too, carried in MBIM (libqmi's MBIM mode);
// any other MBIM port is driven with native MBIM. The QMI modem lives in
// the QMI half (qmi_half.h), loaded the first time a port is driven over
// QMI. Both modems share the router's one GLib main context.
#pragma once

#include <glib.h>

#include <cstdint>
#include <optional>

#include "abi/forwarding_modem.h"
#include "mbim_modem.h"
#include "problem_reporter.h"
#include "qmi_half.h"

namespace wexal::qmi {

class ModemRouter : public modem::ForwardingModem {
public:
    // The callbacks the QMI half gets besides the context (qmi_protocol.h):
    // the tool's log, the router's ReportProblem and the library's release
    // of the port, each a function of the library that holds this router.
    struct Callbacks {
        void (*log)(const char* line);
        void (*reportProblem)(const char* node, uint32_t problem);
        void (*release)();
    };
    explicit ModemRouter(const Callbacks& callbacks)
        : host_{context_.get(), callbacks.log, callbacks.reportProblem, callbacks.release} {}

    GMainContext* Context() const { return context_.get(); }

    // Finding, opening and closing the port are the router's; every other
    // operation goes to the modem that drives the open port.
    uint32_t QCWWAN2kEnumerateDevices(uint8_t* count, uint8_t* entries) override;
    uint32_t QCWWAN2kConnect(const char* path, const char* key) override;
    uint32_t QCWWANDisconnect() override;
    uint32_t VelWWANConnect(uint32_t wanted, uint32_t* mask) override;
    // The end of every exported operation: a directly opened port goes
    // back to the other runs of the tool on it.
    void EndOperation() {
        qmi_.EndOperation();
        mbim_.EndOperation();
    }

    // The one line that says why a port failed, once per port and reason,
    // for both protocols.
    void ReportProblem(const std::string& node, PortProblem problem) { problems_.Report(node, problem); }

    // True while the port is driven with native MBIM.
    bool Native() const { return native_; }

protected:
    modem::ModemApi& Target() override;

private:
    uint32_t OpenPort(const Deadline& deadline);

    // Made first and dropped last: both modems run on it.
    struct OwnedContext {
        GMainContext* context = g_main_context_new();
        ~OwnedContext() { g_main_context_unref(context); }
        GMainContext* get() const { return context; }
    };
    OwnedContext context_;
    WexalQmiHost host_;
    ProblemReporter problems_;
    QmiHalf qmi_{&host_};
    MbimModem mbim_{context_.get()};
    std::optional<QmiPort> port_;
    bool native_ = false;
};

}  // namespace wexal::qmi
