// Which protocol answers the tool: the port the tool connects to decides.
// A QMI port is driven over QMI; an MBIM port whose device lists the QMI
// service is driven over QMI too, carried in MBIM (libqmi's MBIM mode);
// any other MBIM port is driven with native MBIM. Both modems share the
// library's one GLib main context.
#pragma once

#include <cstdint>
#include <optional>

#include "abi/forwarding_modem.h"
#include "mbim_modem.h"
#include "qmi_modem.h"

namespace wexal::qmi {

class ModemRouter : public modem::ForwardingModem {
public:
    ModemRouter() : mbim_(qmi_.Context()) {}

    GMainContext* Context() const { return qmi_.Context(); }

    // Finding, opening and closing the port are the router's; every other
    // operation goes to the modem that drives the open port.
    uint32_t QCWWAN2kEnumerateDevices(uint8_t* count, uint8_t* entries) override {
        return qmi_.QCWWAN2kEnumerateDevices(count, entries);
    }
    uint32_t QCWWAN2kConnect(const char* path, const char* key) override;
    uint32_t QCWWANDisconnect() override;
    uint32_t VelWWANConnect(uint32_t wanted, uint32_t* mask) override;
    // The end of every exported operation: a directly opened port goes
    // back to the other runs of the tool on it.
    void EndOperation() {
        qmi_.EndOperation();
        mbim_.EndOperation();
    }

    // True while the port is driven with native MBIM.
    bool Native() const { return native_; }

protected:
    modem::ModemApi& Target() override;

private:
    uint32_t OpenPort(const Deadline& deadline);

    QmiModem qmi_;
    MbimModem mbim_;
    std::optional<QmiPort> port_;
    bool native_ = false;
};

}  // namespace wexal::qmi
