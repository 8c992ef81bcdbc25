#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fakes/fake_clock.h"
#include "fakes/fake_console.h"
#include "fakes/fake_files.h"
#include "fakes/memory_registry.h"
#include "fakes/mock_modem.h"
#include "frontend/run_sequence.h"
#include "abi/modem_api.h"
#include "platform/termination.h"

namespace wexal::frontend {
namespace {

using ::testing::_;
using ::testing::DoAll;
using ::testing::Invoke;
using ::testing::NiceMock;
using ::testing::Return;
using ::testing::SetArgPointee;

const std::wstring kSearching = L"  Searching for device...\r\n\r\n";
const std::wstring kInterface = L"  Device interface ID: mdm0 \r\n\r\n";

class RunSequenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ON_CALL(modem, QCWWAN2kEnumerateDevices(_, _)).WillByDefault(Invoke([this](uint8_t* count, uint8_t* entries) {
            *count = devices;
            std::memcpy(entries, "\\\\?\\usb#vid_1199\\mdm0", 22);
            return enumerateResult;
        }));
        ON_CALL(modem, VelWWANConnect(_, _)).WillByDefault(DoAll(SetArgPointee<1>(3u), Return(0)));
    }

    int32_t Run(std::vector<std::wstring> args) {
        args.insert(args.begin(), L"WEXAL.exe");
        std::vector<const wchar_t*> argv;
        for (const auto& a : args) argv.push_back(a.c_str());
        RunPorts ports{console, clock, files, modem};
        ports.registry = &registry;
        ports.termination = termination;
        return RunWexal(static_cast<int32_t>(argv.size()), argv.data(), ports);
    }

    NiceMock<fakes::MockModem> modem;
    fakes::FakeConsole console;
    fakes::FakeClock clock;
    platform::Termination* termination = nullptr;
    fakes::FakeFiles files;
    fakes::MemoryRegistry registry;
    uint8_t devices = 1;
    uint32_t enumerateResult = 0;
};

TEST_F(RunSequenceTest, UsageSwitchPrintsOnlyTheUsageScreenWithoutLookingForAModem) {
    EXPECT_CALL(modem, QCWWAN2kEnumerateDevices(_, _)).Times(0);
    EXPECT_EQ(Run({L"-im", L"?", L"-conf"}), 0);
    EXPECT_EQ(console.writes.size(), 65u);
    EXPECT_EQ(console.writes.front(), L"\r\nUsage:\r\n");
}

TEST_F(RunSequenceTest, BindOutcomesEndTheRunWithTheirLine) {
    struct Case {
        uint8_t devices;
        uint32_t rc;
        std::wstring expected;
    };
    const Case cases[] = {
        {0, 0, kSearching + L"  Unable to find a device. \r\n\r\n"},
        {1, 7, kSearching + L"  Unable to enumerate devices. \r\n\r\n"},
    };
    for (const Case& c : cases) {
        console.output.clear();
        devices = c.devices;
        enumerateResult = c.rc;
        EXPECT_EQ(Run({L"-im"}), 0);
        EXPECT_EQ(console.output, c.expected);
    }
}

TEST_F(RunSequenceTest, NoSwitchShowsInterfaceThenUsage) {
    EXPECT_EQ(Run({L"stray"}), 0);
    ASSERT_GE(console.writes.size(), 3u);
    EXPECT_EQ(console.writes[0], kSearching);
    EXPECT_EQ(console.writes[1], kInterface);
    EXPECT_EQ(console.writes[2], L"\r\nUsage:\r\n");
    EXPECT_EQ(console.writes.size(), 2u + 65u);
}

TEST_F(RunSequenceTest, TimestampLineInTextAndXmlAndWhenLocalTimeFails) {
    Run({L"-ts"});
    EXPECT_NE(console.output.find(kInterface + L"  2024/3/5 9:7:3\r\n"), std::wstring::npos) << console.output.c_str();
    EXPECT_EQ(console.output.substr(console.output.size() - 2), L"\r\n");

    console.output.clear();
    Run({L"-ts", L"-xml"});
    EXPECT_NE(console.output.find(L"\t<DataTime>2024/3/5 9:7:3</DataTime>\r\n"), std::wstring::npos);
    // Without -o: there is no opening, but the closing element is written.
    EXPECT_EQ(console.output.find(L"<?xml"), std::wstring::npos);
    EXPECT_EQ(console.output.substr(console.output.size() - 15), L"</WWANDevice>\r\n");

    console.output.clear();
    clock.localTimeWorks = false;
    Run({L"-ts"});
    EXPECT_NE(console.output.find(L"  0/0/0 -1:-1:-1\r\n"), std::wstring::npos);
}

