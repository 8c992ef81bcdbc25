// The logger's process-wide state. Settings that a reload on one thread may
// change while another thread traces are atomics; the rest changes only at
// start and stop, or under the print lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "common/toolbox/tbd_platform.h"

// Paths and key paths hold at most 259 characters, as the log always had.
constexpr size_t kTbdMaxPath = 260;
constexpr int32_t kTbdDefaultMaxLogSize = 100000000;
constexpr int32_t kTbdDefaultArchivedLogs = 20;
constexpr int32_t kTbdClassCount = 7;

struct TbdState {
    std::atomic<bool> btbdInitialized{false};
    std::wstring szLoggerName = L"ToolBoxDebug";
    std::atomic<int32_t> iFileLevel{3};
    std::atomic<int32_t> iDebugLevel{3};
    std::atomic<bool> abClassEnabled[kTbdClassCount] = {};
    std::atomic<bool> bOutputToFile{true};
    std::atomic<bool> bOutputToDebug{false};
    std::atomic<bool> bOutputDateTimeInHeader{true};
    std::atomic<bool> bOutputThreadID{true};
    std::atomic<bool> bOutputTickCount{false};
    std::atomic<bool> bUseAssertUI{false};
    std::atomic<bool> bAssertsBreakIntoDebugger{true};
    std::atomic<int32_t> iMaxLogSize{kTbdDefaultMaxLogSize};
    std::atomic<int32_t> iArchivedLogs{kTbdDefaultArchivedLogs};
    std::unique_ptr<wexal::platform::LogFile> hOutputFile;
    std::wstring szLogFilePath;
    // The log file path without its counter suffix, and that counter (1: none).
    std::wstring szLogBasePath;
    int iLogNameCounter = 1;
    // The known folder the log's own folders hang from ("Velmaro", "Logs");
    // empty when the log folder came from elsewhere.
    std::wstring szLogRoot;
    // Set with the first log file path: a reload on another thread reads it
    // while the print lock may be replacing the path itself.
    std::atomic<bool> bLogFileEverOpened{false};
    // From the end of a start that opened a log file to the stop: what the
    // platform refused to read (platform/notices.h) is written to the log.
    std::atomic<bool> bTakesNotices{false};
    int32_t iScramble = 0;
    std::unique_ptr<wexal::platform::NamedEvent> hAlterEvent;
    int64_t llCounterFrequency = 0;
    std::wstring szGeneralKey;
    std::wstring szLoggerKey;
    std::mutex printLock;
    std::mutex sizeLock;
    TbdPlatform platform;
    // Bumped at every start: a thread's cached ID is asked for again.
    std::atomic<uint32_t> iStartGeneration{0};

    // Back to the values the process starts with (the ports stay).
    void Reset();
};

// Inline, so the hot path pays only the initialisation check of the static.
inline TbdState& TbdGetState() {
    static TbdState state;
    return state;
}
