#include "mbim_session.h"

#include "async_wait.h"
#include "mbim_error_codes.h"
#include "port_file.h"
#include "port_node.h"
#include "result_codes.h"

namespace wexal::qmi {
namespace {

// The result of an awaited call, released when it goes out of scope.
struct Awaited {
    GAsyncResult* result;
    ~Awaited() {
        if (result) g_object_unref(result);
    }
};

constexpr int kTurnsToDrain = 64;

}  // namespace

MbimSession::~MbimSession() { Close(Deadline(0)); }

bool MbimSession::IsOpen() const { return device_ != nullptr && mbim_device_is_open(device_); }

uint32_t MbimSession::Open(const std::string& path, const Deadline& deadline) {
    Close(deadline);
    busy_ = false;
    if (!IsCharacterDevice(path)) return kPortOpenFailed;
    path_ = path;
    GFile* file = NewPortFile(path);
    uint32_t code = kPortOpenFailed;
    if (!IsPseudoTerminal(path)) code = OpenWith(file, MBIM_DEVICE_OPEN_FLAGS_PROXY, deadline);
    viaProxy_ = code == kSuccess;
    if (code != kSuccess && code != kTimedOut) code = OpenDirect(file, deadline);
    g_object_unref(file);
    if (code != kSuccess) path_.clear();
    return code;
}

uint32_t MbimSession::OpenDirect(GFile* file, const Deadline& deadline) {
    if (!Claim(deadline)) {
        busy_ = true;
        return kTimedOut;
    }
    const uint32_t code = OpenWith(file, MBIM_DEVICE_OPEN_FLAGS_NONE, deadline);
    if (code != kSuccess) lock_.Release();
    return code;
}

uint32_t MbimSession::OpenWith(GFile* file, MbimDeviceOpenFlags flags, const Deadline& deadline) {
    Awaited created{AwaitAsync(context_, deadline, [&](GCancellable* cancel, GAsyncReadyCallback done, gpointer data) {
        mbim_device_new(file, cancel, done, data);
    })};
    if (!created.result) return kTimedOut;
    GError* error = nullptr;
    MbimDevice* device = mbim_device_new_finish(created.result, &error);
    g_clear_error(&error);
    if (!device) return kPortOpenFailed;

    Awaited opened{AwaitAsync(context_, deadline, [&](GCancellable* cancel, GAsyncReadyCallback done, gpointer data) {
        mbim_device_open_full(device, flags, deadline.LibraryTimeoutSeconds(), cancel, done, data);
    })};
    if (!opened.result) {
        g_object_unref(device);
        return kTimedOut;
    }
    if (!mbim_device_open_full_finish(device, opened.result, &error)) {
        const uint32_t code = CodeFromMbimError(error);
        g_clear_error(&error);
        g_object_unref(device);
        return code == kTimedOut ? kTimedOut : kPortOpenFailed;
    }
    device_ = device;
    return kSuccess;
}

bool MbimSession::Claim(const Deadline& deadline) {
    if (viaProxy_ || path_.empty()) return true;
    return lock_.Acquire(path_, deadline) != PortLock::Outcome::kBusy;
}

void MbimSession::EndOperation() {
    lock_.Release();
    recovered_ = false;
}

void MbimSession::Close(const Deadline& deadline) {
    // The MBIM CLOSE waits for the lock: it must not take another run's
    // answer off the port.
    if (device_ && IsOpen() && !deadline.Expired() && Claim(deadline)) {
        Awaited closed{AwaitAsync(context_, deadline, [&](GCancellable* cancel, GAsyncReadyCallback done, gpointer data) {
            mbim_device_close(device_, deadline.LibraryTimeoutSeconds(), cancel, done, data);
        })};
        if (closed.result) mbim_device_close_finish(device_, closed.result, nullptr);
    }
    Drop();
    lock_.Release();
    path_.clear();
    viaProxy_ = false;
    failed_ = false;
}

// Forgets the port without a word to the modem.
void MbimSession::Drop() {
    if (device_) g_object_unref(device_);
    device_ = nullptr;
    // Completions of requests abandoned at a deadline may still be queued;
    // a bounded number of turns that do not block delivers them.
    for (int turn = 0; turn < kTurnsToDrain && g_main_context_iteration(context_, FALSE); ++turn) {
    }
}

bool MbimSession::Recover(const Deadline& deadline) {
    if (recovered_ || path_.empty()) return false;
    recovered_ = true;
    failed_ = true;
    Drop();
    if (!IsCharacterDevice(path_)) return false;
    GFile* file = NewPortFile(path_);
    const uint32_t code = viaProxy_ ? OpenWith(file, MBIM_DEVICE_OPEN_FLAGS_PROXY, deadline) : OpenDirect(file, deadline);
    g_object_unref(file);
    if (code != kSuccess) return false;
    failed_ = false;
    return true;
}

uint32_t MbimSession::Command(MbimMessage* request, const Deadline& deadline, MbimMessage** response, Resend resend) {
    if (request == nullptr) return kMalformedAnswer;
    const MbimMessageRef owned(request);
    // A port that failed in an earlier operation gets its one reopen here.
    if (failed_ && !Recover(deadline)) return kPortFailed;
    uint32_t code = Send(request, deadline, response);
    if (code == kPortFailed && Recover(deadline) && resend == Resend::kAllowed) {
        // A new transaction of the reopened port.
        mbim_message_set_transaction_id(request, 0);
        code = Send(request, deadline, response);
    }
    return code;
}

uint32_t MbimSession::Send(MbimMessage* request, const Deadline& deadline, MbimMessage** response) {
    if (!IsOpen()) return failed_ ? kPortFailed : kNotConnected;
    if (!Claim(deadline)) return kTimedOut;
    Awaited answered{AwaitAsync(context_, deadline, [&](GCancellable* cancel, GAsyncReadyCallback done, gpointer data) {
        mbim_device_command(device_, request, deadline.LibraryTimeoutSeconds(), cancel, done, data);
    })};
    if (!answered.result) return kTimedOut;
    GError* error = nullptr;
    MbimMessage* answer = mbim_device_command_finish(device_, answered.result, &error);
    if (!answer) {
        const uint32_t code = CodeFromMbimError(error);
        g_clear_error(&error);
        return code;
    }
    uint32_t code = kSuccess;
    if (!mbim_message_response_get_result(answer, MBIM_MESSAGE_TYPE_COMMAND_DONE, &error)) {
        code = CodeFromMbimError(error);
        g_clear_error(&error);
        // A function error (the function not opened) has no information
        // buffer to hand over.
        guint32 length = 0;
        if (code == kSuccess || mbim_message_get_message_type(answer) != MBIM_MESSAGE_TYPE_COMMAND_DONE ||
            mbim_message_command_done_get_raw_information_buffer(answer, &length) == nullptr || length == 0) {
            mbim_message_unref(answer);
            return code == kSuccess ? kPortFailed : code;
        }
    }
    *response = answer;
    return code;
}

}  // namespace wexal::qmi
