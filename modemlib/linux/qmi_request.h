// One QMI request through libqmi's generated client API, made synchronous:
// start it, await it within the deadline, finish it and check the QMI
// result TLV. libqmi names every message's functions alike, so WEXAL_QMI_ASK
// spells them out from the service and message names.
#pragma once

#include <libqmi-glib.h>

#include <memory>
#include <type_traits>

#include "async_wait.h"
#include "qmi_error_codes.h"
#include "qmi_session.h"
#include "result_codes.h"

namespace wexal::qmi {

template <class Output>
using OutputRef = std::unique_ptr<Output, void (*)(Output*)>;

template <class Output>
OutputRef<Output> NoOutput(void (*unref)(Output*)) {
    return OutputRef<Output>(nullptr, unref);
}

// *out receives the answer only when the modem reported success.
template <class Client, class Input, class Output>
uint32_t Ask(const QmiSession& session, const Deadline& deadline, Client* client,
             void (*start)(Client*, Input*, guint, GCancellable*, GAsyncReadyCallback, gpointer),
             std::type_identity_t<Input>* input,
             Output* (*finish)(Client*, GAsyncResult*, GError**), gboolean (*result)(Output*, GError**),
             OutputRef<Output>* out) {
    if (client == nullptr) return session.MissingClientCode();
    if (!session.IsOpen()) return kNotConnected;
    GAsyncResult* completed = AwaitAsync(
        session.context(), deadline, [&](GCancellable* cancel, GAsyncReadyCallback done, gpointer data) {
            start(client, input, deadline.LibraryTimeoutSeconds(), cancel, done, data);
        });
    if (!completed) return kTimedOut;
    GError* error = nullptr;
    OutputRef<Output> answer(finish(client, completed, &error), out->get_deleter());
    g_object_unref(completed);
    if (answer && !result(answer.get(), &error)) answer.reset();
    const uint32_t code = answer ? kSuccess : CodeFromError(error);
    g_clear_error(&error);
    if (answer) *out = std::move(answer);
    return code;
}

}  // namespace wexal::qmi

// WEXAL_QMI_ASK(session, deadline, dms, get_ids, client, input, &output)
#define WEXAL_QMI_ASK(session, deadline, service, message, client, input, out)                                   \
    ::wexal::qmi::Ask((session), (deadline), (client), qmi_client_##service##_##message, (input),                 \
                      qmi_client_##service##_##message##_finish, qmi_message_##service##_##message##_output_get_result, \
                      (out))

// An empty answer holder of the message's output type.
#define WEXAL_QMI_OUTPUT(service, message) \
    ::wexal::qmi::NoOutput(qmi_message_##service##_##message##_output_unref)
