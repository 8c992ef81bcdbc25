#include "async_wait.h"

namespace wexal::qmi {
namespace {

// Shared by the waiting caller and the completion callback; whichever of
// the two comes last frees it, so a call cancelled at its deadline may
// still complete after the caller has gone.
struct Waiter {
    GAsyncResult* result = nullptr;
    bool completed = false;
    bool abandoned = false;
};

void OnCompleted(GObject*, GAsyncResult* result, gpointer data) {
    auto* waiter = static_cast<Waiter*>(data);
    if (waiter->abandoned) {
        delete waiter;
        return;
    }
    waiter->result = G_ASYNC_RESULT(g_object_ref(result));
    waiter->completed = true;
}

gboolean OnDeadline(gpointer data) {
    *static_cast<bool*>(data) = true;
    return G_SOURCE_REMOVE;
}

// Cancellation completes the call on the next turns of the context; a few
// turns that do not block collect it.
constexpr int kTurnsAfterCancel = 8;

}  // namespace

GAsyncResult* AwaitAsync(GMainContext* context, const Deadline& deadline, const AsyncStart& start) {
    if (deadline.Expired()) return nullptr;
    auto* waiter = new Waiter;
    GCancellable* cancellable = g_cancellable_new();
    start(cancellable, OnCompleted, waiter);

    bool late = false;
    GSource* timer = g_timeout_source_new(deadline.RemainingMs());
    g_source_set_callback(timer, OnDeadline, &late, nullptr);
    g_source_attach(timer, context);
    while (!waiter->completed && !late) g_main_context_iteration(context, TRUE);
    g_source_destroy(timer);
    g_source_unref(timer);

    if (!waiter->completed) {
        g_cancellable_cancel(cancellable);
        for (int turn = 0; turn < kTurnsAfterCancel && !waiter->completed; ++turn) {
            g_main_context_iteration(context, FALSE);
        }
    }
    g_object_unref(cancellable);
    GAsyncResult* result = nullptr;
    if (waiter->completed) {
        // A call cancelled at the deadline reports the cancellation; the
        // caller reads that as a timeout from the result's error.
        result = waiter->result;
        delete waiter;
    } else {
        waiter->abandoned = true;
    }
    return result;
}

}  // namespace wexal::qmi
