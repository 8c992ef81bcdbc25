// Start-up, the registry overrides with their precedence and refusals, the
// alter event and the banner.
#include "logger_test_support.h"

namespace tbdtest {
namespace {

using wexal::platform::RegistryType;
using wexal::platform::RegistryValue;

class SettingsTest : public LoggerTest {};

// One registry value to store before a start. It is kept as data because the case loop makes a new
// registry for each case, after the table has been built.
struct Write {
    RegistryRoot root;
    const wchar_t* key;
    const wchar_t* name;
    RegistryValue value;
};

Write Number(RegistryRoot root, const wchar_t* key, const wchar_t* name, uint32_t value) {
    return {root, key, name, wexal::platform::MakeDwordValue(value)};
}
Write Word(RegistryRoot root, const wchar_t* key, const wchar_t* name, const wchar_t* value) {
    return {root, key, name, wexal::platform::MakeStringValue(value)};
}
// Stores bytes of any length as Binary, for the cases that need a size or type the other two
// helpers cannot make.
Write Raw(RegistryRoot root, const wchar_t* key, const wchar_t* name, std::vector<uint8_t> bytes) {
    RegistryValue value;
    value.type = RegistryType::Binary;
    value.data = std::move(bytes);
    return {root, key, name, value};
}

// The defaults are what the tool's own record gives with an empty registry, so a case names only
// what its values change. Levels run 0 trace, 1 information, 2 error, 3 none; 0x500000 is
// 5,242,880.
struct Expected {
    int32_t fileLevel = 1;
    int32_t debugLevel = 1;
    bool threadId = true;
    int32_t maxLogSize = 0x500000;
    int32_t archivedLogs = 20;
    bool infoClass = true;
};

struct PrecedenceCase {
    const char* name;
    std::vector<Write> writes;
    Expected expected;
};

constexpr auto CU = RegistryRoot::CurrentUser;
constexpr auto LM = RegistryRoot::LocalMachine;
// G is the general key and P the one for this logger; a usable value under P beats one under G,
// whichever root it is in.
constexpr const wchar_t* G = L"Software\\ToolBoxDebug";
constexpr const wchar_t* P = L"Software\\ToolBoxDebug\\WEXAL";

// Takes a plain function pointer, so the lambdas passed to it must not capture anything.
Expected With(void (*change)(Expected&)) {
    Expected e;
    change(e);
    return e;
}

// The key counts before the root: the order is P user, P machine, G user, G machine. Within one
// key TraceLevelFile, TraceLevelDebug and TraceLevelAll refine or join TraceLevel, so TBDOL_TRACE
// with a file level of TBDOL_ERROR gives file 2 and debug 0.
TEST_F(SettingsTest, RegistryOverridesTheRecordInOrderOfPrecedence) {
    // Bad values come in two kinds. Some count as absent, so the machine's value is used: an
    // over-long word, or ArchivedLogs 0xFFFFFFFF, which is -1 and gives way to the machine's 5.
    // Others are read and then dropped, yet still hide the machine's: an unknown word, or
    // MaxLogSize 0, which leaves 0x500000 in place although the machine has 1000.
    const PrecedenceCase cases[] = {
        {"no values: the record", {}, Expected{}},
        {"lower-case level name sets both levels", {Word(CU, P, L"TraceLevel", L"tbdol_trace")},
         With([](Expected& e) { e.fileLevel = e.debugLevel = 0; })},
        {"TraceLevelFile wins over TraceLevel in one key",
         {Word(CU, P, L"TraceLevel", L"TBDOL_TRACE"), Word(CU, P, L"TraceLevelFile", L"TBDOL_ERROR")},
         With([](Expected& e) { e.fileLevel = 2, e.debugLevel = 0; })},
        {"TraceLevelAll and TraceLevelDebug",
         {Word(LM, G, L"TraceLevelAll", L"TBDOL_NONE"), Word(LM, G, L"TraceLevelDebug", L"TBDOL_INFORMATION")},
         With([](Expected& e) { e.fileLevel = 3, e.debugLevel = 1; })},
        {"current user wins within a key",
         {Number(CU, P, L"OutputThreadID", 0), Number(LM, P, L"OutputThreadID", 1)},
         With([](Expected& e) { e.threadId = false; })},
        {"per-logger key wins over general key",
         {Word(CU, G, L"TraceLevel", L"TBDOL_ERROR"), Word(CU, P, L"TraceLevel", L"TBDOL_TRACE")},
         With([](Expected& e) { e.fileLevel = e.debugLevel = 0; })},
        {"per-logger machine value wins over general user value",
         {Word(CU, G, L"TraceLevel", L"TBDOL_ERROR"), Word(LM, P, L"TraceLevel", L"TBDOL_TRACE")},
         With([](Expected& e) { e.fileLevel = e.debugLevel = 0; })},
        {"general user value wins over general machine value",
         {Word(CU, G, L"TraceLevel", L"TBDOL_ERROR"), Word(LM, G, L"TraceLevel", L"TBDOL_TRACE")},
         With([](Expected& e) { e.fileLevel = e.debugLevel = 2; })},
        {"unknown word changes nothing", {Word(CU, P, L"TraceLevel", L"VERBOSE")}, Expected{}},
        {"unknown user word hides the machine's", {Word(CU, P, L"TraceLevel", L"LOUD"), Word(LM, P, L"TraceLevel", L"TBDOL_TRACE")},
         Expected{}},
        {"empty word changes nothing", {Word(CU, P, L"TraceLevel", L"")}, Expected{}},
        {"over-long word is not read; the machine's counts",
         {Word(CU, P, L"TraceLevel", L"TBDOL_TRACE_AND_A_GREAT_DEAL_MORE_THAN_FITS"),
          Word(LM, P, L"TraceLevel", L"TBDOL_ERROR")},
         With([](Expected& e) { e.fileLevel = e.debugLevel = 2; })},
        {"user MaxLogSize of 0 hides the machine's",
         {Number(CU, P, L"MaxLogSize", 0), Number(LM, P, L"MaxLogSize", 1000)}, Expected{}},
        {"machine MaxLogSize alone", {Number(LM, P, L"MaxLogSize", 1000)},
         With([](Expected& e) { e.maxLogSize = 1000; })},
        {"negative MaxLogSize ignored", {Number(CU, G, L"MaxLogSize", 0xFFFFFFFF)}, Expected{}},
        {"negative user ArchivedLogs falls to the machine's",
         {Number(CU, P, L"ArchivedLogs", 0xFFFFFFFF), Number(LM, P, L"ArchivedLogs", 5)},
         With([](Expected& e) { e.archivedLogs = 5; })},
        {"ArchivedLogs of 0 counts", {Number(CU, P, L"ArchivedLogs", 0)},
         With([](Expected& e) { e.archivedLogs = 0; })},
        {"number of 8 bytes is ignored", {Raw(CU, P, L"OutputThreadID", {0, 0, 0, 0, 0, 0, 0, 0})}, Expected{}},
        {"4 bytes count whatever the type", {Raw(CU, P, L"OutputThreadID", {0, 0, 0, 0})},
         With([](Expected& e) { e.threadId = false; })},
        {"class switch from the registry beats the record", {Number(CU, G, L"TBCT_INFO", 0)},
         With([](Expected& e) { e.infoClass = false; })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new registry and a reset state for each case; without them the values of earlier cases
        // would still be in force. The calls stay paired with the SetUp before the test and the
        // TearDown after it.
        TearDown();
        SetUp();
        // The values must be in place before StartTool, since the start is what reads them.
        for (const auto& write : c.writes) registry->SetValue(write.root, write.key, write.name, write.value);
        ASSERT_EQ(StartTool(), 1);
        const TbdState& state = TbdGetState();
        EXPECT_EQ(state.iFileLevel, c.expected.fileLevel);
        EXPECT_EQ(state.iDebugLevel, c.expected.debugLevel);
        EXPECT_EQ(state.bOutputThreadID, c.expected.threadId);
        EXPECT_EQ(state.iMaxLogSize, c.expected.maxLogSize);
        EXPECT_EQ(state.iArchivedLogs, c.expected.archivedLogs);
        EXPECT_EQ(state.abClassEnabled[TBCT_INFO], c.expected.infoClass);
    }
}

// The general 0 turns the file off before it is opened, and the per-logger 1 then tries to turn it
// on and is refused. With no file to read, OutputToDebug is what makes the refusal visible.
TEST_F(SettingsTest, OutputToFileCannotBeSwitchedOnFromTheRegistryBeforeAFileWasOpened) {
    SetNumber(CU, G, L"OutputToFile", 0);
    SetNumber(CU, P, L"OutputToFile", 1);
    SetNumber(CU, G, L"OutputToDebug", 1);
    ASSERT_EQ(StartTool(), 1);
    EXPECT_TRUE(TbdGetState().btbdInitialized);
    EXPECT_FALSE(TbdGetState().bOutputToFile);
    EXPECT_TRUE(CurrentLogPath().empty());
    EXPECT_TRUE(Names(LogFolder()).empty());
    const auto texts = DebugTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(),
                        L"TBD : \"OutputToFile\" can NOT be enabled from the registry if it was initially disabled"),
              texts.end());
    // Later reloads refuse it as well: the run stays without a file.
    events.signals = 1;
    // This call takes the signal and reloads, so the stored 1 is tried and refused once more.
    TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"after reload");
    EXPECT_FALSE(TbdGetState().bOutputToFile);
}

