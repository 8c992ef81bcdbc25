// TbdTrace, TbdAssert and the write primitive of the log file.
#include <cstring>
#include <memory>
#include <new>

#include "common/toolbox/tbd_dates.h"
#include "common/toolbox/tbd_internal.h"
#include "common/toolbox/tbd_line.h"
#include "common/toolbox/tbd_scramble.h"
#include "common/toolbox/toolboxdebug.h"

using wexal::text::FormatStatus;
using wexal::text::FormatToBuffer;

namespace {

// A wide character needs at most four bytes in any code page we convert to.
constexpr size_t kAnsiLineBytes = 4 * kTbdLineBufferSize;
// Scrambled copies up to this size stay on the stack.
constexpr size_t kStackScrambleBytes = 4096;

bool Passes(const TbdState& state, int32_t traceClass, int32_t level) {
    const bool classOn = traceClass >= 0 && traceClass < kTbdClassCount &&
                         state.abClassEnabled[traceClass].load(std::memory_order_relaxed);
    return TbdPassesFilter(traceClass, level, state.iFileLevel.load(std::memory_order_relaxed),
                           state.iDebugLevel.load(std::memory_order_relaxed), classOn);
}

void WriteLine(TbdState& state, int32_t level, const wchar_t* format, const wexal::text::FormatArg* args,
               size_t count) {
    const wchar_t* prefix = TbdLevelPrefix(level);

    wchar_t message[kTbdLineBufferSize];
    size_t messageLength = 0;
    // A message over 1,023 characters keeps its beginning; only a format that
    // does not fit its arguments empties the text.
    if (format == nullptr ||
        FormatToBuffer(message, kTbdLineBufferSize, &messageLength, format, args, count) == FormatStatus::BadFormat) {
        messageLength = 0;
    }

    TbdLineBuffer line;
    wchar_t timestamp[kTbdTimestampBufferSize];
    if (FormatTimestamp(timestamp)) line.Append(timestamp);
    if (state.bOutputThreadID.load(std::memory_order_relaxed)) line.AppendHex(state.platform.clock->CurrentThreadId(), 8);
    if (state.bOutputTickCount.load(std::memory_order_relaxed)) line.AppendHex(state.platform.clock->TickCount64(), 16);
    line.Append(prefix);
    line.Append(message, messageLength);
    line.Append(L"\r\n", 2);

    if (state.bOutputToFile.load(std::memory_order_relaxed) && state.hOutputFile) {
        state.hOutputFile->SeekToEnd();
        WriteLogText(line.data(), line.length());
    }
    if (state.bOutputToDebug.load(std::memory_order_relaxed)) {
        state.platform.debug->Write(std::wstring_view(line.data(), line.length()));
    }
}

}  // namespace

int WriteLogBytes(const void* bytes, uint32_t count, uint32_t* written) {
    TbdState& state = TbdGetState();
    *written = 0;
    if (!state.hOutputFile) return 0;
    if (state.iScramble != 1) return state.hOutputFile->Write(bytes, count, written) ? 1 : 0;

    uint8_t stackCopy[kStackScrambleBytes];
    std::unique_ptr<uint8_t[]> heapCopy;
    uint8_t* copy = stackCopy;
    if (count > sizeof stackCopy) {
        heapCopy.reset(new (std::nothrow) uint8_t[count]);
        // Without room for the copy the plain bytes must not reach the file.
        if (!heapCopy) return state.hOutputFile->Write(bytes, 0, written) ? 1 : 0;
        copy = heapCopy.get();
    }
    const uint8_t* plain = static_cast<const uint8_t*>(bytes);
    for (uint32_t i = 0; i < count; ++i) copy[i] = plain[i] ^ kTbdScrambleKey;
    return state.hOutputFile->Write(copy, count, written) ? 1 : 0;
}

void WriteLogText(const wchar_t* text, size_t length) {
    TbdState& state = TbdGetState();
    if (length > kTbdLineBufferSize) {
        // Header pieces are short; anything longer goes through the heap.
        std::unique_ptr<char[]> bytes(new (std::nothrow) char[4 * length]);
        if (!bytes) return;
        const long count = state.platform.codePage->ToAnsi(text, length, bytes.get(), 4 * length);
        uint32_t written = 0;
        if (count >= 0) WriteLogBytes(bytes.get(), static_cast<uint32_t>(count), &written);
        return;
    }
    char bytes[kAnsiLineBytes];
    const long count = state.platform.codePage->ToAnsi(text, length, bytes, sizeof bytes);
    uint32_t written = 0;
    if (count >= 0) WriteLogBytes(bytes, static_cast<uint32_t>(count), &written);
}

bool FormatTimestamp(wchar_t* psBuffer) {
    if (!TbdAssert(psBuffer != nullptr, "psBuffer != NULL", __LINE__)) return false;
    TbdState& state = TbdGetState();
    wexal::platform::Clock& clock = *state.platform.clock;
    wexal::platform::LocalTime now;
    wchar_t date[10];
    if (!clock.LocalNow(&now) || !tbd::ShortDate(now, date, 10)) return false;
    size_t length = 0;
    const wexal::text::FormatArg parts[] = {date, static_cast<uint32_t>(now.hour), static_cast<uint32_t>(now.minute),
                                            static_cast<uint32_t>(now.second),
                                            static_cast<uint32_t>(now.millisecond)};
    if (FormatToBuffer(psBuffer, kTbdTimestampBufferSize, &length, L"%s %02u:%02u:%02u.%03u", parts, 5) !=
        FormatStatus::Ok) {
        return false;
    }
    int64_t ticks = 0;
    if (!clock.PerformanceCounter(&ticks)) return true;
    if (length >= kTbdTimestampBufferSize - 1 || kTbdTimestampBufferSize - 1 - length < 16) return true;
    const wexal::text::FormatArg seconds(static_cast<double>(ticks) / static_cast<double>(state.llCounterFrequency));
    return FormatToBuffer(psBuffer + length, kTbdTimestampBufferSize - length, nullptr, L" %.6f", &seconds, 1) ==
           FormatStatus::Ok;
}

void TbdTraceArgs(int32_t traceClass, int32_t level, const wchar_t* format, const wexal::text::FormatArg* args,
                  size_t count) {
    TbdState& state = TbdGetState();
    if (!state.btbdInitialized.load(std::memory_order_acquire)) return;
    try {
        PollAlterEvent();
        // Most calls are dropped: decide that before paying for the lock.
        if (!Passes(state, traceClass, level)) return;
        std::lock_guard<std::mutex> printLock(state.printLock);
        if (!Passes(state, traceClass, level)) return;
        CheckLogFile();
        WriteLine(state, level, format, args, count);
    } catch (...) {
        // A trace call never fails its caller.
    }
}

bool TbdAssert(bool condition, const char* expression, int32_t line) {
    PollAlterEvent();
    if (condition) return true;
    TbdState& state = TbdGetState();
    std::wstring source;
    std::wstring text;
    wexal::platform::CodePage* codePage = state.platform.codePage;
    if (codePage == nullptr || !codePage->FromAnsi(__FILE__, &source)) source.clear();
    if (codePage == nullptr || expression == nullptr || !codePage->FromAnsi(expression, &text)) text.clear();
    TbdTrace(TBDCT_ALWAYS, TBDML_ERROR, L"TBD : ASSERT FAILURE in \"%s\" at line %d : %s", source, line, text);
    return false;
}