TEST_F(RunSequenceTest, OutputFileNameTakesItsExtensionWhateverItEndsIn) {
    struct Case {
        std::vector<std::wstring> args;
        std::wstring file;
        std::string opening;
    };
    const Case cases[] = {
        {{L"-o:", L"report"}, L"report.txt", "\r\n"},
        {{L"-o:", L"report.txt"}, L"report.txt.txt", "\r\n"},
        {{L"-o:", L"-ts"}, L".txt", "\r\n"},
        {{L"-xml", L"-o:", L"dev"}, L"dev.xml", "<?xml version=\"1.0\"?>\r\n<WWANDevice>\r\n"},
        {{L"-o:", L"-xml"}, L".xml", "<?xml version=\"1.0\"?>\r\n<WWANDevice>\r\n"},
    };
    for (const Case& c : cases) {
        files.files.clear();
        Run(c.args);
        ASSERT_EQ(files.files.count(c.file), 1u) << std::string(c.file.begin(), c.file.end());
        EXPECT_TRUE(files.closed[c.file]);
        const std::string& bytes = files.files[c.file];
        EXPECT_EQ(bytes.substr(0, c.opening.size()), c.opening);
        const bool xml = c.opening.size() > 2;
        if (xml) {
            EXPECT_EQ(bytes.substr(bytes.size() - 13), "</WWANDevice>");
        }
    }
}

TEST_F(RunSequenceTest, UnopenableOutputFileGoesOnOnTheConsole) {
    files.unwritable.insert(L"nope.txt");
    EXPECT_EQ(Run({L"-o:", L"nope", L"-ts"}), 0);
    EXPECT_NE(console.output.find(kInterface + L"\r\nUnable to open nope.txt\r\n\r\n  2024/3/5 9:7:3\r\n"),
              std::wstring::npos);
}

TEST_F(RunSequenceTest, InputFileReplacesTheSwitchTable) {
    files.files[L"cmds.txt"] = "-ts -o: fromfile";
    EXPECT_EQ(Run({L"-xml", L"-i:", L"cmds.txt"}), 0);
    // -xml came from the command line only, so the file's run is text.
    ASSERT_EQ(files.files.count(L"fromfile.txt"), 1u);
    EXPECT_EQ(files.files[L"fromfile.txt"],
              "\r\n  2024/3/5 9:7:3\r\n"
              "============ Computer ============\r\n  Manufacturer:\t\tNot set\r\n  Model:\t\tNot set\r\n");
    EXPECT_EQ(console.output.find(L"</WWANDevice>"), std::wstring::npos);
}

TEST_F(RunSequenceTest, MissingInputFileEndsTheRun) {
    EXPECT_EQ(Run({L"-ts", L"-i:", L"missing.txt"}), 0);
    EXPECT_EQ(console.output, kSearching + kInterface + L"Unable to open missing.txt\r\n\r\n");
}

TEST_F(RunSequenceTest, AntennaAndSarSwitchesSilenceTheSearchAndInterfaceLines) {
    for (const wchar_t* name : {L"-sarget", L"-sarset", L"-antget", L"-antset"}) {
        console.output.clear();
        Run({name, L"-ts"});
        EXPECT_EQ(console.output.find(L"Searching"), std::wstring::npos);
        EXPECT_EQ(console.output.find(L"Device interface ID"), std::wstring::npos);
    }
}

TEST_F(RunSequenceTest, RunsThatMayTestKeysPrepareTheConsoleBeforeTheSearch) {
    struct Case {
        std::vector<std::wstring> args;
        int preparedAfterWrites;
    };
    const Case cases[] = {
        {{L"-rs", L"0"}, 0},
        {{L"-ant", L"0", L"-mod", L"3", L"-bnd", L"1", L"-cha", L"10"}, 0},
        {{L"-i:", L"missing.txt"}, 0},  // the file may ask for sampling
        {{L"-conf", L"-im"}, -1},
        {{L"-rs", L"?"}, -1},           // the usage screen tests no key
    };
    for (const Case& c : cases) {
        console = fakes::FakeConsole();
        Run(c.args);
        EXPECT_EQ(console.preparedAfterWrites, c.preparedAfterWrites) << console.output;
    }
}

// A request to end the run that comes once the fake clock has reached a tick.
struct TerminationAt : platform::Termination {
    TerminationAt(fakes::FakeClock& clock, uint64_t tick) : clock(clock), tick(tick) {}
    bool Requested() override { return clock.ticks >= tick; }
    fakes::FakeClock& clock;
    uint64_t tick;
};