// The counterpart of the test above: here the start has opened the file, so the registry may
// switch it both ways.
TEST_F(SettingsTest, OutputToFileMayBeSwitchedOffAndOnAgainOnceTheFileIsOpen) {
    ASSERT_EQ(StartTool(), 1);
    SetNumber(CU, P, L"OutputToFile", 0);
    events.signals = 1;
    // The reload comes before the line is written, so the new 0 already holds for the line that
    // triggered it.
    TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"not in the file");
    SetNumber(CU, P, L"OutputToFile", 1);
    events.signals = 1;
    // The same order the other way round: the 1 is applied first, and this very line is back in
    // the file.
    TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"back in the file");
    const std::string bytes = ReadBytes(CurrentLogPath());
    EXPECT_EQ(bytes.find("not in the file"), std::string::npos);
    EXPECT_NE(bytes.find("back in the file"), std::string::npos);
}

TEST_F(SettingsTest, HeaderDateCannotBeChangedFromTheRegistry) {
    SetNumber(CU, P, L"OutputDateTimeInHeader", 0);
    ASSERT_EQ(StartTool(), 1);
    EXPECT_TRUE(TbdGetState().bOutputDateTimeInHeader);
    const std::string bytes = ReadBytes(CurrentLogPath());
    // rfind with position 0 can match only at the start, so the header with its leading blank line
    // must be the file's first bytes.
    EXPECT_EQ(bytes.rfind("\r\n======= WEXAL - Friday, July 4, 2025 =======\r\n", 0), 0u);
    // The refusal of the start's second reload reaches the file.
    EXPECT_NE(bytes.find("E :   TBD : \"OutputDateTimeInHeader\" can NOT be enabled or disabled from the registry\r\n"),
              std::string::npos);
}

