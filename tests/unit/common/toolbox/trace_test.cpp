// The filter, the line format and the destinations of TbdTrace.
#include <stdexcept>

#include "common/toolbox/tbd_scramble.h"
#include "logger_test_support.h"

namespace tbdtest {
namespace {

class TraceTest : public LoggerTest {
protected:
    // The logger running on the tool's record, writing to file and debugger.
    void StartWithDebug() {
        SetNumber(RegistryRoot::CurrentUser, kPerLogger, L"OutputToDebug", 1);
        ASSERT_EQ(StartTool(), 1);
        ASSERT_TRUE(TbdGetState().btbdInitialized);
    }
    std::string FileTail(size_t from) { return ReadBytes(CurrentLogPath()).substr(from); }
};

struct FilterCase {
    const char* name;
    int32_t fileLevel;
    int32_t debugLevel;
    std::vector<int32_t> classesOn;
    int32_t traceClass;
    int32_t level;
    bool written;
};

TEST_F(TraceTest, FilterDecidesByClassSwitchAndEitherLevel) {
    const std::vector<int32_t> allButNull = {1, 2, 3, 4, 5};
    const FilterCase cases[] = {
        {"information under NONE levels is dropped", 3, 3, {TBCT_INFO}, TBCT_INFO, TBDML_INFORMATION, false},
        {"error passes even NONE", 3, 3, {TBCT_INFO}, TBCT_INFO, TBDML_ERROR, true},
        {"always passes with every switch off", 3, 3, {}, TBDCT_ALWAYS, TBDML_INFORMATION, true},
        {"null class is never written", 0, 0, allButNull, TBDCT_NULL, TBDML_ERROR, false},
        {"file level alone lets it through", 0, 3, {TBCT_INFO}, TBCT_INFO, TBDML_INFORMATION, true},
        {"debugger level alone lets it through", 3, 0, {TBCT_INFO}, TBCT_INFO, TBDML_INFORMATION, true},
        {"switched-off class is dropped", 0, 0, {TBCT_READ}, TBCT_INFO, TBDML_ERROR, false},
        {"TBDCT_ALL does not switch on the others", 0, 0, {TBDCT_ALL}, TBCT_INFO, TBDML_ERROR, false},
        {"level 7 passes every threshold", 3, 3, {TBCT_INFO}, TBCT_INFO, 7, true},
        {"level -1 passes no threshold", 0, 0, {TBCT_INFO}, TBCT_INFO, -1, false},
        {"level -1 under class 6", 0, 0, {}, TBDCT_ALWAYS, -1, true},
        {"class above 6 counts as off", 0, 0, allButNull, 7, TBDML_ERROR, false},
        {"negative class counts as off", 0, 0, allButNull, -1, TBDML_ERROR, false},
    };
    StartWithDebug();
    TbdState& state = TbdGetState();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state.iFileLevel = c.fileLevel;
        state.iDebugLevel = c.debugLevel;
        for (auto& enabled : state.abClassEnabled) enabled = false;
        for (int32_t on : c.classesOn) state.abClassEnabled[on] = true;
        const size_t debugBefore = debug.Lines().size();
        const size_t fileBefore = ReadBytes(CurrentLogPath()).size();
        TbdTrace(c.traceClass, c.level, L"probe %S", c.name);
        const bool inDebug = debug.Lines().size() == debugBefore + 1;
        const bool inFile = FileTail(fileBefore).find(std::string("probe ") + c.name) != std::string::npos;
        EXPECT_EQ(inDebug, c.written);
        // The thresholds are not per destination: a passing line reaches both.
        EXPECT_EQ(inFile, c.written);
    }
}

TEST_F(TraceTest, NothingIsWrittenBeforeStartOrAfterStop) {
    TbdTrace(TBDCT_ALWAYS, TBDML_ERROR, L"too early");
    StartWithDebug();
    TbdStop();
    TbdTrace(TBDCT_ALWAYS, TBDML_ERROR, L"too late");
    for (const auto& text : DebugTexts()) {
        EXPECT_NE(text, L"too early");
        EXPECT_NE(text, L"too late");
    }
}

struct LineCase {
    const char* name;
    bool threadId;
    bool tickCount;
    int32_t level;
    bool localTimeWorks;
    bool counterWorks;
    const wchar_t* expected;
};

TEST_F(TraceTest, LineCarriesTimeThreadTickAndLevelPrefix) {
    const LineCase cases[] = {
        {"default columns", true, false, TBDML_INFORMATION, true, true,
         L"Jul-04 09:05:03.007 12.345678 00abcdef i :   text 42\r\n"},
        {"no thread column", false, false, TBDML_TRACE, true, true, L"Jul-04 09:05:03.007 12.345678 t :   text 42\r\n"},
        {"thread and tick", true, true, TBDML_CALL, true, true,
         L"Jul-04 09:05:03.007 12.345678 00abcdef 0000000000001234 h : text 42\r\n"},
        {"tick only", false, true, TBDML_ERROR, true, true,
         L"Jul-04 09:05:03.007 12.345678 0000000000001234 E :   text 42\r\n"},
        {"unknown level", true, false, 9, true, true, L"Jul-04 09:05:03.007 12.345678 00abcdef ? : text 42\r\n"},
        {"no local time: no timestamp", true, false, TBDML_INFORMATION, false, true, L" 00abcdef i :   text 42\r\n"},
        {"no counter: no seconds", true, false, TBDML_INFORMATION, true, false,
         L"Jul-04 09:05:03.007 00abcdef i :   text 42\r\n"},
    };
    StartWithDebug();
    TbdState& state = TbdGetState();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state.bOutputThreadID = c.threadId;
        state.bOutputTickCount = c.tickCount;
        clock.localTimeWorks = c.localTimeWorks;
        clock.counterWorks = c.counterWorks;
        const size_t fileBefore = ReadBytes(CurrentLogPath()).size();
        TbdTrace(TBDCT_ALWAYS, c.level, L"text %d", 42);
        ASSERT_FALSE(debug.Lines().empty());
        EXPECT_EQ(debug.Lines().back(), c.expected);
        std::string narrow;
        for (const wchar_t* p = c.expected; *p; ++p) narrow.push_back(static_cast<char>(*p));
        EXPECT_EQ(FileTail(fileBefore), narrow);
    }
}

