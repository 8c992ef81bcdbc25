// The front end's own paths through the real binaries: usage, bind outcomes,
// the interface ID, the output file with its envelope.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "log_lines.h"

namespace wexal::e2e {
namespace {

const std::string kSearching = "  Searching for device...\r\n\r\n";
const std::string kInterface = "  Device interface ID: QCQMI0008 \r\n\r\n";

std::string UsageScreenStart() { return "\r\nUsage:\r\n  -smbios\r\n     (Optional) Display SMBIOS strings.\r\n"; }

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(SpineE2e, UsageAndBindOutcomes) {
    WEXAL_REQUIRE_NATIVE();
    ToolEnvironment env;
    ToolRun usage = env.Run({"?"});
    EXPECT_EQ(usage.exitCode, 0);
    EXPECT_EQ(usage.out.substr(0, UsageScreenStart().size()), UsageScreenStart());
    EXPECT_TRUE(EndsWith(usage.out, "-bw 2|3|4|6 -th -75 -o: C:\\Test\\Device\r\n\r\n\r\n"));
    EXPECT_EQ(env.Journal(), "");  // no modem call for the usage screen

    ToolRun noSwitch = env.Run({});
    EXPECT_EQ(noSwitch.out, kSearching + kInterface + usage.out);

    env.SetScenario("QCWWAN2kEnumerateDevices.count = 0\n");
    EXPECT_EQ(env.Run({"-im"}).out, kSearching + "  Unable to find a device. \r\n\r\n");

    env.SetScenario("QCWWAN2kEnumerateDevices.result = 3\n");
    ToolRun failed = env.Run({"-im"});
    EXPECT_EQ(failed.out, kSearching + "  Unable to enumerate devices. \r\n\r\n");
    EXPECT_EQ(failed.exitCode, 0);
}

TEST(SpineE2e, MissingLibraryOrOperationFailsEnumerationAndTheLogNamesIt) {
    WEXAL_REQUIRE_NATIVE();
    struct Case {
        std::string library;
        std::string logged;  // a pattern of the log's line
    };
    // A loadable library without the vendor's exports stands for one that
    // lacks an operation; the system's search found it in a folder of its own.
    const Case cases[] = {
        {"no-such-library.so", "Unable to load the modem library no-such-library\\.so: "},
        {"libm.so.6",
         "The modem library /[^ ]+/libm\\.so\\.6 lacks the operation QCWWAN2kEnumerateDevices \\(ordinal 82\\)"},
    };
    for (const Case& c : cases) {
        ToolEnvironment env;
        env.AddEnvironment("WEXAL_MODEM_LIBRARY=" + c.library);
        ToolRun run = env.Run({"-ts"});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, kSearching + "  Unable to enumerate devices. \r\n\r\n");
        const std::string log = AllLogs(env);
        EXPECT_TRUE(std::regex_search(log, std::regex(c.logged))) << c.library << "\n" << log;
    }
}

// The log names the path of the file that answered, however the run named
// it: a bare name says nothing of which copy the system's search found. The
// JSON report keeps the name as the run asked for it.
TEST(SpineE2e, TheLogNamesTheFullPathOfTheLibraryLoaded) {
    WEXAL_REQUIRE_NATIVE();
    struct Case {
        const char* name;
        std::vector<std::string> environment;
        const char* reported;  // the JSON report's modemLibrary
    };
    const Case cases[] = {
        {"the default name, found by the search", {"WEXAL_MODEM_LIBRARY=", "LD_LIBRARY_PATH=lib"}, "libGobiApi.so"},
        {"a bare name, found by the search",
         {"WEXAL_MODEM_LIBRARY=libGobiApi.so", "LD_LIBRARY_PATH=lib"},
         "libGobiApi.so"},
        {"a path relative to the working folder", {"WEXAL_MODEM_LIBRARY=./lib/libGobiApi.so"}, "./lib/libGobiApi.so"},
    };
    for (const Case& c : cases) {
        ToolEnvironment env;
        std::filesystem::create_directories(env.Path("lib"));
        std::filesystem::copy_file(WEXAL_SIM_LIBRARY_PATH, env.Path("lib/libGobiApi.so"));
        for (const std::string& entry : c.environment) env.AddEnvironment(entry);
        const ToolRun run = env.Run({"-im", "-json", "-o:", "report"});
        EXPECT_NE(run.out.find("  Device interface ID: "), std::string::npos) << c.name << "\n" << run.out;
        EXPECT_NE(env.ReadFile("report.json").find("\"modemLibrary\": \"" + std::string(c.reported) + "\","),
                  std::string::npos)
            << c.name << "\n"
            << env.ReadFile("report.json");
        const std::string log = AllLogs(env);
        std::smatch loaded;
        ASSERT_TRUE(std::regex_search(log, loaded, std::regex(" i :   Loaded the modem library ([^\r\n]*)\r\n")))
            << c.name << "\n"
            << log;
        const std::filesystem::path path = loaded[1].str();
        EXPECT_TRUE(path.is_absolute()) << c.name << ": " << path;
        EXPECT_EQ(path.filename(), "libGobiApi.so") << c.name;
        std::error_code error;
        EXPECT_TRUE(std::filesystem::equivalent(path, env.Path("lib/libGobiApi.so"), error)) << c.name << ": " << path;
    }
}

TEST(SpineE2e, RetriesConnectionThenBinds) {
    WEXAL_REQUIRE_NATIVE();
    ToolEnvironment env;
    env.SetScenario("VelWWANConnect.mask = 1, 3\n");
    ToolRun run = env.Run({"-xml"});
    EXPECT_EQ(run.out.substr(0, kSearching.size() + kInterface.size()), kSearching + kInterface);
    std::vector<std::string> connects;
    for (const std::string& line : env.JournalLines()) {
        if (line.rfind("VelWWANConnect ", 0) == 0 || line.rfind("QCWWANDisconnect ", 0) == 0) connects.push_back(line);
    }
    ASSERT_GE(connects.size(), 3u);
    EXPECT_EQ(connects[0].rfind("VelWWANConnect ", 0), 0u);
    EXPECT_EQ(connects[1].rfind("QCWWANDisconnect ", 0), 0u);  // before the second attempt
    EXPECT_EQ(connects[2].rfind("VelWWANConnect ", 0), 0u);
}

// The texts of the log's information and call-tracer lines, in order.
std::vector<std::string> LoggedTexts(const ToolEnvironment& env) {
    std::vector<std::string> texts;
    std::stringstream log(AllLogs(env));
    for (std::string line; std::getline(log, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        for (const char* prefix : {" i :   ", " h : "}) {
            const size_t at = line.find(prefix);
            if (at == std::string::npos) continue;
            std::string text = line.substr(at + std::strlen(prefix));
            text = text.substr(0, text.find(" (Duration: "));
            texts.push_back(text);
            break;
        }
    }
    return texts;
}

TEST(SpineE2e, BinderAndRunSequenceTraceLinesAndNothingAfterTheLogStops) {
    WEXAL_REQUIRE_NATIVE();
    ToolEnvironment env;
    // The first attempt lacks a client, the second is told to retry, the third connects.
    env.SetScenario(
        "VelWWANConnect.mask = 1, 3\n"
        "QCWWANGetConnectedDeviceID.result = 8, 0\n"
        "QCWWANGetConnectedDeviceID.id = \"KEY-B\"\n");
    ASSERT_EQ(env.Run({"-o:", "named", "-ts"}).exitCode, 0);
    const std::vector<std::string> texts = LoggedTexts(env);
    const std::vector<std::string> expected = {
        "+ CBinder::CBinder()",
        "- CBinder::CBinder()",
        "+ CBinder::Bind()",
        std::string("Loaded the modem library ") + WEXAL_SIM_LIBRARY_PATH,
        "QCWWAN2kEnumerateDevices rCode = 0",
        "QCWWAN2kConnect (\\\\?\\USB#VID_1199&PID_9091&MI_08#6&2f3c1a5d&0&0008\\QCQMI0008, QMI0008) rCode: 0",
        "calling VelWWANConnect...",
        "CBinder::Connect() rCode= 0 mask= 0x00000001 idx= 1",
        "QCWWANDisconnect rCode: 0 Retry: 2",
        "calling VelWWANConnect...",
        "CBinder::Connect() rCode= 0 mask= 0x00000003 idx= 2",
        "QCWWANGetConnectedDeviceID: szDeviceKey: KEY-B rCode: 8",
        "QCWWANDisconnect rCode: 0 Retry: 3",
        "calling VelWWANConnect...",
        "CBinder::Connect() rCode= 0 mask= 0x00000003 idx= 3",
        "QCWWANGetConnectedDeviceID: szDeviceKey: KEY-B rCode: 0",
        "CBinder successfully Connected.",
        "- CBinder::Bind()",
        "Output file name: named",
    };
    const auto start = std::find(texts.begin(), texts.end(), expected.front());
    ASSERT_NE(start, texts.end());
    EXPECT_EQ(std::vector<std::string>(start, start + std::min<size_t>(expected.size(), texts.end() - start)),
              expected);
    // The binder unbinds after the log has stopped: the disconnect reaches
    // the modem but leaves no line.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "+ CBinder::~CBinder()"), 0);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "QCWWANDisconnect rCode = 0"), 0);
    const std::vector<std::string> calls = env.JournalLines();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "QCWWANDisconnect -> 0");

    ToolEnvironment dumps;
    ASSERT_EQ(dumps.Run({"-gcd:", "dumps"}).exitCode, 0);
    const std::vector<std::string> dumpTexts = LoggedTexts(dumps);
    EXPECT_EQ(std::count(dumpTexts.begin(), dumpTexts.end(), "Crash dumps output folder name: dumps"), 1);
}

TEST(SpineE2e, OutputFileHoldsTheReportBytes) {
    WEXAL_REQUIRE_NATIVE();
    ToolEnvironment env;
    ToolRun run = env.Run({"-xml", "-o:", "report"});
    ASSERT_TRUE(env.Exists("report.xml"));
    const std::string file = env.ReadFile("report.xml");
    EXPECT_EQ(file.substr(0, 37), "<?xml version=\"1.0\"?>\r\n<WWANDevice>\r\n");
    EXPECT_TRUE(EndsWith(file, "</WWANDevice>"));
    EXPECT_TRUE(EndsWith(run.out, "</WWANDevice>\r\n"));

    ToolRun unopenable = env.Run({"-o:", "missing-folder/report"});
    EXPECT_NE(unopenable.out.find("\r\nUnable to open missing-folder/report.txt\r\n\r\n"), std::string::npos);
    EXPECT_EQ(unopenable.exitCode, 0);
}

TEST(SpineE2e, InputFileSwitchesReplaceTheCommandLine) {
    WEXAL_REQUIRE_NATIVE();
    ToolEnvironment env;
    env.WriteFile("cmds.txt", "-o: from-file");
    ToolRun run = env.Run({"-xml", "-i:", "cmds.txt"});
    EXPECT_TRUE(env.Exists("from-file.txt"));  // -xml was on the command line only
    EXPECT_EQ(run.out.find("</WWANDevice>"), std::string::npos);
    ToolRun missing = env.Run({"-i:", "absent.txt"});
    EXPECT_EQ(missing.out, kSearching + kInterface + "Unable to open absent.txt\r\n\r\n");
}

// The Windows build: ordinal loading from the simulator's GobiApi.dll, the
// console bytes and the report file bytes.
TEST(WindowsE2e, UsageNoDeviceEnumerationFailureAndInterfaceId) {
    WEXAL_REQUIRE_WINDOWS();
    ToolEnvironment env;
    ToolRun usage = env.RunWindows({"?"});
    EXPECT_EQ(usage.exitCode, 0);
    EXPECT_EQ(usage.out.substr(0, UsageScreenStart().size()), UsageScreenStart());

    env.SetScenario("QCWWAN2kEnumerateDevices.count = 0\n");
    EXPECT_EQ(env.RunWindows({"-im"}).out, kSearching + "  Unable to find a device. \r\n\r\n");
    env.SetScenario("QCWWAN2kEnumerateDevices.result = 1\n");
    EXPECT_EQ(env.RunWindows({"-im"}).out, kSearching + "  Unable to enumerate devices. \r\n\r\n");

    env.SetScenario("");
    ToolRun bound = env.RunWindows({"-o:", env.WinePath(env.Path("winreport"))});
    EXPECT_EQ(bound.out.substr(0, kSearching.size() + kInterface.size()), kSearching + kInterface);
    ASSERT_TRUE(env.Exists("winreport.txt"));
    EXPECT_EQ(env.ReadFile("winreport.txt").substr(0, 2), "\r\n");
    // Every call reached the simulator through its ordinal.
    EXPECT_NE(env.Journal().find("VelWWANConnect param=4294967295"), std::string::npos);
}

}  // namespace
}  // namespace wexal::e2e
