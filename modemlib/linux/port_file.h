// The GFile a QMI or MBIM port is opened from. libqmi and libmbim first
// check that the node is a device with g_file_query_info_async; GIO's local
// file answers that on a worker thread, and the first such call of a
// process starts GLib's thread pool and its worker context: two threads,
// for one stat, on the way of every open. This file is GIO's local file of
// the same path in all else, and answers that query with one stat of its
// own on the calling thread.
#pragma once

#include <gio/gio.h>

#include <string>

namespace wexal::qmi {

// A new reference; the caller releases it with g_object_unref.
GFile* NewPortFile(const std::string& path);

}  // namespace wexal::qmi