TEST_F(TraceTest, TimestampFollowsEveryFieldDownToTheMillisecond) {
    using wexal::platform::LocalTime;
    // In order: lines within one second, then a change of each field alone,
    // since the text up to the second is built once a second.
    const struct {
        LocalTime time;
        const wchar_t* stamp;
    } cases[] = {
        {{2025, 7, 4, 9, 5, 3, 7}, L"Jul-04 09:05:03.007"},   {{2025, 7, 4, 9, 5, 3, 999}, L"Jul-04 09:05:03.999"},
        {{2025, 7, 4, 9, 5, 4, 0}, L"Jul-04 09:05:04.000"},   {{2025, 7, 4, 9, 6, 4, 0}, L"Jul-04 09:06:04.000"},
        {{2025, 7, 4, 23, 6, 4, 0}, L"Jul-04 23:06:04.000"},  {{2025, 7, 5, 23, 6, 4, 0}, L"Jul-05 23:06:04.000"},
        {{2025, 12, 5, 23, 6, 4, 1}, L"Dec-05 23:06:04.001"}, {{2026, 12, 5, 23, 6, 4, 1}, L"Dec-05 23:06:04.001"},
        {{2026, 13, 5, 23, 6, 4, 1}, L""},                    {{2026, 12, 5, 23, 6, 4, 2}, L"Dec-05 23:06:04.002"},
    };
    StartWithDebug();
    clock.counterWorks = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stamp, c.stamp + wcslen(c.stamp)));
        clock.local = c.time;
        TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"tick");
        EXPECT_EQ(debug.Lines().back(), std::wstring(c.stamp) + L" 00abcdef i :   tick\r\n");
    }
}

TEST_F(TraceTest, CounterSecondsReadAsThePrintedQuotient) {
    struct Case {
        int64_t counter;
        const wchar_t* seconds;
    };
    // A nanosecond counter: halves of a microsecond fall either way, as the
    // double quotient printed with "%.6f" has them.
    const Case cases[] = {
        {12345678500, L"12.345678"},     {12345679500, L"12.345679"}, {2723048692500, L"2723.048693"},
        {12345678499, L"12.345678"},     {12345678501, L"12.345679"}, {999999500, L"1.000000"},
        {1999999999, L"2.000000"},       {0, L"0.000000"},            {86400123456789, L"86400.123457"},
    };
    clock.frequency = 1000000000;
    StartWithDebug();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counter);
        clock.counter = c.counter;
        TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"tick");
        EXPECT_EQ(debug.Lines().back(), std::wstring(L"Jul-04 09:05:03.007 ") + c.seconds + L" 00abcdef i :   tick\r\n");
    }
}

