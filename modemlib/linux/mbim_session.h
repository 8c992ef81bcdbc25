// One open MBIM control port, driven through libmbim on the library's
// private GLib main context. Not thread-safe: the exported operations
// serialise every use (see exports.cpp).
#pragma once

#include <libmbim-glib.h>

#include <cstdint>
#include <string>

#include "deadline.h"

namespace wexal::qmi {

class MbimSession {
public:
    explicit MbimSession(GMainContext* context) : context_(context) {}
    ~MbimSession();
    MbimSession(const MbimSession&) = delete;
    MbimSession& operator=(const MbimSession&) = delete;

    // Opens the port through mbim-proxy when that works (so ModemManager
    // keeps its use of the modem), else directly. A pseudo-terminal (an
    // emulated modem) is always opened directly, as a QMI one is.
    uint32_t Open(const std::string& path, const Deadline& deadline);
    bool IsOpen() const;
    // Closes the port within the deadline; past it, without waiting.
    void Close(const Deadline& deadline);

    // Sends one command and, on success, hands its answer to *response (the
    // caller releases it with mbim_message_unref). A failed command's
    // answer is handed over too when it carries an information buffer, for
    // the PIN answer's attempts left.
    uint32_t Command(MbimMessage* request, const Deadline& deadline, MbimMessage** response);

private:
    uint32_t OpenWith(GFile* file, MbimDeviceOpenFlags flags, const Deadline& deadline);

    GMainContext* context_;
    MbimDevice* device_ = nullptr;
};

// Owns one MbimMessage.
struct MbimMessageRef {
    MbimMessage* message = nullptr;
    MbimMessageRef() = default;
    explicit MbimMessageRef(MbimMessage* owned) : message(owned) {}
    MbimMessageRef(const MbimMessageRef&) = delete;
    MbimMessageRef& operator=(const MbimMessageRef&) = delete;
    ~MbimMessageRef() {
        if (message) mbim_message_unref(message);
    }
};

}  // namespace wexal::qmi
