// The built simulator loaded through the tool's own loader: every operation
// must resolve (by ordinal on Windows, by name on Linux) and reach the
// scenario and the journal named by the environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "fakes/scratch_folder.h"
#include "modem/modem_library.h"

namespace wexal::sim {
namespace {

void SetEnvironment(const char* name, const std::string& value) {
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}

std::string LibraryFile() {
    std::string file = WEXAL_SIM_LIBRARY_FILE;
#ifdef _WIN32
    // Built on the Linux side: under wine the root of that file system is Z:.
    if (!file.empty() && file[0] == '/') file = "Z:" + file;
#endif
    return file;
}

std::vector<std::string> ReadLines(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(SimLibraryTest, EveryOperationResolvesAndAnswersFromTheScenario) {
    // A folder of its own: the Linux and the Windows build may run this at once.
    const fakes::ScratchFolder folder("sim-library");
    const std::string scenarioFile = (folder / "modem.scenario").string();
    const std::string journalFile = (folder / "modem.journal").string();
    {
        std::ofstream scenario(scenarioFile, std::ios::binary);
        scenario << "# the library test\nGetModelID.model = \"LIB-TEST\"\nGetModelID.bogus = 1\n"
                    "GetPower.result = 8\nVelNasGetRssiFtm.rssi[0,3,2,850,4] = -655\n";
    }
    SetEnvironment("WEXAL_SIM_SCENARIO", scenarioFile);
    SetEnvironment("WEXAL_SIM_JOURNAL", journalFile);

    const std::string file = LibraryFile();
    modem::ModemLibrary library(std::wstring(file.begin(), file.end()));  // the build path is ASCII
    char model[modem::kStringBufferSize] = {};
    uint32_t mode = 0, rssi = 0;
    EXPECT_EQ(library.GetModelID(sizeof model, model), 0u);
    EXPECT_STREQ(model, "LIB-TEST");
    EXPECT_EQ(library.GetPower(&mode), 8u);
    EXPECT_EQ(library.VelNasGetRssiFtm(0, 3, 2, 850, 4, &rssi), 0u);
    EXPECT_EQ(static_cast<int32_t>(rssi), -655);

    // The rest once each, with the buffers the tool would pass.
    uint8_t count = 3, flag = 0, byte1 = 255, byte2 = 255;
    uint8_t entries[modem::kDeviceListEntries * modem::kDeviceEntrySize] = {};
    uint8_t composition[modem::kCompositionRecordSize] = {};
    uint8_t table[modem::kAntennaSelectionTableSize] = {};
    std::vector<uint8_t> crash(modem::kCrashRecordCount * modem::kCrashRecordSize);
    char a[modem::kStringBufferSize] = {}, b[modem::kStringBufferSize] = {}, c[modem::kStringBufferSize] = {};
    uint32_t u[5] = {};
    int8_t s8[5] = {};
    int32_t s32[8] = {};
    struct Operation {
        const char* name;
        std::function<uint32_t()> call;
    };
    const std::vector<Operation> calls = {
        {"QCWWAN2kEnumerateDevices", [&] { return library.QCWWAN2kEnumerateDevices(&count, entries); }},
        {"QCWWAN2kConnect", [&] { return library.QCWWAN2kConnect("path", "key"); }},
        {"VelWWANConnect", [&] { return library.VelWWANConnect(0xFFFFFFFF, &u[0]); }},
        {"QCWWANGetConnectedDeviceID", [&] { return library.QCWWANGetConnectedDeviceID(16, a); }},
        {"GetSerialNumbers", [&] { return library.GetSerialNumbers(255, a, 255, b, 255, c); }},
        {"UIMGetICCID", [&] { return library.UIMGetICCID(255, a); }},
        {"GetManufacturer", [&] { return library.GetManufacturer(255, a); }},
        {"GetHardwareRevision", [&] { return library.GetHardwareRevision(255, a); }},
        {"GetVoiceNumber", [&] { return library.GetVoiceNumber(255, a, 255, b); }},
        {"GetFirmwareRevisions", [&] { return library.GetFirmwareRevisions(255, a, 255, b, 255, c); }},
        {"GetCompositionInfo", [&] { return library.GetCompositionInfo(composition); }},
        {"GetFirmwareInfo", [&] { return library.GetFirmwareInfo(&u[0], &u[1], &u[2], &u[3], &u[4]); }},
        {"SetPower", [&] { return library.SetPower(0); }},
        {"VelGetSignalStrengthInfo", [&] {
            return library.VelGetSignalStrengthInfo(&s8[0], &s32[0], &s8[1], &s32[1], &s32[2], &s32[3], &s8[2],
                                                    &s8[3], &s32[4], &s8[4], &s8[0], &s32[5], &s32[6]);
        }},
        {"VelNasGetAntennaSelection", [&] { return library.VelNasGetAntennaSelection(table, 255); }},
        {"VelNasSetAntennaSelection", [&] { return library.VelNasSetAntennaSelection(table, &byte1, &byte2); }},
        {"SarAccessBegin", [&] { return library.SarAccessBegin(); }},
        {"GetSarBackoff", [&] { return library.GetSarBackoff(0, 1, 1, 0, 1, &u[0]); }},
        {"SetSarBackoff", [&] { return library.SetSarBackoff(0, 1, 1, 0, 1, 10); }},
        {"SarAccessEnd", [&] { return library.SarAccessEnd(); }},
        {"VelUIMChangePin", [&] { return library.VelUIMChangePin(nullptr, nullptr, nullptr); }},
        {"UIMChangePin", [&] { return library.UIMChangePin(1, "1234", "5678", &u[0], &u[1]); }},
        {"VelSetUsbCompExt", [&] { return library.VelSetUsbCompExt(6); }},
        {"VelGetCrashInfo", [&] { return library.VelGetCrashInfo(&flag, &u[0], crash.data(), &byte1); }},
        {"ResetDevice", [&] { return library.ResetDevice(); }},
        {"QCWWANDisconnect", [&] { return library.QCWWANDisconnect(); }},
    };
    for (const Operation& operation : calls) {
        EXPECT_NE(operation.call(), modem::kOperationUnavailable) << operation.name << " did not resolve";
    }

    std::vector<std::string> lines = ReadLines(journalFile);
    ASSERT_EQ(lines.size(), 3 + calls.size());
    EXPECT_EQ(lines[0], "GetModelID size=255 buffer=zero -> 0");
    EXPECT_EQ(lines[1], "GetPower mode=0 -> 8");
    // Each call reached its own operation: a wrong ordinal shows as a wrong name.
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(lines[3 + i].substr(0, lines[3 + i].find(' ')), calls[i].name);
    }
    EXPECT_EQ(lines[4], "QCWWAN2kConnect path=\"path\" key=\"key\" -> 0");
}

}  // namespace
}  // namespace wexal::sim
