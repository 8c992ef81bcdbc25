// The library's C entry points. One simulated modem serves the whole
// process; it reads its scenario and opens its journal on the first call.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "journal.h"
#include "scenario.h"
#include "simulated_schema.h"
#include "sim_modem.h"

#if defined(_WIN32)
#define WEXAL_SIM_EXPORT extern "C"  // the .def file lists the exports
#else
#define WEXAL_SIM_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// The vendor's DLL may clean its own arguments off the stack (__stdcall) or
// leave that to the caller (the C default); the Windows build makes one DLL
// of each kind so the tool is proven against both.
#if defined(WEXAL_SIM_STDCALL)
#define WEXAL_SIM_CONVENTION __stdcall
#else
#define WEXAL_SIM_CONVENTION
#endif

namespace wexal::sim {
namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Problems go to stderr: the tool's own output stays untouched.
void Complain(const std::string& message) { std::fprintf(stderr, "wexal-simmodem: %s\n", message.c_str()); }

Scenario LoadScenario() {
    std::string path = Environment("WEXAL_SIM_SCENARIO");
    if (path.empty()) return Scenario();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        Complain("cannot read the scenario " + path + "; answering as a healthy modem");
        return Scenario();
    }
    std::string text;
    char chunk[4096];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, got);
    std::fclose(file);
    std::vector<std::string> errors;
    Scenario scenario = Scenario::Parse(text, SimulatedModemSchema(), &errors);
    for (const std::string& error : errors) Complain(path + ": " + error);
    return scenario;
}

std::unique_ptr<Journal> OpenJournal() {
    std::string path = Environment("WEXAL_SIM_JOURNAL");
    if (path.empty()) return nullptr;
    std::unique_ptr<Journal> journal(FileJournal::Open(path));
    if (!journal) Complain("cannot open the journal " + path);
    return journal;
}

struct Library {
    std::mutex mutex;
    std::unique_ptr<Journal> journal = OpenJournal();
    SimModem modem{LoadScenario(), journal.get()};
};

// Made on the first call and kept until the library itself is unloaded, not
// destroyed with the static objects: the tool may still call in while its own
// static objects are being destroyed (the library's finalizer runs after
// them), and the journal is flushed per line.
Library* gLibrary = nullptr;

Library& Instance() {
    static Library* library = gLibrary = new Library;
    return *library;
}

__attribute__((destructor)) void ReleaseLibrary() {
    delete gLibrary;
    gLibrary = nullptr;
}

}  // namespace
}  // namespace wexal::sim

// Each entry point locks the one modem and forwards.
#define WEXAL_SIM_FORWARD(name, parameters, arguments)                \
    WEXAL_SIM_EXPORT uint32_t WEXAL_SIM_CONVENTION name parameters {  \
        wexal::sim::Library& library = wexal::sim::Instance();        \
        std::lock_guard<std::mutex> lock(library.mutex);              \
        return library.modem.name arguments;                          \
    }

WEXAL_SIM_FORWARD(QCWWAN2kEnumerateDevices, (uint8_t* count, uint8_t* entries), (count, entries))
WEXAL_SIM_FORWARD(QCWWAN2kConnect, (const char* path, const char* key), (path, key))
WEXAL_SIM_FORWARD(QCWWANDisconnect, (), ())
WEXAL_SIM_FORWARD(VelWWANConnect, (uint32_t param, uint32_t* mask), (param, mask))
WEXAL_SIM_FORWARD(QCWWANGetConnectedDeviceID, (uint32_t size, char* buffer), (size, buffer))
WEXAL_SIM_FORWARD(GetSerialNumbers,
                  (uint32_t serialSize, char* serial, uint32_t imeiSize, char* imei, uint32_t meidSize, char* meid),
                  (serialSize, serial, imeiSize, imei, meidSize, meid))
