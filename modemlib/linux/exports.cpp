// The library's C entry points: every operation of the tool's modem ABI, by
// name, with the C calling convention. One modem serves the process; each
// call holds it alone and runs its QMI requests on the library's own main
// context, pushed as the calling thread's default so libqmi attaches its
// sources there and never to a context of the host program.
#include <cstdio>
#include <cstring>
#include <string>
#include <mutex>

#include "modem_router.h"
#include "result_codes.h"
#include "signal_values.h"

#define WEXAL_QMI_EXPORT extern "C" __attribute__((visibility("default")))

namespace wexal::qmi {
namespace {

// GLib's own writer puts debug and info messages on standard output when
// G_MESSAGES_DEBUG is set, right into the tool's report, and libqmi's debug
// messages can show message contents. So every GLib message of the process
// (only this library uses GLib) comes here: warnings and worse go to standard
// error under the library's name, the rest is dropped.
std::string FieldText(const GLogField& field) {
    const char* text = static_cast<const char*>(field.value);
    if (text == nullptr) return "";
    return field.length < 0 ? std::string(text) : std::string(text, static_cast<size_t>(field.length));
}

GLogWriterOutput WriteGlibMessage(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer) {
    if (!(level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING))) return G_LOG_WRITER_HANDLED;
    std::string domain, message;
    for (gsize i = 0; i < count; ++i) {
        if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0) domain = FieldText(fields[i]);
        if (std::strcmp(fields[i].key, "MESSAGE") == 0) message = FieldText(fields[i]);
    }
    std::fprintf(stderr, "wexal-qmi: %s: %s\n", domain.c_str(), message.c_str());
    return G_LOG_WRITER_HANDLED;
}

struct Library {
    Library() {
        qmi_utils_set_traces_enabled(FALSE);
        qmi_utils_set_show_personal_info(FALSE);
        mbim_utils_set_traces_enabled(FALSE);
        mbim_utils_set_show_personal_info(FALSE);
        // Set once, before the first GLib message: GLib allows one writer.
        g_log_set_writer_func(WriteGlibMessage, nullptr, nullptr);
    }
    std::mutex mutex;
    ModemRouter modem;
};

// Made on the first call and kept until the library itself is unloaded, not
// destroyed with the static objects: the tool may still disconnect while its
// own static objects are being destroyed (this library's finalizer runs after
// them). Closing then waits for nothing.
Library* gLibrary = nullptr;

Library& Instance() {
    static Library* library = gLibrary = new Library;
    return *library;
}

__attribute__((destructor)) void ReleaseLibrary() {
    delete gLibrary;
    gLibrary = nullptr;
}

class CallScope {
public:
    explicit CallScope(Library& library) : lock_(library.mutex), context_(nullptr) {
        context_ = library.modem.Context();
        g_main_context_push_thread_default(context_);
    }
    ~CallScope() { g_main_context_pop_thread_default(context_); }

private:
    std::lock_guard<std::mutex> lock_;
    GMainContext* context_;
};

}  // namespace
}  // namespace wexal::qmi

// The port's own operations: finding, opening and closing it.
#define WEXAL_PORT_FORWARD(name, parameters, method, arguments) \
    WEXAL_QMI_EXPORT uint32_t name parameters {                  \
        wexal::qmi::Library& library = wexal::qmi::Instance();   \
        wexal::qmi::CallScope scope(library);                    \
        return library.modem.method arguments;                   \
    }

// The modem's operations, over QMI or native MBIM as the port speaks.
#define WEXAL_QMI_FORWARD(name, parameters, method, arguments)                                             \
    WEXAL_QMI_EXPORT uint32_t name parameters {                                                            \
        wexal::qmi::Library& library = wexal::qmi::Instance();                                             \
        wexal::qmi::CallScope scope(library);                                                              \
        return library.modem.Native() ? library.modem.Mbim().method arguments                              \
                                      : library.modem.Qmi().method arguments;                              \
    }

// Operations no public QMI message answers: the modem "has no such command".
#define WEXAL_QMI_NO_SUCH_COMMAND(name, parameters) \
    WEXAL_QMI_EXPORT uint32_t name parameters { return wexal::qmi::kNoSuchCommand; }

WEXAL_PORT_FORWARD(QCWWAN2kEnumerateDevices, (uint8_t* count, uint8_t* entries), EnumerateDevices, (count, entries))
WEXAL_PORT_FORWARD(QCWWAN2kConnect, (const char* path, const char* key), Connect, (path, key))
WEXAL_PORT_FORWARD(QCWWANDisconnect, (), Disconnect, ())
WEXAL_PORT_FORWARD(VelWWANConnect, (uint32_t param, uint32_t* mask), ConnectClients, (param, mask))
WEXAL_QMI_FORWARD(QCWWANGetConnectedDeviceID, (uint32_t size, char* buffer), GetConnectedDeviceId, (size, buffer))
WEXAL_QMI_FORWARD(GetSerialNumbers,
                  (uint32_t serialSize, char* serial, uint32_t imeiSize, char* imei, uint32_t meidSize, char* meid),
                  GetSerialNumbers, (serialSize, serial, imeiSize, imei, meidSize, meid))
