// Turns one asynchronous GLib call into a bounded synchronous one: the call
// starts on the library's private main context, which is iterated until the
// call completes or the deadline passes. Past the deadline the call is
// cancelled; a completion that still comes later is absorbed safely.
#pragma once

#include <gio/gio.h>

#include <functional>

#include "deadline.h"

namespace wexal::qmi {

using AsyncStart = std::function<void(GCancellable*, GAsyncReadyCallback, gpointer)>;

// The completed call's result (a reference the caller releases with
// g_object_unref), or null when the deadline passed first.
GAsyncResult* AwaitAsync(GMainContext* context, const Deadline& deadline, const AsyncStart& start);

}  // namespace wexal::qmi
