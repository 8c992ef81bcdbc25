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
#include "resend.h"
#include "result_codes.h"

namespace wexal::qmi {

template <class Output>
using OutputRef = std::unique_ptr<Output, void (*)(Output*)>;

template <class Output>
OutputRef<Output> NoOutput(void (*unref)(Output*)) {
    return OutputRef<Output>(nullptr, unref);
}

// *out receives the answer the modem sent, on success and on a protocol
// error alike (some error answers carry values, the PIN retries left).
// `client` gives the client, asked again after a reopened port and after a
// client the modem no longer knew was allocated anew.
template <class Client, class Input, class Output, class ClientOf>
uint32_t Ask(QmiSession& session, const Deadline& deadline, Resend resend, const ClientOf& client,
             void (*start)(Client*, Input*, guint, GCancellable*, GAsyncReadyCallback, gpointer),
             std::type_identity_t<Input>* input,
             Output* (*finish)(Client*, GAsyncResult*, GError**), gboolean (*result)(Output*, GError**),
             OutputRef<Output>* out) {
    // A port that failed in an earlier operation gets its one reopen here.
    if (session.Failed() && !session.Recover(deadline)) return kPortFailed;
    const auto sendOn = [&](Client* to) -> uint32_t {
        if (!session.IsOpen()) return kNotConnected;
        if (!session.Claim(deadline)) return kTimedOut;
        GAsyncResult* completed = AwaitAsync(
            session.context(), deadline, [&](GCancellable* cancel, GAsyncReadyCallback done, gpointer data) {
                start(to, input, deadline.LibraryTimeoutSeconds(), cancel, done, data);
            });
        if (!completed) return kTimedOut;
        GError* error = nullptr;
        OutputRef<Output> answer(finish(to, completed, &error), out->get_deleter());
        g_object_unref(completed);
        const uint32_t code = !answer || !result(answer.get(), &error) ? CodeFromError(error) : kSuccess;
        g_clear_error(&error);
        if (answer) *out = std::move(answer);
        return code;
    };
    const auto send = [&]() -> uint32_t {
        Client* to = client();
        if (to == nullptr) return session.MissingClientCode();
        const uint32_t code = sendOn(to);
        if (!session.RenewForgottenClient(QMI_CLIENT(to), code, deadline) || resend == Resend::kNever) return code;
        to = client();
        return to == nullptr ? session.MissingClientCode() : sendOn(to);
    };
    uint32_t code = send();
    if (code == kPortFailed && session.Recover(deadline) && resend == Resend::kAllowed) code = send();
    return code;
}

}  // namespace wexal::qmi

// WEXAL_QMI_ASK(session, deadline, dms, get_ids, client, input, &output): a
// question, asked again once over a reopened port. WEXAL_QMI_CHANGE: a
// request that changes the modem, sent once. `client` is an expression,
// evaluated for each sending.
#define WEXAL_QMI_REQUEST(session, deadline, resend, service, message, client, input, out)                       \
    ::wexal::qmi::Ask((session), (deadline), (resend), [&] { return (client); }, qmi_client_##service##_##message, \
                      (input), qmi_client_##service##_##message##_finish,                                          \
                      qmi_message_##service##_##message##_output_get_result, (out))
#define WEXAL_QMI_ASK(session, deadline, service, message, client, input, out) \
    WEXAL_QMI_REQUEST(session, deadline, ::wexal::qmi::Resend::kAllowed, service, message, client, input, out)
#define WEXAL_QMI_CHANGE(session, deadline, service, message, client, input, out) \
    WEXAL_QMI_REQUEST(session, deadline, ::wexal::qmi::Resend::kNever, service, message, client, input, out)

// An empty answer holder of the message's output type.
#define WEXAL_QMI_OUTPUT(service, message) \
    ::wexal::qmi::NoOutput(qmi_message_##service##_##message##_output_unref)
