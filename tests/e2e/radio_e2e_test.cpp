// The radio operations through the real binary and the simulated modem:
// sampling, a small FTM sweep, the antenna table and the SAR listing, checked
// on the console, in the report file and in the call journal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e_harness.h"

namespace wexal::e2e {
namespace {

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::vector<std::string> CallsOf(const ToolEnvironment& env, const std::vector<std::string>& operations) {
    std::vector<std::string> calls;
    for (const std::string& line : env.JournalLines()) {
        for (const std::string& op : operations) {
            if (line.rfind(op + " ", 0) == 0) calls.push_back(line);
        }
    }
    return calls;
}

// The messages of the run's log after the first one equal to `after`, each
// with its level mark ("i", "E", "h"), leaving out the power-mode lines of the
// device report.
std::vector<std::string> LogMessagesAfter(const ToolEnvironment& env, const std::string& after) {
    std::vector<std::string> messages;
    bool found = false;
    const std::filesystem::path logs = env.Path("appdata/Velmaro/Logs");
    if (!std::filesystem::exists(logs)) return messages;
    for (const auto& file : std::filesystem::directory_iterator(logs)) {
        if (!file.is_regular_file()) continue;
        std::ifstream in(file.path(), std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            // date time counter thread mark ":" message
            size_t field = 0;
            for (int i = 0; i < 4 && field != std::string::npos; ++i) field = line.find(' ', field + 1);
            if (field == std::string::npos || line.compare(field + 2, 3, " : ") != 0) continue;
            std::string message = line.substr(field + 1, 1) + " " + line.substr(field + 5);
            if (!message.empty() && message.back() == '\r') message.pop_back();
            if (const size_t timing = message.find(" (Duration: "); timing != std::string::npos) {
                message.erase(timing);
            }
            if (message.find("Power") != std::string::npos) continue;
            if (found) messages.push_back(message);
            found = found || message == after;
        }
    }
    return messages;
}

TEST(RadioE2e, EachOperationLeavesOnlyItsOwnTraceLines) {
    WEXAL_REQUIRE_NATIVE();
    const std::string kReportMade = "h - CDeviceConfig::CDeviceConfig()";
    const std::string kAccessMade = "h + CNetworkAccess::CNetworkAccess()";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string scenario;
        std::string after;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"TextSample",
         {"-rs"},
         "VelGetSignalStrengthInfo.gsmRssi = -71\nVelGetSignalStrengthInfo.hdrRssi = -90\n"
         "VelGetSignalStrengthInfo.hdrEcio = 3\nVelGetSignalStrengthInfo.hdrSinr = 4\n"
         "VelGetSignalStrengthInfo.hdrIo = -5\n",
         kAccessMade,
         {"h - CNetworkAccess::CNetworkAccess()", "i   ::VelGetSignalStrengthInfo: return= 0", "i   LteRssi=-62",
          "i   GsmRssi=-71", "i   HdrRssi=-90 HdrEcio=3 HdrSinr=4 HdrIo=-5"}},
        {"XmlSampleFails",
         {"-rs", "-xml"},
         "VelGetSignalStrengthInfo.result = 5\n",
         kAccessMade,
         {"h - CNetworkAccess::CNetworkAccess()", "h + CNetworkAccess::CNetworkAccess()",
          "h - CNetworkAccess::CNetworkAccess()", "i   ::VelGetSignalStrengthInfo: return= 5"}},
        {"TextFtm",
         {"-ant", "0", "-mod", "2", "-bnd", "5", "-cha", "100", "-th", "-60"},
         "VelNasGetRssiFtm.rssi = -655\n",
         kAccessMade,
         {"h - CNetworkAccess::CNetworkAccess()", "i   ::VelNasGetRssiFtm: return= 0", "i   SignalStrength FTM=-65"}},
        {"XmlFtm",
         {"-ant", "0", "-mod", "2", "-bnd", "5", "-cha", "100", "-xml"},
         "VelNasGetRssiFtm.rssi = -655\n",
         kAccessMade,
         {"h - CNetworkAccess::CNetworkAccess()", "h + CNetworkAccess::CNetworkAccess()",
          "h - CNetworkAccess::CNetworkAccess()", "i   ::VelNasGetRssiFtm: return= 0", "i   SignalStrength=-65"}},
        {"AntennaRead", {"-antget", "3"}, "", kReportMade, {}},
        {"AntennaReadRejected", {"-antget", "70"}, "", kReportMade,
         {"E   User input value out of range, exiting antget"}},
        {"AntennaWrite", {"-antset", "-BAND", "1", "-GPIOLENGTH", "4", "-GPIO", "0", "1", "0", "1"}, "", kReportMade,
         {}},
        {"AntennaWriteFails", {"-antset", "-BAND", "1", "-GPIOLENGTH", "3", "-GPIO", "0", "1", "0"},
         "VelNasSetAntennaSelection.result = 4\n", kReportMade, {}},
        {"SarRead", {"-sarget", "-TECH", "0", "-BAND", "1", "-STATE", "1", "-MODULATION", "0", "-SLOT", "1"}, "",
         kReportMade, {}},
        {"SarWriteFails",
         {"-sarset", "-TECH", "0", "-BAND", "1", "-STATE", "1", "-MODULATION", "0", "-SLOT", "1", "-BACKOFF", "3"},
         "SetSarBackoff.result = 2\n", kReportMade, {}},
        {"SarWriteRejected",
         {"-sarset", "-TECH", "0", "-BAND", "1", "-STATE", "1", "-MODULATION", "0", "-SLOT", "6", "-BACKOFF", "3"},
         "", kReportMade, {"E   User input value out of range, exiting sarset"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolEnvironment env;
        if (!c.scenario.empty()) env.SetScenario(c.scenario);
        EXPECT_EQ(env.Run(c.args).exitCode, 0);
        EXPECT_EQ(LogMessagesAfter(env, c.after), c.messages);
    }
}

TEST(RadioE2e, SamplingWritesOneLinePerSecondAskedFor) {
    WEXAL_REQUIRE_NATIVE();
    ToolEnvironment env;
    env.SetScenario(
        "VelGetSignalStrengthInfo.gsmRssi = -71\n"
        "VelGetSignalStrengthInfo.lteRsrp = 0xFFB0\n");
    ToolRun run = env.Run({"-rs", "2"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(EndsWith(run.out,
                         "===== Signal strength =====\r\n"
                         "  LTE Rssi==-62 LteRsrp=-80 LteRsrq=-9 LteSnr=120\r\n"
                         "  GSM Rssi:\t\t-71\r\n"
                         "  LTE Rssi==-62 LteRsrp=-80 LteRsrq=-9 LteSnr=120\r\n"
                         "  GSM Rssi:\t\t-71\r\n"
                         "\r\n"))
        << run.out;
    EXPECT_EQ(CallsOf(env, {"VelGetSignalStrengthInfo"}).size(), 2u);
}

TEST(RadioE2e, SweepMeasuresInFtmAndGoesBackOnline) {
    WEXAL_REQUIRE_NATIVE();
    ToolEnvironment env;
    env.SetScenario("VelNasGetRssiFtm.rssi[1,3,2,850,4] = -555\n");
    ToolRun run = env.Run(
        {"-xml", "-o:", "sweep", "-ant", "1", "-mod", "3", "-bnd", "2", "-cha", "850", "-bw", "4|2", "-th", "-60"});
    EXPECT_EQ(run.exitCode, 0);
    const std::string blocks =
        "\t<SingnalStrengthFTM Antenna=\"1\" Mode=\"3\" Band=\"2\" Channel=\"850\" Bandwidth=\"2\">"
        "Pass</SingnalStrengthFTM>\r\n"
        "\t<SingnalStrengthFTM Antenna=\"1\" Mode=\"3\" Band=\"2\" Channel=\"850\" Bandwidth=\"4\">"
        "Fail</SingnalStrengthFTM>\r\n";
    EXPECT_TRUE(EndsWith(run.out, blocks + "</WWANDevice>\r\n")) << run.out;
    EXPECT_TRUE(EndsWith(env.ReadFile("sweep.xml"), blocks + "</WWANDevice>"));

    std::vector<std::string> calls = CallsOf(env, {"SetPower", "VelNasGetRssiFtm"});
    const std::vector<std::string> expected = {
        "SetPower mode=2 -> 0",
        "VelNasGetRssiFtm antenna=1 mode=3 band=2 channel=850 bandwidth=2 rssi=0 -> 0",
        "VelNasGetRssiFtm antenna=1 mode=3 band=2 channel=850 bandwidth=4 rssi=0 -> 0",
        "SetPower mode=0 -> 0",
    };
    EXPECT_EQ(calls, expected);
}

TEST(RadioE2e, AntennaReadForOneBandIsTheWholeOutput) {
    WEXAL_REQUIRE_NATIVE();
    ToolEnvironment env;
    ToolRun run = env.Run({"-antget", "1"});
    EXPECT_EQ(run.out, "  Band Value: 1, GPIO Length: 4, GPIO Instances: 1 0 0 2 \r\n");
    std::vector<std::string> reads = CallsOf(env, {"VelNasGetAntennaSelection"});
    ASSERT_EQ(reads.size(), 1u);
    // The initialised record: header word 1, no entries, each entry word 1 and band 255.
    std::string record = "0100000000";
    for (int k = 0; k < 70; ++k) record += "01000000ff0000000000";
    EXPECT_EQ(reads[0], "VelNasGetAntennaSelection table=" + record + " band=1 -> 0");
}

TEST(RadioE2e, AntennaReadRunsBeforeTheWrite) {
    WEXAL_REQUIRE_NATIVE();
    ToolEnvironment env;
    ToolRun run = env.Run({"-antset", "-BAND", "5", "-GPIOLENGTH", "3", "-GPIO", "0", "0", "1", "-antget", "5"});
    EXPECT_EQ(run.out,
              "  Band Value: 5, GPIO Length: 4, GPIO Instances: 1 0 1 2 "
              "  Antenna values set successfully\r\n");
    EXPECT_EQ(CallsOf(env, {"VelNasSetAntennaSelection"}).size(), 1u);

    ToolRun rejected = env.Run({"-antset", "-BAND", "261", "-GPIOLENGTH", "4", "-GPIO", "0", "0", "1", "1"});
    EXPECT_EQ(rejected.out, "  Error: Value(s) out of range, refer to usage table for value ranges\r\n");
    EXPECT_EQ(CallsOf(env, {"VelNasSetAntennaSelection"}).size(), 1u);  // no second write
}

TEST(RadioE2e, SarListingShowsTheNonZeroEntries) {
    WEXAL_REQUIRE_NATIVE();
    ToolEnvironment env;
    env.SetScenario("GetSarBackoff.result[1,*,*,*,*] = 4\n");  // every CDMA read fails
    ToolRun run = env.Run({"-sarget", "*"});
    EXPECT_EQ(run.out,
              "  Technology:  0, Band:  1, State:  1, Modulation:  0, Slot:  1, Backoff:  8\n"
              "  Technology:  0, Band:  2, State:  3, Modulation:  0, Slot:  1, Backoff:  6\n"
              "  Technology:  2, Band:  3, State:  1, Modulation:  0, Slot:  1, Backoff: 12\n"
              "  Technology:  2, Band: 66, State:  4, Modulation:  0, Slot:  1, Backoff:  4\n"
              "  Technology:  3, Band:  2, State:  1, Modulation:  1, Slot:  3, Backoff:  5\n"
              "\r\n");
    std::vector<std::string> calls = CallsOf(env, {"SarAccessBegin", "GetSarBackoff", "SarAccessEnd"});
    ASSERT_EQ(calls.size(), 8192u);
    EXPECT_EQ(calls.front(), "SarAccessBegin -> 0");
    EXPECT_EQ(calls[1], "GetSarBackoff tech=0 band=0 state=0 modulation=0 slot=1 backoff=4294967295 -> 0");
    EXPECT_EQ(calls.back(), "SarAccessEnd -> 0");
}

TEST(RadioE2e, SarWriteThenReadInOneRun) {
    WEXAL_REQUIRE_NATIVE();
    ToolEnvironment env;
    ToolRun run = env.Run({"-sarset", "-sarget", "-TECH", "3", "-BAND", "7", "-STATE", "2", "-MODULATION", "1",
                           "-SLOT", "4", "-BACKOFF", "9"});
    // The read runs before the write, so it still sees the old value.
    EXPECT_EQ(run.out, "  SAR Backoff Value: 0  Backoff value successfully set\r\n");
    std::vector<std::string> calls = CallsOf(env, {"SarAccessBegin", "GetSarBackoff", "SetSarBackoff", "SarAccessEnd"});
    const std::vector<std::string> expected = {
        "SarAccessBegin -> 0",
        "GetSarBackoff tech=3 band=7 state=2 modulation=1 slot=4 backoff=4294967295 -> 0",
        "SarAccessEnd -> 0",
        "SarAccessBegin -> 0",
        "SetSarBackoff tech=3 band=7 state=2 modulation=1 slot=4 backoff=9 -> 0",
        "SarAccessEnd -> 0",
    };
    EXPECT_EQ(calls, expected);

    ToolRun rejected = env.Run({"-sarget", "-TECH", "0", "-BAND", "1", "-STATE", "1", "-MODULATION", "0"});
    EXPECT_EQ(rejected.out, "  Error: invalid input\r\n");  // no slot given
}

}  // namespace
}  // namespace wexal::e2e
