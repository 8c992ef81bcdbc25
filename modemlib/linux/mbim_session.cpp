#include "mbim_session.h"

#include "async_wait.h"
#include "mbim_error_codes.h"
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
    if (!IsCharacterDevice(path)) return kPortOpenFailed;
    GFile* file = g_file_new_for_path(path.c_str());
    uint32_t code = kPortOpenFailed;
    if (!IsPseudoTerminal(path)) code = OpenWith(file, MBIM_DEVICE_OPEN_FLAGS_PROXY, deadline);
    if (code != kSuccess && code != kTimedOut) code = OpenWith(file, MBIM_DEVICE_OPEN_FLAGS_NONE, deadline);
    g_object_unref(file);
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

void MbimSession::Close(const Deadline& deadline) {
    if (!device_) return;
    if (IsOpen() && !deadline.Expired()) {
        Awaited closed{AwaitAsync(context_, deadline, [&](GCancellable* cancel, GAsyncReadyCallback done, gpointer data) {
            mbim_device_close(device_, deadline.LibraryTimeoutSeconds(), cancel, done, data);
        })};
        if (closed.result) mbim_device_close_finish(device_, closed.result, nullptr);
    }
    g_object_unref(device_);
    device_ = nullptr;
    // Completions of requests abandoned at a deadline may still be queued;
    // a bounded number of turns that do not block delivers them.
    for (int turn = 0; turn < kTurnsToDrain && g_main_context_iteration(context_, FALSE); ++turn) {
    }
}

uint32_t MbimSession::Command(MbimMessage* request, const Deadline& deadline, MbimMessage** response) {
    if (request == nullptr) return kMalformedAnswer;
    if (!IsOpen()) {
        mbim_message_unref(request);
        return kNotConnected;
    }
    Awaited answered{AwaitAsync(context_, deadline, [&](GCancellable* cancel, GAsyncReadyCallback done, gpointer data) {
        mbim_device_command(device_, request, deadline.LibraryTimeoutSeconds(), cancel, done, data);
    })};
    mbim_message_unref(request);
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
        guint32 length = 0;
        if (code == kSuccess || mbim_message_command_done_get_raw_information_buffer(answer, &length) == nullptr ||
            length == 0) {
            mbim_message_unref(answer);
            return code == kSuccess ? kPortFailed : code;
        }
    }
    *response = answer;
    return code;
}

}  // namespace wexal::qmi
