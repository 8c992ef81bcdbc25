// A device report wired to doubles: a healthy modem by default (every read
// answers; each test changes what it needs), a console and an output file.
#pragma once

#include <gmock/gmock.h>

#include <cstring>
#include <string>

#include "fakes/fake_clock.h"
#include "fakes/fake_console.h"
#include "fakes/fake_files.h"
#include "fakes/fake_host_identity.h"
#include "fakes/fake_usb_host.h"
#include "fakes/mock_modem.h"
#include "run/report_sink.h"
#include "reports/device_config.h"

namespace wexal::reports::testing {

using ::testing::_;
using ::testing::NiceMock;

// Copies the characters without a terminator and without knowing the buffer's size: the caller's
// buffer must be zeroed beforehand and longer than the text.
inline void Put(char* buffer, const std::string& text) { std::memcpy(buffer, text.data(), text.size()); }

// What the doubled modem answers. The bench's actions read these fields at call time, so a test
// may change them up to the call it wants to affect. A return code of 0 means success.
struct ModemAnswers {
    std::string imei = "359072061234567";
    std::string iccid = "89014103211118510720";
    std::string model = "QW7411";
    std::string manufacturer = "Quillmoor Wireless, Incorporated";
    std::string voice = "+15555550123";
    std::string hardware = "1.0";
    std::string firmware = "QWF30C_02.33.03.00 r8209 QWGEN-EV-FRMWR2 2019/01/10";
    std::string boot = "QWF30C_02.33.03.00 r8209 QWGEN-EV-FRMWR2 2019/01/10";
    std::string pri = "9907344 002.045_000 ATT";
    uint32_t kind = 2, compositionNumber = 6, hostInterface = 0, configurationCode = 0;
    uint32_t firmwareId = 1, technology = 3, carrier = 4, region = 1, gps = 1;
    // When false, GetFirmwareInfo leaves the caller's gps variable alone, so the value the caller
    // put there beforehand stays in force.
    bool gpsWritten = true;
    uint32_t serialRc = 0, iccidRc = 0, modelRc = 0, manufacturerRc = 0, voiceRc = 0, hardwareRc = 0;
    uint32_t compositionRc = 0, revisionsRc = 0, firmwareInfoRc = 0;
};

// The modem's actions capture this, so a bench must stay where it was built. Members are
// initialised in the order they are declared: console has to precede sink, and the four doubles
// have to precede ports_.
class DeviceReportBench {
public:
    DeviceReportBench() : sink(console) {
        // File() looks the output up under this same name, so the two must agree.
        sink.OpenFile(files, L"report");
        // ON_CALL sets a default answer without expecting a call, so a test can still put its own
        // EXPECT_CALL on the same method and keep this action.
        ON_CALL(modem, GetSerialNumbers(_, _, _, _, _, _))
            .WillByDefault([this](uint32_t, char* serial, uint32_t, char* imei, uint32_t, char* meid) {
                Put(serial, "LF93917211031016");
                Put(imei, answers.imei);
                Put(meid, "35907206123456");
                return answers.serialRc;
            });
        ON_CALL(modem, UIMGetICCID(_, _)).WillByDefault([this](uint32_t, char* b) {
            Put(b, answers.iccid);
            return answers.iccidRc;
        });
        ON_CALL(modem, GetModelID(_, _)).WillByDefault([this](uint32_t, char* b) {
            // Unlike the other string reads, a failed one writes nothing here. The reports print
            // the model whatever the return code, so a test sees the caller's own buffer.
            if (answers.modelRc == 0) Put(b, answers.model);
            return answers.modelRc;
        });
        ON_CALL(modem, GetManufacturer(_, _)).WillByDefault([this](uint32_t, char* b) {
            Put(b, answers.manufacturer);
            return answers.manufacturerRc;
        });
        ON_CALL(modem, GetVoiceNumber(_, _, _, _)).WillByDefault([this](uint32_t, char* voice, uint32_t, char* min) {
            Put(voice, answers.voice);
            Put(min, "5555550123");
            return answers.voiceRc;
        });
        ON_CALL(modem, GetHardwareRevision(_, _)).WillByDefault([this](uint32_t, char* b) {
            Put(b, answers.hardware);
            return answers.hardwareRc;
        });
        ON_CALL(modem, GetFirmwareRevisions(_, _, _, _, _, _))
            .WillByDefault([this](uint32_t, char* firmware, uint32_t, char* boot, uint32_t, char* pri) {
                Put(firmware, answers.firmware);
                Put(boot, answers.boot);
                Put(pri, answers.pri);
                return answers.revisionsRc;
            });
        ON_CALL(modem, GetCompositionInfo(_)).WillByDefault([this](uint8_t* record) {
            // Has to run before the writes below, which would overwrite the first byte it looks
            // at. It notes whether the caller cleared the first five bytes.
            recordPresetClear = record[0] == 0 && record[1] == 0 && record[2] == 0 && record[3] == 0 && record[4] == 0;
            record[0] = static_cast<uint8_t>(answers.kind);
            record[8] = static_cast<uint8_t>(answers.compositionNumber);
            record[12] = static_cast<uint8_t>(answers.hostInterface);
            // The code is stored low byte first: 0x0102 puts 0x02 at offset 16 and 0x01 at 17. The
            // other fields get just their low byte, so answers above 255 would be cut.
            record[16] = static_cast<uint8_t>(answers.configurationCode);
            record[17] = static_cast<uint8_t>(answers.configurationCode >> 8);
            return answers.compositionRc;
        });
        ON_CALL(modem, GetFirmwareInfo(_, _, _, _, _))
            .WillByDefault([this](uint32_t* id, uint32_t* technology, uint32_t* carrier, uint32_t* region,
                                  uint32_t* gps) {
                // Saved before the answer can replace it, so a test can check what the caller had
                // put there.
                gpsPreset = *gps;
                *id = answers.firmwareId;
                *technology = answers.technology;
                *carrier = answers.carrier;
                *region = answers.region;
                if (answers.gpsWritten) *gps = answers.gps;
                // The outputs above are filled even when this is an error, which lets tests show
                // that a failed call's values are not used.
                return answers.firmwareInfoRc;
            });
        // A modem on the root hub's first port, at high speed.
        usb.controllers.push_back({L"{hcd}\\0000", L"ROOT"});
        fakes::FakeUsbPort port;
        port.vendorId = 0x1199;
        port.productId = 0x9091;
        port.driverKey = L"{key}\\0001";
        port.flags = 0;
        // The name ROOT ties this hub to the controller above, and the key 1 is the port number
        // ModemPort() looks up.
        usb.hubs[L"ROOT"] = {1, {{1, port}}};
        host.object.SetText(L"Manufacturer", L"NORDWICK");
        host.object.SetText(L"Model", L"NW1420AQ01");
    }

    // Returns a reference into the fake, so a test can alter the modem's port in place before it
    // runs the report.
    fakes::FakeUsbPort& ModemPort() { return usb.hubs[L"ROOT"].ports[1]; }
    // at() throws if the file was never created, so a missing file can't pass for an empty one.
    std::string File() const { return files.files.at(L"report"); }
    std::string Console() const { return std::string(console.output.begin(), console.output.end()); }

    ModemAnswers answers;
    NiceMock<fakes::MockModem> modem;
    fakes::FakeClock clock;
    fakes::FakeHostIdentity host;
    fakes::FakeUsbHost usb;
    fakes::FakeConsole console;
    fakes::FakeFiles files;
    run::ReportSink sink;
    // Stays false until GetCompositionInfo is called, so false can also mean that no call was
    // made.
    bool recordPresetClear = false;
    uint32_t gpsPreset = 0;

    const DeviceReportPorts& ports() { return ports_; }

private:
    DeviceReportPorts ports_{modem, clock, host, usb};
};

}  // namespace wexal::reports::testing