WEXAL_SIM_FORWARD(UIMGetICCID, (uint32_t size, char* buffer), (size, buffer))
WEXAL_SIM_FORWARD(GetManufacturer, (uint32_t size, char* buffer), (size, buffer))
WEXAL_SIM_FORWARD(GetHardwareRevision, (uint32_t size, char* buffer), (size, buffer))
WEXAL_SIM_FORWARD(GetModelID, (uint32_t size, char* buffer), (size, buffer))
WEXAL_SIM_FORWARD(GetVoiceNumber, (uint32_t voiceSize, char* voice, uint32_t minSize, char* min),
                  (voiceSize, voice, minSize, min))
WEXAL_SIM_FORWARD(GetFirmwareRevisions,
                  (uint32_t firmwareSize, char* firmware, uint32_t bootSize, char* boot, uint32_t priSize, char* pri),
                  (firmwareSize, firmware, bootSize, boot, priSize, pri))
WEXAL_SIM_FORWARD(GetCompositionInfo, (uint8_t* record), (record))
WEXAL_SIM_FORWARD(GetFirmwareInfo,
                  (uint32_t* firmwareId, uint32_t* technology, uint32_t* carrier, uint32_t* region, uint32_t* gps),
                  (firmwareId, technology, carrier, region, gps))
WEXAL_SIM_FORWARD(GetPower, (uint32_t* mode), (mode))
WEXAL_SIM_FORWARD(SetPower, (uint32_t mode), (mode))
WEXAL_SIM_FORWARD(VelGetSignalStrengthInfo,
                  (int8_t* cdmaRssi, int32_t* cdmaEcio, int8_t* hdrRssi, int32_t* hdrEcio, int32_t* hdrSinr,
                   int32_t* hdrIo, int8_t* gsmRssi, int8_t* wcdmaRssi, int32_t* wcdmaEcio, int8_t* lteRssi,
                   int8_t* lteRsrq, int32_t* lteRsrp, int32_t* lteSnr),
                  (cdmaRssi, cdmaEcio, hdrRssi, hdrEcio, hdrSinr, hdrIo, gsmRssi, wcdmaRssi, wcdmaEcio, lteRssi,
                   lteRsrq, lteRsrp, lteSnr))
WEXAL_SIM_FORWARD(VelNasGetRssiFtm,
                  (uint32_t antenna, uint32_t mode, uint32_t band, int32_t channel, uint32_t bandwidth,
                   uint32_t* rssi),
                  (antenna, mode, band, channel, bandwidth, rssi))
WEXAL_SIM_FORWARD(VelNasGetAntennaSelection, (uint8_t* table, uint32_t band), (table, band))
WEXAL_SIM_FORWARD(VelNasSetAntennaSelection, (uint8_t* table, uint8_t* result1, uint8_t* result2),
                  (table, result1, result2))
WEXAL_SIM_FORWARD(SarAccessBegin, (), ())
WEXAL_SIM_FORWARD(SarAccessEnd, (), ())
WEXAL_SIM_FORWARD(GetSarBackoff,
                  (uint32_t tech, uint32_t band, uint32_t state, uint32_t modulation, uint32_t slot,
                   uint32_t* backoff),
                  (tech, band, state, modulation, slot, backoff))
WEXAL_SIM_FORWARD(SetSarBackoff,
                  (uint32_t tech, uint32_t band, uint32_t state, uint32_t modulation, uint32_t slot,
                   uint32_t backoff),
                  (tech, band, state, modulation, slot, backoff))
WEXAL_SIM_FORWARD(VelUIMChangePin, (uint8_t* session, uint8_t* change, uint8_t* result), (session, change, result))
WEXAL_SIM_FORWARD(UIMChangePin,
                  (uint32_t pinId, const char* oldPin, const char* newPin, uint32_t* verifyLeft,
                   uint32_t* unblockLeft),
                  (pinId, oldPin, newPin, verifyLeft, unblockLeft))
WEXAL_SIM_FORWARD(VelSetUsbCompExt, (uint32_t composition), (composition))
WEXAL_SIM_FORWARD(ResetDevice, (), ())
WEXAL_SIM_FORWARD(VelGetCrashInfo, (uint8_t* present, uint32_t* count, uint8_t* records, uint8_t* unused),
                  (present, count, records, unused))
