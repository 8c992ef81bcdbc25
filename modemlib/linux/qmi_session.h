// One open QMI control port and the clients allocated on it, driven on the
// library's private GLib main context. Not thread-safe: the exported
// operations serialise every use (see exports.cpp).
#pragma once

#include <libqmi-glib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "client_mask.h"
#include "deadline.h"
#include "port_lock.h"
#include "port_problem.h"
#include "result_codes.h"

namespace wexal::qmi {

class QmiSession {
public:
    // The session runs on `context`, the library's one main context, which
    // it holds a reference to.
    explicit QmiSession(GMainContext* context);
    ~QmiSession();
    QmiSession(const QmiSession&) = delete;
    QmiSession& operator=(const QmiSession&) = delete;

    GMainContext* context() const { return context_; }

    // Opens the port through qmi-proxy (mbim-proxy for QMI over MBIM) when
    // that works (so ModemManager keeps its use of the modem), else
    // directly, and asks the modem for its services (CTL Get Version Info):
    // a port that stays silent to it is no open port. A modem whose answer
    // is an error or lacks the service list is opened without it, as
    // qmicli does.
    uint32_t Open(const std::string& path, const Deadline& deadline, bool overMbim = false);
    bool IsOpen() const;
    // Releases every client and closes the port, within the deadline; past
    // it the rest is dropped without waiting for the modem.
    void Close(const Deadline& deadline);
    // Why the last Open failed (kNone after a success).
    PortProblem Problem() const { return problem_; }

    // Takes the port for the current operation: the advisory lock of a
    // direct open, so that another run of the tool on the port waits for
    // its turn. False when the port stayed busy until the deadline.
    bool Claim(const Deadline& deadline);
    // The end of one exported operation: the lock goes back, and the next
    // operation may reopen a failed port once more.
    void EndOperation();

    // A port that failed under a request (kPortFailed) is reopened once per
    // operation, with the client IDs it had, so nothing is left allocated.
    // True when the port is open again.
    bool Recover(const Deadline& deadline);
    // The answer `code` to a request on `client`. A modem that restarted
    // behind a reopened port knows none of the client IDs taken up again,
    // and refuses the first request on each as an invalid client ID: that
    // client is then forgotten, without a release the modem would refuse
    // too, and allocated anew, once. True when it was, so the request may
    // go again on the new client.
    bool RenewForgottenClient(QmiClient* client, uint32_t code, const Deadline& deadline);
    // The port failed and is not open again: requests answer kPortFailed.
    bool Failed() const { return failed_; }

    // Grants the clients of `wanted` that the modem offers; returns the mask
    // of those granted and, through *code, the first failure. A granted
    // client is allocated on its first use: a run asks the modem for the
    // services it uses and no other. When the modem does not say which
    // services it offers, every client is allocated here and now.
    uint32_t AllocateClients(uint32_t wanted, const Deadline& deadline, uint32_t* code);
    uint32_t ClientMask() const { return granted_; }

    // The client, allocated now if it is granted and not yet allocated;
    // null when it is not granted or cannot be allocated, and then
    // MissingClientCode says why.
    QmiClientDms* Dms(const Deadline& deadline) { return QMI_CLIENT_DMS(Client(kClientDms, deadline)); }
    QmiClientNas* Nas(const Deadline& deadline) { return QMI_CLIENT_NAS(Client(kClientNas, deadline)); }
    QmiClientUim* Uim(const Deadline& deadline) { return QMI_CLIENT_UIM(Client(kClientUim, deadline)); }

    // Why the last client asked for is missing: not connected, or the port
    // failed or fell silent while it was being allocated.
    uint32_t MissingClientCode() const { return missingClientCode_; }

    // The QMI services the modem offers (CTL Get Version Info), as the
    // open asked them.
    uint32_t Services(std::vector<int>* services) const;

private:
    uint32_t OpenWith(GFile* file, QmiDeviceOpenFlags mode, const Deadline& deadline);
    uint32_t OpenDirect(GFile* file, const Deadline& deadline);
    void Drop();
    struct Slot {
        uint32_t bit;
        QmiService service;
        QmiClient* client = nullptr;
        bool takenUp = false;  // its ID came over a reopen, and no answer has confirmed it yet
    };
    QmiClient* Client(uint32_t bit, const Deadline& deadline);
    // CTL Get Version Info on the open device, without taking the port.
    uint32_t AskVersionInfo(const Deadline& deadline, std::vector<int>* services);
    // `cid`: a client ID the modem already gave, taken up without asking.
    uint32_t Allocate(Slot* slot, const Deadline& deadline, guint8 cid = QMI_CID_NONE);
    // RELEASE_CID gives the ID back to the modem; without it the client is
    // only taken off the device.
    void Release(Slot* slot, const Deadline& deadline,
                 QmiDeviceReleaseClientFlags flags = QMI_DEVICE_RELEASE_CLIENT_FLAGS_RELEASE_CID);

    GMainContext* context_;
    QmiDevice* device_ = nullptr;
    Slot slots_[3] = {{kClientDms, QMI_SERVICE_DMS}, {kClientNas, QMI_SERVICE_NAS}, {kClientUim, QMI_SERVICE_UIM}};
    uint32_t granted_ = 0;
    uint32_t missingClientCode_ = kNotConnected;
    uint32_t servicesCode_ = kNotConnected;  // the open's version request
    std::vector<int> services_;
    std::string path_;
    QmiDeviceOpenFlags mode_ = QMI_DEVICE_OPEN_FLAGS_NONE;  // QMI, or QMI over MBIM
    bool viaProxy_ = false;
    bool failed_ = false;     // the port failed and is not open again
    bool recovered_ = false;  // this operation reopened the port already
    PortProblem problem_ = PortProblem::kNone;
    PortLock lock_;
};

}  // namespace wexal::qmi
