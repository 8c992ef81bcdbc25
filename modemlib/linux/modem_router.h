// Which protocol answers the tool: the port the tool connects to decides.
// A QMI port is driven over QMI; an MBIM port whose device lists the QMI
// service is driven over QMI too, carried in MBIM (libqmi's MBIM mode);
// any other MBIM port is driven with native MBIM. Both modems share the
// library's one GLib main context.
#pragma once

#include <cstdint>
#include <optional>

#include "mbim_modem.h"
#include "qmi_modem.h"

namespace wexal::qmi {

class ModemRouter {
public:
    ModemRouter() : mbim_(qmi_.Context()) {}

    GMainContext* Context() const { return qmi_.Context(); }

    uint32_t EnumerateDevices(uint8_t* count, uint8_t* entries) { return qmi_.EnumerateDevices(count, entries); }
    uint32_t Connect(const char* path, const char* key);
    uint32_t Disconnect();
    uint32_t ConnectClients(uint32_t wanted, uint32_t* mask);

    // True while the port is driven with native MBIM.
    bool Native() const { return native_; }
    QmiModem& Qmi() { return qmi_; }
    MbimModem& Mbim() { return mbim_; }

private:
    uint32_t OpenPort(const Deadline& deadline);

    QmiModem qmi_;
    MbimModem mbim_;
    std::optional<QmiPort> port_;
    bool native_ = false;
};

}  // namespace wexal::qmi