TEST_F(SettingsTest, LogBeginsWithHeaderReloadProcessAndVersion) {
    ASSERT_EQ(StartTool(), 1);
    const std::string bytes = ReadBytes(CurrentLogPath());
    std::vector<std::string> texts;
    // Skips the header: the first "=======" followed by a line end is its closing run, and 7 + 2 =
    // 9 characters lead past it. The opening run is followed by a space and does not match.
    size_t start = bytes.find("=======\r\n") + 9;
    // Collects whole lines only; text after the last CR LF would not be seen.
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::wstring text = TextOf(Widen(bytes.substr(start, end - start)));
        texts.push_back(std::string(text.begin(), text.end()));
    }
    const std::vector<std::string> expected = {"Apply TBD logging registry over-rides", "Process: /opt/wexal/wexal",
                                               "Process ID: 4321", "Version: 1.2.3.4"};
    // The full list is compared, so an extra line, such as a second reload notice, fails the test
    // as much as a missing one.
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(events.names.size(), 1u);
    // 4660 is 0x1234, the same value as the fixture's tick, and not the process ID 4321.
    EXPECT_EQ(events.names[0], L"ToolBoxDebug_AlterEvent_4660_WEXAL");
}

// The module is tried by its bare name first and then beside the executable. Each failure is
// logged, the first with the process ID (4321 is 0x10e1) and the executable's path. A missing
// module does not stop the start, which still returns 1.
TEST_F(SettingsTest, BannerNamesTheModuleWhenTheRecordAsksForOne) {
    const std::wstring executable = Path(L"/opt/wexal", L"wexal");
    const std::wstring beside = Path(L"/opt/wexal", L"WEXAL");
    // unloads counts libraries released again: one for a module that loaded by either path, none
    // when nothing was loaded. mainOnly has no effect in the case without a record, where a null
    // pointer is passed.
    struct Case {
        const char* name;
        bool record;
        bool mainOnly;
        std::vector<std::wstring> loadable;
        std::vector<std::wstring> expectedTail;
        int unloads;
    };
    const Case cases[] = {
        {"no record: the executable, no module line", false, true, {}, {L"Version: 1.2.3.4"}, 0},
        {"module loads by name", true, false, {L"WEXAL"}, {L"Module: WEXAL", L"Version: 0.0.0.0"}, 1},
        {"module found beside the executable", true, false, {beside},
         {L"Failed to load library: WEXAL", L"ProcessId = 0x000010e1", executable, L"Module: " + beside,
          L"Version: 7.0.0.1"},
         1},
        {"module missing everywhere", true, false, {},
         {L"Failed to load library: WEXAL", L"ProcessId = 0x000010e1", executable,
          L"Failed to load library: " + beside},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // SetUp does not touch the modules double, so without this the unload count of one case
        // would run on into the next.
        modules = KnownModules();
        modules.executable = executable;
        // The bare name WEXAL has no version here, which is why the case that loads it expects
        // 0.0.0.0.
        modules.versions = {{executable, {1, 2, 3, 4}}, {beside, {7, 0, 0, 1}}};
        modules.loadable = c.loadable;
        SetNumber(CU, P, L"OutputToDebug", 1);
        // The lowest level, so that the level filter does not hold back banner lines.
        SetWord(CU, P, L"TraceLevel", L"TBDOL_TRACE");
        TbdSettings settings = ToolSettings();
        settings.bMainModuleOnly = c.mainOnly;
        ASSERT_EQ(TbdStart(L"WEXAL.txt", L"WEXAL", true, c.record ? &settings : nullptr, nullptr), 1);
        auto texts = DebugTexts();
        // Guards the iterator arithmetic below, which would step in front of the first element if
        // there were too few lines.
        ASSERT_GE(texts.size(), c.expectedTail.size());
        // Only the end is compared, because the debugger channel still holds the lines of earlier
        // cases and the banner follows other start-up lines.
        std::vector<std::wstring> tail(texts.end() - static_cast<long>(c.expectedTail.size()), texts.end());
        EXPECT_EQ(tail, c.expectedTail);
        EXPECT_EQ(modules.unloads, c.unloads);
    }
}

// The level in force when a line is judged is the one just reloaded: the information line that
// triggers the reload is itself dropped by the new TBDOL_ERROR, while the error line after it
// passes.
TEST_F(SettingsTest, AlterEventMakesTheNextTraceReloadBeforeItsOwnFilter) {
    ASSERT_EQ(StartTool(), 1);
    TbdTrace(TBCT_INFO, TBDML_INFORMATION, L"before");
    SetWord(CU, P, L"TraceLevel", L"TBDOL_ERROR");
    // Stands for one signal of the alter event; the trace that polls it takes it, which the final
    // check for 0 confirms.
    events.signals = 1;
    TbdTrace(TBCT_INFO, TBDML_INFORMATION, L"dropped by the new level");
    TbdTrace(TBCT_INFO, TBDML_ERROR, L"error still passes");
    const std::string bytes = ReadBytes(CurrentLogPath());
    const size_t before = bytes.find("before\r\n");
    // Searching from "before" skips the notice the start has already written, so a match can come
    // only from the signalled reload.
    const size_t reload = bytes.find("Apply TBD logging registry over-rides", before);
    ASSERT_NE(before, std::string::npos);
    EXPECT_NE(reload, std::string::npos);
    EXPECT_EQ(bytes.find("dropped by the new level"), std::string::npos);
    EXPECT_NE(bytes.find("error still passes"), std::string::npos);
    EXPECT_EQ(events.signals.load(), 0);
}

// The storage double raises the signal when the logger checks the file size, which is after the
// first call has polled. The signal must therefore still stand at 1 after that call, and the
// second call takes it and reloads.
TEST_F(SettingsTest, SignalArrivingWhileALineIsBuiltIsTakenByTheNextCall) {
    ASSERT_EQ(StartTool(), 1);
    // A poll while the line is built would reload under the print lock and
    // trace into it.
    storage->signalOnSizeCheck = &events.signals;
    TbdTrace(TBCT_INFO, TBDML_INFORMATION, L"first line");
    EXPECT_EQ(events.signals.load(), 1);
    TbdTrace(TBCT_INFO, TBDML_INFORMATION, L"second line");
    EXPECT_EQ(events.signals.load(), 0);
    const std::string bytes = ReadBytes(CurrentLogPath());
    const size_t first = bytes.find("first line\r\n");
    ASSERT_NE(first, std::string::npos);
    // The search starts at the first line, so the start's own reload notice cannot satisfy it.
    EXPECT_NE(bytes.find("Apply TBD logging registry over-rides", first), std::string::npos);
}

// An ordinary file is given as the common folder, so no log folder can be created under it. This
// is the failure the start reports with 0, and it comes before the alter event is made.
TEST_F(SettingsTest, StartWithoutAFolderStartsNothing) {
    WriteBytes(Path(root.wstring(), L"plainfile"), "x");
    folders.common = Path(root.wstring(), L"plainfile");
    EXPECT_EQ(StartTool(), 0);
    EXPECT_FALSE(TbdGetState().btbdInitialized);
    EXPECT_TRUE(events.names.empty());
}

// A start result of 1 says only that the folder was found or made; btbdInitialized tells whether
// the logger runs. Traces to a logger that is off must be dropped quietly.
TEST_F(SettingsTest, FailuresLeaveTheLoggerOffButTheStartReportsTheFolder) {
    struct Case {
        const char* name;
        bool failOpen;
        bool refuseEvent;
        int64_t frequency;
        bool counterWorks;
        bool runs;
    };
    // The frequency turns counter readings into seconds (12345678 at 1000000 per second is
    // 12.345678), so without one the logger stays off. A failed reading alone does not keep it
    // from running.
    for (const Case c : {Case{"log file cannot be opened", true, false, 1000000, true, false},
                         Case{"alter event cannot be made", false, true, 1000000, true, false},
                         Case{"no performance counter frequency", false, false, 0, true, false},
                         Case{"counter reading fails, frequency is there", false, false, 1000000, false, true}}) {
        SCOPED_TRACE(c.name);
        // Only the logger's state is reset here. The doubles stay, so each case sets all four of
        // their switches again and inherits none from the case before.
        TbdGetState().Reset();
        storage->failOpen = c.failOpen;
        events.refuse = c.refuseEvent;
        clock.frequency = c.frequency;
        clock.counterWorks = c.counterWorks;
        SetNumber(CU, P, L"OutputToDebug", 1);
        EXPECT_EQ(StartTool(), 1);
        EXPECT_EQ(TbdGetState().btbdInitialized, c.runs);
        // Counted after the start, whose own lines may already be in the channel; a running logger
        // then adds exactly one.
        const size_t before = debug.Lines().size();
        TbdTrace(TBDCT_ALWAYS, TBDML_ERROR, L"goes nowhere");
        EXPECT_EQ(debug.Lines().size(), before + (c.runs ? 1 : 0));
        // Each case stops its logger, so the next Reset does not clear the state of a running one.
        TbdStop();
    }
}

// With the common folder cleared the logger falls back to the user folder and builds the same
// Velmaro and Logs folders under it.
TEST_F(SettingsTest, UserFolderServesWhenThereIsNoCommonFolder) {
    folders.common.clear();
    std::filesystem::create_directories(root / "user");
    folders.user = (root / "user").wstring();
    ASSERT_EQ(StartTool(), 1);
    // A prefix check up to the space after WEXAL, so the rest of the file name is left open.
    EXPECT_EQ(CurrentLogPath().rfind(Path(Path(Path(folders.user, L"Velmaro"), L"Logs"), L"WEXAL "), 0), 0u);
}

}  // namespace
}  // namespace tbdtest
