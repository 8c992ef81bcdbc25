#include "modem_manager_inhibition.h"

#include <algorithm>
#include <chrono>

#include "async_wait.h"
#include "library_messages.h"

namespace wexal::qmi {
namespace {

constexpr const char* kService = "org.freedesktop.ModemManager1";
constexpr const char* kManagerPath = "/org/freedesktop/ModemManager1";
constexpr const char* kManagerInterface = "org.freedesktop.ModemManager1";
constexpr const char* kModemInterface = "org.freedesktop.ModemManager1.Modem";

struct Owned {
    GError* error = nullptr;
    GVariant* reply = nullptr;
    ~Owned() {
        g_clear_error(&error);
        if (reply) g_variant_unref(reply);
    }
};

// A deadline that ends at half of what is left of `deadline`.
Deadline HalfOf(const Deadline& deadline) { return Deadline(deadline.RemainingMs() / 2); }

// A name nobody owns is no ModemManager: quiet, as on most stations.
bool IsAbsent(const GError* error) {
    gchar* remote = error ? g_dbus_error_get_remote_error(error) : nullptr;
    const bool absent = remote && (g_str_equal(remote, "org.freedesktop.DBus.Error.ServiceUnknown") ||
                                   g_str_equal(remote, "org.freedesktop.DBus.Error.NameHasNoOwner"));
    g_free(remote);
    return absent;
}

GVariant* Call(GMainContext* context, GDBusConnection* bus, const char* interface, const char* method,
               GVariant* parameters, const GVariantType* replyType, const Deadline& deadline, GError** error) {
    GAsyncResult* done = AwaitAsync(context, deadline, [&](GCancellable* cancel, GAsyncReadyCallback callback,
                                                           gpointer data) {
        g_dbus_connection_call(bus, kService, kManagerPath, interface, method, parameters, replyType,
                               G_DBUS_CALL_FLAGS_NO_AUTO_START, static_cast<gint>(deadline.RemainingMs()), cancel,
                               callback, data);
    });
    if (done == nullptr) return nullptr;
    GVariant* reply = g_dbus_connection_call_finish(bus, done, error);
    g_object_unref(done);
    return reply;
}

}  // namespace

bool ModemManagerInhibition::Connect(const Deadline& deadline) {
    if (bus_) return true;
    // The system bus's address, from DBUS_SYSTEM_BUS_ADDRESS or the
    // standard socket; a private connection, so that closing it (or the
    // process ending) ends what was asked on it.
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr);
    if (address == nullptr) return false;
    GAsyncResult* done = AwaitAsync(context_, deadline, [&](GCancellable* cancel, GAsyncReadyCallback callback,
                                                            gpointer data) {
        g_dbus_connection_new_for_address(
            address,
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, cancel, callback, data);
    });
    g_free(address);
    if (done == nullptr) return false;
    bus_ = g_dbus_connection_new_for_address_finish(done, nullptr);
    g_object_unref(done);
    return bus_ != nullptr;
}

std::string ModemManagerInhibition::FindDevice(const std::string& portName, const Deadline& deadline) {
    Owned listed;
    listed.reply = Call(context_, bus_, "org.freedesktop.DBus.ObjectManager", "GetManagedObjects", nullptr,
                        G_VARIANT_TYPE("(a{oa{sa{sv}}})"), deadline, &listed.error);
    if (listed.reply == nullptr) {
        if (listed.error && !IsAbsent(listed.error)) {
            Say(std::string("ModemManager did not list its modems: ") + listed.error->message);
        }
        return "";
    }
    std::string device;
    GVariantIter* objects = nullptr;
    g_variant_get(listed.reply, "(a{oa{sa{sv}}})", &objects);
    const gchar* path = nullptr;
    GVariant* interfaces = nullptr;
    while (device.empty() && g_variant_iter_loop(objects, "{&o@a{sa{sv}}}", &path, &interfaces)) {
        GVariant* modem = g_variant_lookup_value(interfaces, kModemInterface, G_VARIANT_TYPE("a{sv}"));
        if (modem == nullptr) continue;
        GVariant* ports = g_variant_lookup_value(modem, "Ports", G_VARIANT_TYPE("a(su)"));
        const gchar* uid = nullptr;
        g_variant_lookup(modem, "Device", "&s", &uid);
        if (ports && uid) {
            GVariantIter portIter;
            g_variant_iter_init(&portIter, ports);
            const gchar* name = nullptr;
            guint32 type = 0;
            while (g_variant_iter_next(&portIter, "(&su)", &name, &type)) {
                if (portName == name) device = uid;
            }
        }
        if (ports) g_variant_unref(ports);
        g_variant_unref(modem);
    }
    g_variant_iter_free(objects);
    return device;
}

bool ModemManagerInhibition::CallInhibit(const std::string& device, bool inhibit, const Deadline& deadline,
                                         std::string* error) {
    Owned called;
    called.reply = Call(context_, bus_, kManagerInterface, "InhibitDevice",
                        g_variant_new("(sb)", device.c_str(), inhibit ? TRUE : FALSE), G_VARIANT_TYPE_UNIT,
                        deadline, &called.error);
    if (called.reply) return true;
    *error = called.error ? called.error->message : "no answer in time";
    return false;
}

void ModemManagerInhibition::Inhibit(const std::string& portName, const Deadline& deadline) {
    if (tried_ || portName.empty()) return;
    tried_ = true;
    const Deadline bounded = HalfOf(deadline);
    if (!Connect(bounded)) return;
    const std::string device = FindDevice(portName, bounded);
    if (device.empty()) return;
    // Remembered before the answer: a request that timed out may still be
    // granted, and the release then ends it.
    device_ = device;
    std::string error;
    if (!CallInhibit(device, true, bounded, &error)) {
        Say("ModemManager did not let go of " + portName + " (" + device + "): " + error +
            "; it may use the modem during this run");
    }
}

void ModemManagerInhibition::Release(const Deadline& deadline) {
    if (bus_ && !device_.empty() && !deadline.Expired()) {
        std::string error;
        CallInhibit(device_, false, deadline, &error);
    }
    device_.clear();
    tried_ = false;
    if (bus_ == nullptr) return;
    // Closing the connection ends an inhibition the call above could not.
    g_dbus_connection_close_sync(bus_, nullptr, nullptr);
    g_object_unref(bus_);
    bus_ = nullptr;
}

}  // namespace wexal::qmi
