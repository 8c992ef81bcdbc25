// One open QMI control port and the clients allocated on it, driven on the
// library's private GLib main context. Not thread-safe: the exported
// operations serialise every use (see exports.cpp).
#pragma once

#include <libqmi-glib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "deadline.h"

namespace wexal::qmi {

// The clients VelWWANConnect allocates, as the bits of its mask.
constexpr uint32_t kClientDms = 1u << 0;
constexpr uint32_t kClientNas = 1u << 1;
constexpr uint32_t kClientUim = 1u << 2;

class QmiSession {
public:
    QmiSession();
    ~QmiSession();
    QmiSession(const QmiSession&) = delete;
    QmiSession& operator=(const QmiSession&) = delete;

    GMainContext* context() const { return context_; }

    // Opens the port through qmi-proxy (mbim-proxy for QMI over MBIM) when
    // that works (so ModemManager keeps its use of the modem), else
    // directly. A pseudo-terminal is always opened directly.
    uint32_t Open(const std::string& path, const Deadline& deadline, bool overMbim = false);
    bool IsOpen() const;
    // Releases every client and closes the port, within the deadline; past
    // it the rest is dropped without waiting for the modem.
    void Close(const Deadline& deadline);

    // Allocates the clients of `wanted` that are not yet allocated; returns
    // the mask of those allocated and, through *code, the first failure.
    uint32_t AllocateClients(uint32_t wanted, const Deadline& deadline, uint32_t* code);
    uint32_t ClientMask() const;

    QmiClientDms* dms() const { return QMI_CLIENT_DMS(dms_); }
    QmiClientNas* nas() const { return QMI_CLIENT_NAS(nas_); }
    QmiClientUim* uim() const { return QMI_CLIENT_UIM(uim_); }

    // The QMI services the modem offers (CTL Get Version Info).
    uint32_t Services(const Deadline& deadline, std::vector<int>* services);

private:
    uint32_t OpenWith(GFile* file, QmiDeviceOpenFlags flags, const Deadline& deadline);
    uint32_t Allocate(QmiService service, const Deadline& deadline, QmiClient** slot);
    void Release(QmiClient** slot, const Deadline& deadline);

    GMainContext* context_;
    QmiDevice* device_ = nullptr;
    QmiClient* dms_ = nullptr;
    QmiClient* nas_ = nullptr;
    QmiClient* uim_ = nullptr;
};

}  // namespace wexal::qmi
