// TbdTrace, TbdAssert and the write primitive of the log file.
#include <cmath>
#include <cstdint>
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

// Appends value as "%0<width>llu" would: the timestamp is written by hand,
// since the general formatter costs more than the rest of the line.
wchar_t* PutDecimal(wchar_t* out, uint64_t value, int width) {
    if (width == 2 && value < 100) {
        out[0] = static_cast<wchar_t>(L'0' + value / 10);
        out[1] = static_cast<wchar_t>(L'0' + value % 10);
        return out + 2;
    }
    if (width == 3 && value < 1000) {
        out[0] = static_cast<wchar_t>(L'0' + value / 100);
        out[1] = static_cast<wchar_t>(L'0' + value / 10 % 10);
        out[2] = static_cast<wchar_t>(L'0' + value % 10);
        return out + 3;
    }
    if (width == 6 && value < 1000000) {
        uint32_t rest = static_cast<uint32_t>(value);
        for (int i = 5; i >= 0; --i, rest /= 10) out[i] = static_cast<wchar_t>(L'0' + rest % 10);
        return out + 6;
    }
    wchar_t digits[20];
    int count = 0;
    do {
        digits[count++] = static_cast<wchar_t>(L'0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int pad = width - count; pad > 0; --pad) *out++ = L'0';
    while (count > 0) *out++ = digits[--count];
    return out;
}

bool FormatCounterSeconds(wchar_t* out, size_t capacity, int64_t ticks, int64_t frequency, size_t* length) {
    const wexal::text::FormatArg seconds(static_cast<double>(ticks) / static_cast<double>(frequency));
    return FormatToBuffer(out, capacity, length, L" %.6f", &seconds, 1) == FormatStatus::Ok;
}

// " <seconds>.<six decimals>" of counter ticks, in integers where they
// cannot overflow, rounded to the nearest microsecond like "%.6f".
bool AppendCounterSeconds(wchar_t* out, size_t capacity, int64_t ticks, int64_t frequency, size_t* length) {
    constexpr int64_t kMicro = 1000000;
    if (ticks < 0 || frequency <= 0 || frequency > INT64_MAX / kMicro || capacity < 29) {
        return FormatCounterSeconds(out, capacity, ticks, frequency, length);
    }
    int64_t whole = ticks / frequency;
    const int64_t scaled = (ticks % frequency) * kMicro;
    int64_t micro = scaled / frequency;
    const int64_t rest = scaled % frequency;
    // Close to half a microsecond "%.6f" rounds the double quotient, whose own
    // rounding error decides the last digit: leave those to the formatter.
    const double fromHalf = std::fabs(2.0 * static_cast<double>(rest) - static_cast<double>(frequency));
    if (fromHalf <= 2e-9 * static_cast<double>(frequency) * static_cast<double>(whole + 1)) {
        return FormatCounterSeconds(out, capacity, ticks, frequency, length);
    }
    if (2 * rest > frequency) ++micro;
    if (micro == kMicro) {
        ++whole;
        micro = 0;
    }
    wchar_t* const start = out;
    *out++ = L' ';
    out = PutDecimal(out, static_cast<uint64_t>(whole), 1);
    *out++ = L'.';
    out = PutDecimal(out, static_cast<uint64_t>(micro), 6);
    *out = 0;
    *length = static_cast<size_t>(out - start);
    return true;
}

// The thread's ID, asked of the clock once per thread and start.
uint32_t CallingThreadId(TbdState& state) {
    thread_local uint32_t cachedId = 0;
    thread_local uint32_t cachedGeneration = 0;
    const uint32_t generation = state.iStartGeneration.load(std::memory_order_relaxed);
    if (cachedGeneration != generation) {
        cachedId = state.platform.clock->CurrentThreadId();
        cachedGeneration = generation;
    }
    return cachedId;
}

bool Passes(const TbdState& state, int32_t traceClass, int32_t level) {
    const bool classOn = traceClass >= 0 && traceClass < kTbdClassCount &&
                         state.abClassEnabled[traceClass].load(std::memory_order_relaxed);
    return TbdPassesFilter(traceClass, level, state.iFileLevel.load(std::memory_order_relaxed),
                           state.iDebugLevel.load(std::memory_order_relaxed), classOn);
}

// The timestamp into buffer (room for kTbdTimestampBufferSize characters);
// false when there is none. *length receives its length.
bool TimestampInto(TbdState& state, wchar_t* buffer, size_t* length);

bool SameSecond(const wexal::platform::LocalTime& a, const wexal::platform::LocalTime& b) {
    return a.second == b.second && a.minute == b.minute && a.hour == b.hour && a.day == b.day &&
           a.month == b.month && a.year == b.year;
}

// "%s %02u:%02u:%02u." of date, hour, minute and second into out (room for
// 32 characters); false when the date has no short form. The fields of a
// local time never need more than 5 digits each.
bool BuildSecondText(const wexal::platform::LocalTime& now, wchar_t* out, size_t* length) {
    wchar_t date[10];
    if (!tbd::ShortDate(now, date, 10)) return false;
    wchar_t* const start = out;
    for (const wchar_t* d = date; *d; ++d) *out++ = *d;
    *out++ = L' ';
    out = PutDecimal(out, static_cast<uint32_t>(now.hour) % 100000, 2);
    *out++ = L':';
    out = PutDecimal(out, static_cast<uint32_t>(now.minute) % 100000, 2);
    *out++ = L':';
    out = PutDecimal(out, static_cast<uint32_t>(now.second) % 100000, 2);
    *out++ = L'.';
    *length = static_cast<size_t>(out - start);
    return true;
}

// The timestamp's text up to the milliseconds changes once a second, while
// lines come by the thousand: each thread keeps the last one it built.
bool SecondTextInto(const wexal::platform::LocalTime& now, wchar_t* out, size_t* length) {
    struct SecondText {
        wexal::platform::LocalTime time;
        wchar_t text[32];
        size_t length = 0;
    };
    thread_local SecondText cached;
    if (cached.length == 0 || !SameSecond(cached.time, now)) {
        if (!BuildSecondText(now, cached.text, &cached.length)) {
            cached.length = 0;
            return false;
        }
        cached.time = now;
    }
    std::memcpy(out, cached.text, cached.length * sizeof(wchar_t));
    *length = cached.length;
    return true;
}

void WriteLine(TbdState& state, int32_t level, const wchar_t* format, const wexal::text::FormatArg* args,
               size_t count) {
    const std::wstring_view prefix = TbdLevelPrefix(level);

    // Every piece is written straight into the line, as far as it fits; the
    // message is the formatter's own cut at the line's end.
    TbdLineBuffer line;
    size_t timestampLength = 0;
    if (TimestampInto(state, line.tail(), &timestampLength)) line.Keep(timestampLength);
    if (state.bOutputThreadID.load(std::memory_order_relaxed)) line.AppendHex(CallingThreadId(state), 8);
    if (state.bOutputTickCount.load(std::memory_order_relaxed)) line.AppendHex(state.platform.clock->TickCount64(), 16);
    line.Append(prefix);
    // A message over the line's room keeps its beginning; only a format that
    // does not fit its arguments empties the text.
    size_t messageLength = 0;
    if (format == nullptr || FormatToBuffer(line.tail(), line.room() + 1, &messageLength, format, args, count) ==
                                 FormatStatus::BadFormat) {
        messageLength = 0;
    }
    line.Keep(messageLength);
    line.Append(L"\r\n", 2);

    if (state.bOutputToFile.load(std::memory_order_relaxed) && state.hOutputFile) {
        state.hOutputFile->SeekToEnd();
        WriteLogText(line.data(), line.length());
    }
    if (state.bOutputToDebug.load(std::memory_order_relaxed)) {
        state.platform.debug->Write(std::wstring_view(line.data(), line.length()));
    }
}

bool TimestampInto(TbdState& state, wchar_t* buffer, size_t* timestampLength) {
    wexal::platform::Clock& clock = *state.platform.clock;
    wexal::platform::LocalTime now;
    size_t secondLength = 0;
    if (!clock.LocalNow(&now) || !SecondTextInto(now, buffer, &secondLength)) return false;
    // "%03u" of the millisecond.
    wchar_t* out = PutDecimal(buffer + secondLength, static_cast<uint32_t>(now.millisecond) % 100000, 3);
    *out = 0;
    const size_t length = static_cast<size_t>(out - buffer);
    *timestampLength = length;
    int64_t ticks = 0;
    if (!clock.PerformanceCounter(&ticks)) return true;
    if (length >= kTbdTimestampBufferSize - 1 || kTbdTimestampBufferSize - 1 - length < 16) return true;
    size_t secondsLength = 0;
    const bool printed = AppendCounterSeconds(buffer + length, kTbdTimestampBufferSize - length, ticks,
                                              state.llCounterFrequency, &secondsLength);
    *timestampLength = length + secondsLength;
    return printed;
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
    // The check runs only when it fails: the assertion polls the alter event,
    // and a reload here, under the print lock, would trace into that lock.
    if (psBuffer == nullptr) return TbdAssert(false, "psBuffer != NULL", __LINE__);
    size_t length = 0;
    return TimestampInto(TbdGetState(), psBuffer, &length);
}

void WriteNotices() {
    for (const std::wstring& notice : wexal::platform::TakeNotices()) {
        TbdTrace(TBDCT_ALWAYS, TBDML_ERROR, L"%s", notice);
    }
}

void TbdTraceArgs(int32_t traceClass, int32_t level, const wchar_t* format, const wexal::text::FormatArg* args,
                  size_t count) {
    TbdState& state = TbdGetState();
    if (!state.btbdInitialized.load(std::memory_order_acquire)) return;
    try {
        if (wexal::platform::NoticesWaiting() && state.bTakesNotices) WriteNotices();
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
