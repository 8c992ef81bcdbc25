#include "qmi_session.h"

#include <algorithm>

#include "async_wait.h"
#include "port_file.h"
#include "port_node.h"
#include "qmi_error_codes.h"
#include "result_codes.h"

namespace wexal::qmi {
namespace {

struct ErrorHolder {
    GError* error = nullptr;
    ~ErrorHolder() { g_clear_error(&error); }
    uint32_t Code() const { return CodeFromError(error); }
};

// The result of an awaited call, released when it goes out of scope.
struct Result {
    GAsyncResult* result;
    ~Result() { if (result) g_object_unref(result); }
};

constexpr int kTurnsToDrain = 64;

// Each version request of the open waits this long before it is asked again.
constexpr unsigned kVersionInfoAttemptSeconds = 1;

// QMI mode is libqmi's default: without MBIM or AUTO asked for, a
// pseudo-terminal, whose transport libqmi cannot tell from sysfs, opens as
// QMI directly and through qmi-proxy alike. Over MBIM, libqmi opens the
// port with libmbim and carries every QMI message in the MBIM QMI service;
// its proxy is then mbim-proxy.
QmiDeviceOpenFlags ThroughProxy(QmiDeviceOpenFlags mode) {
    return static_cast<QmiDeviceOpenFlags>(mode | QMI_DEVICE_OPEN_FLAGS_PROXY);
}

// The modem answered the version request, but with an error or without
// the service list: it talks QMI, it only lacks that answer.
bool VersionInfoRefused(uint32_t code) {
    return code == kMalformedAnswer || (code > kProtocolErrorBase && code < kNotConnected);
}

}  // namespace

QmiSession::QmiSession(GMainContext* context) : context_(g_main_context_ref(context)) {}

QmiSession::~QmiSession() {
    Close(Deadline(0));
    g_main_context_unref(context_);
}

bool QmiSession::IsOpen() const { return device_ != nullptr && qmi_device_is_open(device_); }

uint32_t QmiSession::Open(const std::string& path, const Deadline& deadline, bool overMbim) {
    Close(deadline);
    // Only a device node is ever written to: a path naming a regular file
    // or a folder would otherwise receive QMI frames.
    problem_ = CheckPortNode(path);
    if (problem_ != PortProblem::kNone) return kPortOpenFailed;
    path_ = path;
    mode_ = overMbim ? QMI_DEVICE_OPEN_FLAGS_MBIM : QMI_DEVICE_OPEN_FLAGS_NONE;
    GFile* file = NewPortFile(path);
    // An MBIM pseudo-terminal is opened directly, as the MBIM side opens it.
    uint32_t code = kPortOpenFailed;
    if (!overMbim || !IsPseudoTerminal(path)) code = OpenWith(file, ThroughProxy(mode_), deadline);
    viaProxy_ = code == kSuccess;
    // A proxy that does not answer in time would not let a direct open do
    // better; one that turns this user away (only root may use it) or is
    // missing leaves the direct open.
    if (code != kSuccess && code != kTimedOut) code = OpenDirect(file, deadline);
    g_object_unref(file);
    if (code == kSuccess) {
        problem_ = PortProblem::kNone;
    } else {
        if (problem_ == PortProblem::kNone) problem_ = code == kTimedOut ? PortProblem::kSilent : PortProblem::kNotModem;
        path_.clear();
    }
    return code;
}

uint32_t QmiSession::OpenDirect(GFile* file, const Deadline& deadline) {
    if (!Claim(deadline)) {
        problem_ = PortProblem::kBusy;
        return kTimedOut;
    }
    const uint32_t code = OpenWith(file, mode_, deadline);
    if (code != kSuccess) lock_.Release();
    return code;
}

uint32_t QmiSession::OpenWith(GFile* file, QmiDeviceOpenFlags mode, const Deadline& deadline) {
    Result created{AwaitAsync(context_, deadline, [&](GCancellable* cancel, GAsyncReadyCallback done, gpointer data) {
        qmi_device_new(file, cancel, done, data);
    })};
    if (!created.result) return kTimedOut;
    ErrorHolder error;
    QmiDevice* device = qmi_device_new_finish(created.result, &error.error);
    if (!device) return kPortOpenFailed;

    Result opened{AwaitAsync(context_, deadline, [&](GCancellable* cancel, GAsyncReadyCallback done, gpointer data) {
        qmi_device_open(device, mode, deadline.LibraryTimeoutSeconds(), cancel, done, data);
    })};
    if (!opened.result || !qmi_device_open_finish(device, opened.result, &error.error)) {
        g_object_unref(device);
        return !opened.result || error.Code() == kTimedOut ? kTimedOut : kPortOpenFailed;
    }
    device_ = device;
    // The version request tells at once whether the port is a live QMI
    // modem, and its answer is the service list VelWWANConnect grants the
    // clients from: asked here, once, and kept for the open port (libqmi's
    // own check at open would be a second, identical request). A modem
    // that answers it with an error or without the list talks QMI all the
    // same and is opened without it, as qmicli does.
    servicesCode_ = AskVersionInfo(deadline, &services_);
    if (servicesCode_ == kSuccess || VersionInfoRefused(servicesCode_)) return kSuccess;
    Drop();
    return servicesCode_ == kTimedOut ? kTimedOut : kPortOpenFailed;
}

bool QmiSession::Claim(const Deadline& deadline) {
    if (viaProxy_ || path_.empty()) return true;
    return lock_.Acquire(path_, deadline) != PortLock::Outcome::kBusy;
}

void QmiSession::EndOperation() {
    lock_.Release();
    recovered_ = false;
}

bool QmiSession::Recover(const Deadline& deadline) {
    if (recovered_ || path_.empty()) return false;
    recovered_ = true;
    failed_ = true;
    guint8 kept[3] = {};
    for (int slot = 0; slot < 3; ++slot) {
        kept[slot] = slots_[slot].client ? qmi_client_get_cid(slots_[slot].client) : QMI_CID_NONE;
    }
    Drop();
    if (CheckPortNode(path_) != PortProblem::kNone) return false;
    GFile* file = NewPortFile(path_);
    const uint32_t code = viaProxy_ ? OpenWith(file, ThroughProxy(mode_), deadline) : OpenDirect(file, deadline);
    g_object_unref(file);
    if (code != kSuccess) return false;
    // The modem still holds the client IDs of the failed port: they are
    // taken up again, neither allocated anew nor left behind.
    for (int slot = 0; slot < 3; ++slot) {
        if (kept[slot] != QMI_CID_NONE && Allocate(&slots_[slot], deadline, kept[slot]) == kSuccess) {
            slots_[slot].takenUp = true;
        }
    }
    failed_ = false;
    return true;
}

bool QmiSession::RenewForgottenClient(QmiClient* client, uint32_t code, const Deadline& deadline) {
    // Without an answer the modem has not said whether it knows the ID.
    if (code == kTimedOut || code == kPortFailed) return false;
    for (Slot& slot : slots_) {
        if (slot.client != client || !slot.takenUp) continue;
        slot.takenUp = false;
        if (code != ProtocolError(QMI_PROTOCOL_ERROR_INVALID_CLIENT_ID)) return false;
        Release(&slot, deadline, QMI_DEVICE_RELEASE_CLIENT_FLAGS_NONE);
        return Allocate(&slot, deadline) == kSuccess;
    }
    return false;
}

uint32_t QmiSession::Allocate(Slot* slot, const Deadline& deadline, guint8 cid) {
    if (slot->client) return kSuccess;
    if (!IsOpen()) return failed_ ? kPortFailed : kNotConnected;
    if (!Claim(deadline)) return kTimedOut;
    Result allocated{AwaitAsync(context_, deadline, [&](GCancellable* cancel, GAsyncReadyCallback done, gpointer data) {
        qmi_device_allocate_client(device_, slot->service, cid, deadline.LibraryTimeoutSeconds(), cancel, done,
                                   data);
    })};
    if (!allocated.result) return kTimedOut;
    ErrorHolder error;
    slot->client = qmi_device_allocate_client_finish(device_, allocated.result, &error.error);
    return slot->client ? kSuccess : error.Code();
}

uint32_t QmiSession::AllocateClients(uint32_t wanted, const Deadline& deadline, uint32_t* code) {
    *code = kSuccess;
    std::vector<int> offered;
    const bool listed = Services(&offered) == kSuccess;
    for (Slot& slot : slots_) {
        if (!(wanted & slot.bit)) continue;
        uint32_t result = kSuccess;
        if (!listed) {
            result = Allocate(&slot, deadline);
        } else if (std::find(offered.begin(), offered.end(), static_cast<int>(slot.service)) == offered.end()) {
            result = kNoSuchCommand;
        }
        if (result == kSuccess) {
            granted_ |= slot.bit;
        } else if (*code == kSuccess) {
            *code = result;
        }
    }
    return granted_;
}

QmiClient* QmiSession::Client(uint32_t bit, const Deadline& deadline) {
    missingClientCode_ = kNotConnected;
    for (Slot& slot : slots_) {
        if (slot.bit != bit || !(granted_ & bit)) continue;
        const uint32_t code = Allocate(&slot, deadline);
        if (code == kSuccess) return slot.client;
        // A modem that refuses the client leaves it missing, as if never
        // granted (the UIM operations then take their DMS forms); a port
        // that failed or fell silent says so.
        if (code == kTimedOut || code == kPortFailed) missingClientCode_ = code;
    }
    return nullptr;
}

void QmiSession::Release(Slot* slot, const Deadline& deadline, QmiDeviceReleaseClientFlags flags) {
    if (!slot->client) return;
    if (IsOpen() && !deadline.Expired()) {
        Result released{AwaitAsync(context_, deadline, [&](GCancellable* cancel, GAsyncReadyCallback done, gpointer data) {
            qmi_device_release_client(device_, slot->client, flags, deadline.LibraryTimeoutSeconds(), cancel, done,
                                      data);
        })};
        if (released.result) qmi_device_release_client_finish(device_, released.result, nullptr);
    }
    g_object_unref(slot->client);
    slot->client = nullptr;
    slot->takenUp = false;
}

void QmiSession::Close(const Deadline& deadline) {
    if (device_ && Claim(deadline)) {
        // Released in the reverse order of the slots, as they were allocated.
        for (int slot = 2; slot >= 0; --slot) Release(&slots_[slot], deadline);
        if (IsOpen() && !deadline.Expired()) {
            Result closed{AwaitAsync(context_, deadline, [&](GCancellable* cancel, GAsyncReadyCallback done,
                                                             gpointer data) {
                qmi_device_close_async(device_, deadline.LibraryTimeoutSeconds(), cancel, done, data);
            })};
            if (closed.result) qmi_device_close_finish(device_, closed.result, nullptr);
        }
    }
    Drop();
    granted_ = 0;
    servicesCode_ = kNotConnected;
    services_.clear();
    lock_.Release();
    path_.clear();
    viaProxy_ = false;
    failed_ = false;
}

// Forgets the port and its clients without a word to the modem.
void QmiSession::Drop() {
    for (Slot& slot : slots_) {
        if (slot.client) g_object_unref(slot.client);
        slot.client = nullptr;
        slot.takenUp = false;
    }
    if (device_) g_object_unref(device_);
    device_ = nullptr;
    // Completions of requests abandoned at a deadline may still be queued;
    // a bounded number of turns that do not block delivers them.
    for (int turn = 0; turn < kTurnsToDrain && g_main_context_iteration(context_, FALSE); ++turn) {
    }
}

uint32_t QmiSession::Services(std::vector<int>* services) const {
    if (!IsOpen()) return kNotConnected;
    if (servicesCode_ != kSuccess) return servicesCode_;
    *services = services_;
    return kSuccess;
}

uint32_t QmiSession::AskVersionInfo(const Deadline& deadline, std::vector<int>* services) {
    services->clear();
    // A modem that is still starting may drop the first requests: the
    // question is asked again each time a second passes unanswered, until
    // the deadline, as libqmi asks it when it checks the version at open.
    for (;;) {
        Result listed{AwaitAsync(context_, deadline, [&](GCancellable* cancel, GAsyncReadyCallback done,
                                                         gpointer data) {
            qmi_device_get_service_version_info(device_, kVersionInfoAttemptSeconds, cancel, done, data);
        })};
        if (!listed.result) return kTimedOut;
        ErrorHolder error;
        GArray* list = qmi_device_get_service_version_info_finish(device_, listed.result, &error.error);
        if (list) {
            for (guint i = 0; i < list->len; ++i) {
                services->push_back(static_cast<int>(g_array_index(list, QmiDeviceServiceVersionInfo, i).service));
            }
            g_array_unref(list);
            return kSuccess;
        }
        // Only the attempt's own second asks again; the deadline's
        // cancellation ends the question.
        if (!g_error_matches(error.error, QMI_CORE_ERROR, QMI_CORE_ERROR_TIMEOUT) || deadline.Expired()) {
            return error.Code();
        }
    }
}

}  // namespace wexal::qmi