WEXAL_QMI_FORWARD(UIMGetICCID, (uint32_t size, char* buffer), GetIccid, (size, buffer))
WEXAL_QMI_FORWARD(GetManufacturer, (uint32_t size, char* buffer), GetManufacturer, (size, buffer))
WEXAL_QMI_FORWARD(GetHardwareRevision, (uint32_t size, char* buffer), GetHardwareRevision, (size, buffer))
WEXAL_QMI_FORWARD(GetModelID, (uint32_t size, char* buffer), GetModelId, (size, buffer))
WEXAL_QMI_FORWARD(GetVoiceNumber, (uint32_t voiceSize, char* voice, uint32_t minSize, char* min), GetVoiceNumber,
                  (voiceSize, voice, minSize, min))
WEXAL_QMI_FORWARD(GetFirmwareRevisions,
                  (uint32_t firmwareSize, char* firmware, uint32_t bootSize, char* boot, uint32_t priSize, char* pri),
                  GetFirmwareRevisions, (firmwareSize, firmware, bootSize, boot, priSize, pri))
WEXAL_QMI_FORWARD(GetCompositionInfo, (uint8_t* record), GetCompositionInfo, (record))
WEXAL_QMI_FORWARD(GetFirmwareInfo,
                  (uint32_t* firmwareId, uint32_t* technology, uint32_t* carrier, uint32_t* region, uint32_t* gps),
                  GetFirmwareInfo, (firmwareId, technology, carrier, region, gps))
WEXAL_QMI_FORWARD(GetPower, (uint32_t* mode), GetPower, (mode))
WEXAL_QMI_FORWARD(SetPower, (uint32_t mode), SetPower, (mode))
WEXAL_QMI_FORWARD(VelGetSignalStrengthInfo,
                  (int8_t* cdmaRssi, int32_t* cdmaEcio, int8_t* hdrRssi, int32_t* hdrEcio, int32_t* hdrSinr,
                   int32_t* hdrIo, int8_t* gsmRssi, int8_t* wcdmaRssi, int32_t* wcdmaEcio, int8_t* lteRssi,
                   int8_t* lteRsrq, int32_t* lteRsrp, int32_t* lteSnr),
                  GetSignalStrengthInfo,
                  ((wexal::qmi::SignalOutputs{cdmaRssi, cdmaEcio, hdrRssi, hdrEcio, hdrSinr, hdrIo, gsmRssi, wcdmaRssi,
                                              wcdmaEcio, lteRssi, lteRsrq, lteRsrp, lteSnr})))
WEXAL_QMI_FORWARD(UIMChangePin,
                  (uint32_t pinId, const char* oldPin, const char* newPin, uint32_t* verifyLeft, uint32_t* unblockLeft),
                  ChangePin, (pinId, oldPin, newPin, verifyLeft, unblockLeft))
WEXAL_QMI_FORWARD(VelSetUsbCompExt, (uint32_t composition), SetUsbComposition, (composition))
WEXAL_QMI_FORWARD(ResetDevice, (), ResetDevice, ())

// The FTM receive level, the antenna-selection GPIO tables, the SAR backoff
// tables and the crash dumps live in vendor diagnostics no public QMI form
// reaches; the vendor's PIN operation has the standard UIM form in its
// place, which the tool falls back to on this answer.
WEXAL_QMI_NO_SUCH_COMMAND(VelNasGetRssiFtm, (uint32_t, uint32_t, uint32_t, int32_t, uint32_t, uint32_t*))
WEXAL_QMI_NO_SUCH_COMMAND(VelNasGetAntennaSelection, (uint8_t*, uint32_t))
WEXAL_QMI_NO_SUCH_COMMAND(VelNasSetAntennaSelection, (uint8_t*, uint8_t*, uint8_t*))
WEXAL_QMI_NO_SUCH_COMMAND(SarAccessBegin, ())
WEXAL_QMI_NO_SUCH_COMMAND(SarAccessEnd, ())
WEXAL_QMI_NO_SUCH_COMMAND(GetSarBackoff, (uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t*))
WEXAL_QMI_NO_SUCH_COMMAND(SetSarBackoff, (uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t))
WEXAL_QMI_NO_SUCH_COMMAND(VelUIMChangePin, (uint8_t*, uint8_t*, uint8_t*))
WEXAL_QMI_NO_SUCH_COMMAND(VelGetCrashInfo, (uint8_t*, uint32_t*, uint8_t*, uint8_t*))
