// ToolBoxDebug: the process-wide diagnostic log.
//
// TbdTrace(class, level, format, args...) filters a message against the live
// settings and writes one time-stamped line to the log file and, when
// enabled, to the debugger channel. It never throws and never fails.
#pragma once

#include <atomic>
#include <cstdint>

#include "common/text/format.h"

// Message classes (first argument of TbdTrace).
constexpr int32_t TBDCT_NULL = 0;
constexpr int32_t TBDCT_ALL = 1;
constexpr int32_t TBDCT_ALL_FUNCTIONS = 2;
constexpr int32_t TBDCT_ALL_MEMORY = 3;
constexpr int32_t TBCT_INFO = 4;
constexpr int32_t TBCT_READ = 5;
constexpr int32_t TBDCT_ALWAYS = 6;

// Message levels (second argument of TbdTrace).
constexpr int32_t TBDML_TRACE = 0;
constexpr int32_t TBDML_INFORMATION = 1;
constexpr int32_t TBDML_CALL = 2;
constexpr int32_t TBDML_ERROR = 3;

// Output thresholds.
constexpr int32_t TBDOL_TRACE = 0;
constexpr int32_t TBDOL_INFORMATION = 1;
constexpr int32_t TBDOL_ERROR = 2;
constexpr int32_t TBDOL_NONE = 3;

// What the caller asks of the logger at start. The field order is the one
// the callers' records have always had.
struct TbdSettings {
    int32_t iDefaultLevel;         // file and debugger threshold, TBDOL_*
    bool bTbdctAllFunctions;       // start value of the TBDCT_ALL_FUNCTIONS switch
    bool bTbdctAllMemory;          // start value of the TBDCT_ALL_MEMORY switch
    bool bTbctInfo;                // start value of the TBCT_INFO switch
    bool bTbctRead;                // start value of the TBCT_READ switch
    int32_t iMaxLogSize;           // bytes; 0 or less means 100,000,000
    uint32_t dwRootKey;            // kept for the record's layout; the logger never reads it
    bool bMainModuleOnly;          // the banner shows the executable's version only
    wchar_t szModuleName[260];     // module whose version the banner shows otherwise
};

// Starts the process-wide logger (after TbdSetPlatform). Returns 1 once the
// log folder was found, whether or not the logger then runs; 0 when there is
// no log folder, and then nothing is started.
int32_t TbdStart(const wchar_t* logFileName, const wchar_t* loggerName, bool overwrite, const TbdSettings* settings,
                 const void* module);
// Writes the footer and closes the log. Call once, when no other thread traces.
void TbdStop();

// Traces a failed check of the logger itself; returns the condition.
bool TbdAssert(bool condition, const char* expression, int32_t line);

// Takes the arguments already wrapped; use TbdTrace.
void TbdTraceArgs(int32_t traceClass, int32_t level, const wchar_t* format, const wexal::text::FormatArg* args,
                  size_t count);

template <class... A>
inline void TbdTrace(int32_t traceClass, int32_t level, const wchar_t* format, const A&... args) {
    if constexpr (sizeof...(A) == 0) {
        TbdTraceArgs(traceClass, level, format, nullptr, 0);
    } else {
        const wexal::text::FormatArg list[] = {wexal::text::FormatArg(args)...};
        TbdTraceArgs(traceClass, level, format, list, sizeof...(A));
    }
}

// Times a traced method: logs "+ name" on entry and, when the method is
// left (by return or exception), "- name (Duration..., Total time..., Calls...)"
// with the method's running totals.
class TbdCallScope {
public:
    TbdCallScope(const wchar_t* methodName, std::atomic<uint64_t>* totalTime, std::atomic<int32_t>* callCount);
    ~TbdCallScope();
    TbdCallScope(const TbdCallScope&) = delete;
    TbdCallScope& operator=(const TbdCallScope&) = delete;

private:
    const wchar_t* methodName_;
    uint64_t startTick_;
    std::atomic<uint64_t>* totalTime_;
    std::atomic<int32_t>* callCount_;
};

#define TBD_CONCAT_INNER(a, b) a##b
#define TBD_CONCAT(a, b) TBD_CONCAT_INNER(a, b)
// Opens a call-tracer scope with the method's own static totals.
#define TBD_CALL_SCOPE(name)                                                   \
    static std::atomic<uint64_t> TBD_CONCAT(tbdTotalTime_, __LINE__){0};       \
    static std::atomic<int32_t> TBD_CONCAT(tbdCallCount_, __LINE__){0};        \
    TbdCallScope TBD_CONCAT(tbdScope_, __LINE__)(name, &TBD_CONCAT(tbdTotalTime_, __LINE__), \
                                                 &TBD_CONCAT(tbdCallCount_, __LINE__))