TEST_F(TraceTest, OverlongLineIsCutAt1023CharactersAndLosesItsLineEnd) {
    StartWithDebug();
    const std::wstring longText(2000, L'x');
    TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"%s", longText);
    const std::wstring line = debug.Lines().back();
    EXPECT_EQ(line.size(), 1023u);
    EXPECT_EQ(line.back(), L'x');
    // The message keeps its beginning rather than being emptied.
    EXPECT_NE(line.find(L" i :   xxxx"), std::wstring::npos);
}

TEST_F(TraceTest, NullFormatGivesAnEmptyText) {
    StartWithDebug();
    TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, nullptr);
    const std::wstring line = debug.Lines().back();
    EXPECT_EQ(line.substr(line.size() - 9), L" i :   \r\n");
}

TEST_F(TraceTest, UnmappableCharacterReachesFileAsDefaultAndDebuggerUnchanged) {
    StartWithDebug();
    const size_t fileBefore = ReadBytes(CurrentLogPath()).size();
    TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"caf\u00e9 \u4e2d");
    EXPECT_EQ(TextOf(debug.Lines().back()), L"caf\u00e9 \u4e2d");
    const std::string tail = FileTail(fileBefore);
    EXPECT_NE(tail.find("caf\xe9 ?\r\n"), std::string::npos) << tail;
}

TEST_F(TraceTest, FailedConversionWritesNothingToTheFileOnly) {
    StartWithDebug();
    const size_t fileBefore = ReadBytes(CurrentLogPath()).size();
    codePage.fail = true;
    TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"lost for the file");
    codePage.fail = false;
    EXPECT_EQ(ReadBytes(CurrentLogPath()).size(), fileBefore);
    EXPECT_EQ(TextOf(debug.Lines().back()), L"lost for the file");
}

TEST_F(TraceTest, ScrambleCoversEveryFileByteButNotTheDebugger) {
    struct Case {
        uint32_t value;
        bool scrambled;
    };
    for (const Case c : {Case{1, true}, Case{2, false}, Case{0, false}}) {
        SCOPED_TRACE(c.value);
        SetNumber(RegistryRoot::CurrentUser, L"Software\\Velmaro Inc", L"enable encrypt", c.value);
        StartWithDebug();
        TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"secret-free line");
        const std::wstring path = CurrentLogPath();
        TbdStop();
        std::string bytes = ReadBytes(path);
        ASSERT_FALSE(bytes.empty());
        if (c.scrambled) {
            EXPECT_EQ(bytes.find("WEXAL"), std::string::npos);
            for (char& b : bytes) b = static_cast<char>(b ^ kTbdScrambleKey);
        }
        EXPECT_EQ(bytes.rfind("\r\n======= WEXAL - Friday, July 4, 2025 =======\r\n", 0), 0u);
        EXPECT_NE(bytes.find(" i :   secret-free line\r\n"), std::string::npos);
        EXPECT_NE(bytes.find("\r\n=======\r\nLog Ended Friday, July 4, 2025\r\n\r\n"), std::string::npos);
        EXPECT_EQ(TextOf(debug.Lines().back()), L"secret-free line");
        TbdGetState().Reset();
    }
}

class ThrowingChannel : public wexal::platform::DebugChannel {
public:
    void Write(std::wstring_view) override {
        if (armed) throw std::runtime_error("channel broke");
    }
    bool armed = true;
};

TEST_F(TraceTest, FailureInsideATraceNeverReachesTheCallerAndFreesTheLock) {
    ThrowingChannel channel;
    TbdPlatform platform = TbdGetState().platform;
    platform.debug = &channel;
    TbdSetPlatform(platform);
    SetNumber(RegistryRoot::CurrentUser, kPerLogger, L"OutputToDebug", 1);
    ASSERT_EQ(StartTool(), 1);
    EXPECT_NO_THROW(TbdTrace(TBDCT_ALWAYS, TBDML_ERROR, L"first"));
    channel.armed = false;
    // A lock left held would hang here.
    TbdTrace(TBDCT_ALWAYS, TBDML_ERROR, L"second");
    EXPECT_NE(ReadBytes(CurrentLogPath()).find("second\r\n"), std::string::npos);
}

TEST_F(TraceTest, FailedAssertionIsTracedAndReturnsFalse) {
    StartWithDebug();
    EXPECT_TRUE(TbdAssert(true, "never shown", 1));
    EXPECT_FALSE(TbdAssert(false, "x == y", 77));
    const std::wstring text = DebugTexts().back();
    EXPECT_EQ(text.rfind(L"TBD : ASSERT FAILURE in \"", 0), 0u) << text;
    EXPECT_NE(text.find(L"\" at line 77 : x == y"), std::wstring::npos) << text;
}

}  // namespace
}  // namespace tbdtest
