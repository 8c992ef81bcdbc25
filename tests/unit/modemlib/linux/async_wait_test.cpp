// The bounded wait under every QMI request: a call that completes in time
// gives its result, one that does not is cancelled at the deadline, and a
// completion that arrives after the caller gave up is absorbed.
#include <gtest/gtest.h>

#include <chrono>

#include "async_wait.h"

namespace wexal::qmi {
namespace {

gboolean Complete(gpointer data) {
    GTask* task = static_cast<GTask*>(data);
    g_task_return_boolean(task, TRUE);
    g_object_unref(task);
    return G_SOURCE_REMOVE;
}

// An operation that completes after `ms` on the thread's default context,
// paying no attention to cancellation (as a modem's late answer does not).
AsyncStart CompletesAfter(guint ms) {
    return [ms](GCancellable*, GAsyncReadyCallback done, gpointer data) {
        GTask* task = g_task_new(nullptr, nullptr, done, data);
        GSource* timer = g_timeout_source_new(ms);
        g_source_set_callback(timer, Complete, task, nullptr);
        g_source_attach(timer, g_main_context_get_thread_default());
        g_source_unref(timer);
    };
}

// An operation that ends only when cancelled, as libqmi's requests do.
void ReturnCancelled(GCancellable*, gpointer data) {
    GTask* task = static_cast<GTask*>(data);
    g_task_return_error_if_cancelled(task);
    g_object_unref(task);
}

AsyncStart EndsWhenCancelled() {
    return [](GCancellable* cancel, GAsyncReadyCallback done, gpointer data) {
        // The task's one reference passes to the handler, which ends it.
        GTask* task = g_task_new(nullptr, cancel, done, data);
        g_signal_connect(cancel, "cancelled", G_CALLBACK(ReturnCancelled), task);
    };
}

class AsyncWaitTest : public ::testing::Test {
protected:
    void SetUp() override {
        context_ = g_main_context_new();
        g_main_context_push_thread_default(context_);
    }
    void TearDown() override {
        g_main_context_pop_thread_default(context_);
        g_main_context_unref(context_);
    }
    // Turns the context for `ms`, delivering whatever is due.
    void Turn(int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) g_main_context_iteration(context_, FALSE);
    }
    GMainContext* context_ = nullptr;
};

TEST_F(AsyncWaitTest, ACallThatCompletesInTimeGivesItsResult) {
    GAsyncResult* result = AwaitAsync(context_, Deadline(5000), CompletesAfter(10));
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(g_task_propagate_boolean(G_TASK(result), nullptr));
    g_object_unref(result);
}

TEST_F(AsyncWaitTest, ACallCancelledAtTheDeadlineReportsTheCancellation) {
    GAsyncResult* result = AwaitAsync(context_, Deadline(30), EndsWhenCancelled());
    ASSERT_NE(result, nullptr);
    GError* error = nullptr;
    EXPECT_FALSE(g_task_propagate_boolean(G_TASK(result), &error));
    EXPECT_TRUE(g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED));
    g_clear_error(&error);
    g_object_unref(result);
}

TEST_F(AsyncWaitTest, ALateCompletionAfterTheCallerGaveUpIsAbsorbed) {
    EXPECT_EQ(AwaitAsync(context_, Deadline(20), CompletesAfter(150)), nullptr);
    // The completion still arrives on the context; it must find the
    // abandoned waiter and free it, not the caller's long gone frame.
    Turn(300);
    GAsyncResult* next = AwaitAsync(context_, Deadline(5000), CompletesAfter(5));
    ASSERT_NE(next, nullptr);
    g_object_unref(next);
}

TEST_F(AsyncWaitTest, AnExpiredDeadlineStartsNothing) {
    bool started = false;
    EXPECT_EQ(AwaitAsync(context_, Deadline(0), [&](GCancellable*, GAsyncReadyCallback, gpointer) { started = true; }),
              nullptr);
    EXPECT_FALSE(started);
}

}  // namespace
}  // namespace wexal::qmi
