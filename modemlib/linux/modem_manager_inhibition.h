// Keeps ModemManager away from the modem while a run changes its state (the
// power mode, the USB composition, the PIN, a reset): the device is
// inhibited over the system bus before the first such operation and let go
// when the tool disconnects or the library is unloaded. ModemManager ties
// an inhibition to the bus connection that asked for it, and this object
// holds a private connection for the run: a run that is killed drops the
// connection, and with it the inhibition.
//
// Best effort: with no ModemManager on the bus, or one that does not
// manage the port, nothing happens; one that refuses or does not answer in
// time is reported and the operation goes on.
#pragma once

#include <gio/gio.h>

#include <string>

#include "deadline.h"

namespace wexal::qmi {

class ModemManagerInhibition {
public:
    explicit ModemManagerInhibition(GMainContext* context) : context_(context) {}
    ~ModemManagerInhibition() { Release(Deadline(0)); }
    ModemManagerInhibition(const ModemManagerInhibition&) = delete;
    ModemManagerInhibition& operator=(const ModemManagerInhibition&) = delete;

    // Inhibits the device ModemManager lists with the port `portName` (the
    // device node's name, e.g. cdc-wdm0), once per connection. Takes at most
    // half of what is left of the deadline, so the operation keeps time to
    // run.
    void Inhibit(const std::string& portName, const Deadline& deadline);
    // Lets the device go and drops the bus connection.
    void Release(const Deadline& deadline);

    bool Inhibited() const { return !device_.empty(); }

private:
    bool Connect(const Deadline& deadline);
    std::string FindDevice(const std::string& portName, const Deadline& deadline);
    bool CallInhibit(const std::string& device, bool inhibit, const Deadline& deadline, std::string* error);

    GMainContext* context_;
    GDBusConnection* bus_ = nullptr;
    std::string device_;  // the device uid asked for, empty when none
    bool tried_ = false;  // asked once; not again until released
};

}  // namespace wexal::qmi