TEST_F(RunSequenceTest, ARequestToEndStopsAtTheNextPauseAndClosesTheReport) {
    // Two and a half seconds into thirty samples: the third sample's pause
    // is cut short, and no later operation starts.
    TerminationAt request(clock, clock.ticks + 2500);
    termination = &request;
    EXPECT_CALL(modem, VelGetSignalStrengthInfo(_, _, _, _, _, _, _, _, _, _, _, _, _)).Times(3);
    EXPECT_CALL(modem, GetPower(_)).Times(0);
    EXPECT_CALL(modem, QCWWANDisconnect()).Times(1);
    Run({L"-rs", L"30", L"-xml", L"-o:", L"r", L"-ant", L"0", L"-mod", L"3", L"-bnd", L"2", L"-cha", L"850"});
    EXPECT_EQ(clock.ticks, request.tick);
    const std::string& report = files.files[L"r.xml"];
    const std::string closing = "\n\t</SingnalStrengths>\r\n</WWANDevice>";
    ASSERT_GE(report.size(), closing.size());
    EXPECT_EQ(report.substr(report.size() - closing.size()), closing);
    EXPECT_TRUE(files.closed[L"r.xml"]);
}

TEST_F(RunSequenceTest, ARequestBeforeTheReportsEndsTheRunAfterTheBind) {
    TerminationAt request(clock, 0);
    termination = &request;
    EXPECT_CALL(modem, QCWWANDisconnect()).Times(1);
    Run({L"-conf", L"-o:", L"r"});
    EXPECT_EQ(console.output, kSearching);
    EXPECT_EQ(files.files.count(L"r.txt"), 0u);
}

TEST_F(RunSequenceTest, BinderDisconnectsAtTheEnd) {
    EXPECT_CALL(modem, QCWWANDisconnect()).Times(1);
    Run({L"-ts"});
}

}  // namespace
}  // namespace wexal::frontend

namespace wexal::frontend {
namespace {

// A modem that enters and leaves FTM when asked and measures `level` tenths.
class ExitStatusTest : public RunSequenceTest {
protected:
    void SetUp() override {
        RunSequenceTest::SetUp();
        ON_CALL(modem, GetPower(_)).WillByDefault(Invoke([this](uint32_t* mode) {
            *mode = powerMode;
            return 0u;
        }));
        ON_CALL(modem, SetPower(_)).WillByDefault(Invoke([this](uint32_t mode) {
            powerMode = mode;
            return 0u;
        }));
        ON_CALL(modem, VelNasGetRssiFtm(_, _, _, _, _, _))
            .WillByDefault(Invoke([this](uint32_t, uint32_t, uint32_t, int32_t, uint32_t, uint32_t* rssi) {
                *rssi = static_cast<uint32_t>(level);
                return ftmResult;
            }));
    }

    uint32_t powerMode = 0;
    int32_t level = -750;
    uint32_t ftmResult = 0;
};

const std::vector<std::wstring> kSweep = {L"-ant", L"0", L"-mod", L"2", L"-bnd", L"1", L"-cha", L"10", L"-th"};

TEST_F(ExitStatusTest, TheHighestStatusThatAppliesWins) {
    struct Case {
        const char* name;
        std::vector<std::wstring> args;
        int32_t status;
        uint8_t devices = 1;
        uint32_t enumerateResult = 0;
        uint32_t serialResult = 0;
        int32_t level = -750;
    };
    auto sweep = [](const wchar_t* limit, std::vector<std::wstring> more = {}) {
        std::vector<std::wstring> args = kSweep;
        args.push_back(limit);
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    const Case cases[] = {
        {"EverythingSucceeds", {L"-im", L"-conf"}, 0},
        {"VerdictPasses", sweep(L"-70"), 0},
        {"LevelAtTheLimitPasses", sweep(L"-75"), 0},
        {"VerdictFails", sweep(L"-80"), 1},
        {"NoDevice", {L"-im"}, 2, 0},
        {"EnumerationFails", {L"-im"}, 2, 1, 7},
        {"ReadFails", {L"-im"}, 3, 1, 0, 12},
        {"FailedReadOutranksFailedVerdict", sweep(L"-80", {L"-im"}), 3, 1, 0, 12},
        {"TypedValueTurnedDown", {L"-antget", L"x"}, 4},
        {"BandOutOfRange", {L"-sarget", L"-TECH", L"9", L"-BAND", L"1", L"-STATE", L"0", L"-MODULATION", L"0",
                            L"-SLOT", L"1"}, 4},
        {"PinsDoNotMatch", {L"-chp", L"1234", L"5678", L"8765"}, 4},
        {"MissingInputFile", {L"-i:", L"absent.txt"}, 4},
        {"JsonWithoutOutputFile", {L"-json", L"-im"}, 4},
        {"UsbCompositionNotANumber", {L"-usbcomp:", L"eight"}, 4},
        {"UsbCompositionNotOneOfTheList", {L"-usbcomp:", L"7"}, 4},
        {"InvalidInputOutranksAFailedRead", {L"-im", L"-json"}, 4, 1, 0, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        devices = c.devices;
        enumerateResult = c.enumerateResult;
        level = c.level;
        ON_CALL(modem, GetSerialNumbers(_, _, _, _, _, _)).WillByDefault(Return(c.serialResult));
        std::vector<std::wstring> args = c.args;
        args.push_back(L"-exitstatus");
        EXPECT_EQ(Run(args), c.status);
        // Scripts that never asked still get 0.
        EXPECT_EQ(Run(c.args), 0);
    }
}

TEST_F(ExitStatusTest, OnlyTheCommandLineAsksForIt) {
    // An input file replaces the switches, but not the caller's choice: a
    // failed bind, which comes before the file is read, must count the same.
    files.files[L"cmds.txt"] = "-im -exitstatus";
    ON_CALL(modem, GetSerialNumbers(_, _, _, _, _, _)).WillByDefault(Return(12u));
    EXPECT_EQ(Run({L"-i:", L"cmds.txt"}), 0);
    files.files[L"cmds.txt"] = "-im";
    EXPECT_EQ(Run({L"-i:", L"cmds.txt", L"-exitstatus"}), 3);
}

TEST_F(ExitStatusTest, AReportFileThatCannotBeWrittenIsAFailedOperation) {
    files.unwritable.insert(L"out.json");
    EXPECT_EQ(Run({L"-im", L"-json", L"-o:", L"out", L"-exitstatus"}), 3);
    EXPECT_NE(console.output.find(L"Unable to open out.json\r\n\r\n"), std::wstring::npos);
    files.unwritable.clear();
    files.full.insert(L"out.txt");
    EXPECT_EQ(Run({L"-im", L"-o:", L"out", L"-exitstatus"}), 3);
}

TEST_F(RunSequenceTest, VersionAnswersWithoutAModem) {
    EXPECT_CALL(modem, QCWWAN2kEnumerateDevices(_, _)).Times(0);
    EXPECT_EQ(Run({L"-conf", L"--version", L"-exitstatus"}), 0);
    ASSERT_EQ(console.writes.size(), 1u);
    EXPECT_EQ(console.writes[0].rfind(L"WEXAL ", 0), 0u) << console.writes[0].c_str();
    EXPECT_EQ(console.writes[0].find(L"\r\n"), console.writes[0].size() - 2);
    EXPECT_NE(console.writes[0].find(L"modem library: "), std::wstring::npos);
    EXPECT_TRUE(files.files.empty());
}

TEST_F(RunSequenceTest, HelpIsTheUsageScreen) {
    Run({L"?"});
    const std::vector<std::wstring> usage = console.writes;
    console.writes.clear();
    EXPECT_CALL(modem, QCWWAN2kEnumerateDevices(_, _)).Times(0);
    EXPECT_EQ(Run({L"-im", L"--help"}), 0);
    EXPECT_EQ(console.writes, usage);
}

TEST_F(RunSequenceTest, JsonReportBesideTheTextOrXmlFile) {
    for (const bool xml : {false, true}) {
        SCOPED_TRACE(xml ? "xml" : "text");
        files.files.clear();
        std::vector<std::wstring> args = {L"-im", L"-json", L"-o:", L"rep"};
        if (xml) args.push_back(L"-xml");
        Run(args);
        ASSERT_EQ(files.files.size(), 2u);
        EXPECT_TRUE(files.files.count(xml ? L"rep.xml" : L"rep.txt"));
        const std::string json = files.files[L"rep.json"];
        EXPECT_EQ(json.rfind("{\r\n  \"report\": \"wexal\",\r\n", 0), 0u) << json;
        EXPECT_NE(json.find("  \"imei\": {\r\n    \"result\": \"ok\",\r\n"), std::string::npos) << json;
        EXPECT_TRUE(files.closed[L"rep.json"]);
    }
}

}  // namespace
}  // namespace wexal::frontend
