// TbdTrace, TbdAssert and the write primitive of the log file.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "common/toolbox/tbd_dates.h"
#include "common/toolbox/tbd_internal.h"
#include "common/toolbox/tbd_line.h"
#include "common/toolbox/tbd_scramble.h"
#include "common/toolbox/toolboxdebug.h"

using wexal::text::FormatStatus;
using wexal::text::FormatToBuffer;

namespace {

// Scrambled copies up to this size stay on the stack.
constexpr size_t kStackScrambleBytes = 4096;

// Appends value as "%0<width>llu" would: the timestamp is written by hand,
// since the general formatter costs more than the rest of the line.
char* PutDecimal(char* out, uint64_t value, int width) {
    if (width == 2 && value < 100) {
        out[0] = static_cast<char>('0' + value / 10);
        out[1] = static_cast<char>('0' + value % 10);
        return out + 2;
    }
    if (width == 3 && value < 1000) {
        out[0] = static_cast<char>('0' + value / 100);
        out[1] = static_cast<char>('0' + value / 10 % 10);
        out[2] = static_cast<char>('0' + value % 10);
        return out + 3;
    }
    if (width == 6 && value < 1000000) {
        // By pairs of digits: half the divisions.
        static const char kPairs[] =
            "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
            "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
            "8081828384858687888990919293949596979899";
        uint32_t rest = static_cast<uint32_t>(value);
        for (int i = 4; i >= 0; i -= 2, rest /= 100) std::memcpy(out + i, kPairs + 2 * (rest % 100), 2);
        return out + 6;
    }
    char digits[20];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int pad = width - count; pad > 0; --pad) *out++ = '0';
    while (count > 0) *out++ = digits[--count];
    return out;
}

bool FormatCounterSeconds(char* out, size_t capacity, int64_t ticks, int64_t frequency, size_t* length) {
    const wexal::text::FormatArg seconds(static_cast<double>(ticks) / static_cast<double>(frequency));
    wchar_t wide[kTbdTimestampBufferSize];
    if (capacity > kTbdTimestampBufferSize) capacity = kTbdTimestampBufferSize;
    if (FormatToBuffer(wide, capacity, length, L" %.6f", &seconds, 1) != FormatStatus::Ok) return false;
    // Digits, sign and point: ASCII.
    for (size_t i = 0; i <= *length; ++i) out[i] = static_cast<char>(wide[i]);
    return true;
}

// n / d and its remainder for 0 <= n < 2^53, 0 < d: the reciprocal's
// estimate is off by at most one, which the exact remainder corrects. A
// division is the costliest step of a line's stamp.
int64_t Quotient(int64_t n, int64_t d, double reciprocal, int64_t* remainder) {
    constexpr int64_t kExactInDouble = int64_t{1} << 53;
    if (n >= kExactInDouble) {
        *remainder = n % d;
        return n / d;
    }
    int64_t q = static_cast<int64_t>(static_cast<double>(n) * reciprocal);
    int64_t r = n - q * d;
    while (r < 0) {
        --q;
        r += d;
    }
    while (r >= d) {
        ++q;
        r -= d;
    }
    *remainder = r;
    return q;
}

// " <seconds>.<six decimals>" of counter ticks, in integers where they
// cannot overflow, rounded to the nearest microsecond like "%.6f". The
// whole seconds and their text change once a second: each thread keeps them.
bool AppendCounterSeconds(char* out, size_t capacity, int64_t ticks, int64_t frequency, size_t* length) {
    constexpr int64_t kMicro = 1000000;
    if (ticks < 0 || frequency <= 0 || frequency > INT64_MAX / kMicro || capacity < 29) {
        return FormatCounterSeconds(out, capacity, ticks, frequency, length);
    }
    struct CounterSecond {
        int64_t frequency = 0;
        double reciprocal = 0;
        int64_t start = 0;  // the first tick of the second
        int64_t whole = -1;
        char text[24];      // " <whole>."
        size_t length = 0;
    };
    thread_local CounterSecond second;
    if (second.frequency != frequency || second.whole < 0 || ticks < second.start ||
        ticks - second.start >= frequency) {
        second.frequency = frequency;
        second.reciprocal = 1.0 / static_cast<double>(frequency);
        second.whole = ticks / frequency;
        second.start = second.whole * frequency;
        char* end = second.text;
        *end++ = ' ';
        end = PutDecimal(end, static_cast<uint64_t>(second.whole), 1);
        *end++ = '.';
        second.length = static_cast<size_t>(end - second.text);
    }
    int64_t whole = second.whole;
    int64_t rest = 0;
    int64_t micro = Quotient((ticks - second.start) * kMicro, frequency, second.reciprocal, &rest);
    // Close to half a microsecond "%.6f" rounds the double quotient, whose own
    // rounding error decides the last digit: leave those to the formatter.
    const double fromHalf = std::fabs(2.0 * static_cast<double>(rest) - static_cast<double>(frequency));
    if (fromHalf <= 2e-9 * static_cast<double>(frequency) * static_cast<double>(whole + 1)) {
        return FormatCounterSeconds(out, capacity, ticks, frequency, length);
    }
    if (2 * rest > frequency) ++micro;
    char* const start = out;
    if (micro == kMicro) {
        // Rounded up into the next second.
        ++whole;
        micro = 0;
        *out++ = ' ';
        out = PutDecimal(out, static_cast<uint64_t>(whole), 1);
        *out++ = '.';
    } else {
        // The whole field, a size the compiler copies without a call (the
        // room was checked above).
        std::memcpy(out, second.text, sizeof second.text);
        out += second.length;
    }
    out = PutDecimal(out, static_cast<uint64_t>(micro), 6);
    *out = 0;
    *length = static_cast<size_t>(out - start);
    return true;
}

// " <thread ID>" in hexadecimal, as the thread's lines carry it, asked of
// the clock once per thread and start.
std::string_view CallingThreadField(TbdState& state) {
    thread_local char field[9];
    thread_local uint32_t cachedGeneration = 0;
    const uint32_t generation = state.iStartGeneration.load(std::memory_order_relaxed);
    if (cachedGeneration != generation) {
        uint32_t id = state.platform.clock->CurrentThreadId();
        field[0] = ' ';
        for (int i = 8; i >= 1; --i, id >>= 4) field[i] = "0123456789abcdef"[id & 0xF];
        cachedGeneration = generation;
    }
    return std::string_view(field, sizeof field);
}

// A blank and the value as lowercase hexadecimal, zero-filled to 16 digits.
void HexField(uint64_t value, char (&field)[17]) {
    field[0] = ' ';
    for (int i = 16; i >= 1; --i, value >>= 4) field[i] = "0123456789abcdef"[value & 0xF];
}

bool Passes(const TbdState& state, int32_t traceClass, int32_t level) {
    const bool classOn = traceClass >= 0 && traceClass < kTbdClassCount &&
                         state.abClassEnabled[traceClass].load(std::memory_order_relaxed);
    return TbdPassesFilter(traceClass, level, state.iFileLevel.load(std::memory_order_relaxed),
                           state.iDebugLevel.load(std::memory_order_relaxed), classOn);
}

// The timestamp into buffer (room for kTbdTimestampBufferSize characters);
// false when there is none. *length receives its length.
bool TimestampInto(TbdState& state, char* buffer, size_t* length);

bool SameSecond(const wexal::platform::LocalTime& a, const wexal::platform::LocalTime& b) {
    return a.second == b.second && a.minute == b.minute && a.hour == b.hour && a.day == b.day &&
           a.month == b.month && a.year == b.year;
}

// "%s %02u:%02u:%02u." of date, hour, minute and second into out (room for
// 32 characters); false when the date has no short form. The fields of a
// local time never need more than 5 digits each.
bool BuildSecondText(const wexal::platform::LocalTime& now, char* out, size_t* length) {
    wchar_t date[10];
    if (!tbd::ShortDate(now, date, 10)) return false;
    char* const start = out;
    // English month names and digits: ASCII.
    for (const wchar_t* d = date; *d; ++d) *out++ = static_cast<char>(*d);
    *out++ = ' ';
    out = PutDecimal(out, static_cast<uint32_t>(now.hour) % 100000, 2);
    *out++ = ':';
    out = PutDecimal(out, static_cast<uint32_t>(now.minute) % 100000, 2);
    *out++ = ':';
    out = PutDecimal(out, static_cast<uint32_t>(now.second) % 100000, 2);
    *out++ = '.';
    *length = static_cast<size_t>(out - start);
    return true;
}

// The timestamp's text up to the milliseconds changes once a second, while
// lines come by the thousand: each thread keeps the last one it built.
bool SecondTextInto(const wexal::platform::LocalTime& now, char* out, size_t* length) {
    struct SecondText {
        wexal::platform::LocalTime time;
        char text[32];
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
    // The whole field, a size the compiler copies without a call.
    std::memcpy(out, cached.text, sizeof cached.text);
    *length = cached.length;
    return true;
}

// The fields before the message (timestamp, thread ID, tick count and the
// level prefix), read once for both forms of the line.
struct LineHead {
    char text[kTbdTimestampBufferSize + 9 + 17 + 8];
    size_t length = 0;
    void Add(const char* piece, size_t count) {
        std::memcpy(text + length, piece, count);
        length += count;
    }
};

void ReadHead(TbdState& state, int32_t level, LineHead* head) {
    if (!TimestampInto(state, head->text, &head->length)) head->length = 0;
    if (state.bOutputThreadID.load(std::memory_order_relaxed)) {
        const std::string_view thread = CallingThreadField(state);
        head->Add(thread.data(), thread.size());
    }
    if (state.bOutputTickCount.load(std::memory_order_relaxed)) {
        char ticks[17];
        HexField(state.platform.clock->TickCount64(), ticks);
        head->Add(ticks, sizeof ticks);
    }
    const std::string_view prefix = TbdLevelPrefix(level);
    head->Add(prefix.data(), prefix.size());
}

// Every piece of the line, as far as it fits, into either form of it; the
// message is the formatter's own cut at the line's end.
template <class Line>
void ComposeLine(const LineHead& head, const wchar_t* format, const wexal::text::FormatArg* args, size_t count,
                 Line& line) {
    line.AppendAscii(head.text, head.length);
    if (format != nullptr) line.AppendMessage(format, args, count);
    line.AppendAscii("\r\n", 2);
}

void WriteLine(TbdState& state, int32_t level, const wchar_t* format, const wexal::text::FormatArg* args,
               size_t count) {
    LineHead head;
    ReadHead(state, level, &head);
    if (state.bOutputToFile.load(std::memory_order_relaxed) && state.hOutputFile) {
        state.hOutputFile->SeekToEnd();
        TbdFileLine line(state.platform.codePage);
        ComposeLine(head, format, args, count, line);
        uint32_t written = 0;
        if (line.Finish()) WriteLogBytes(line.data(), static_cast<uint32_t>(line.size()), &written);
    }
    if (state.bOutputToDebug.load(std::memory_order_relaxed)) {
        TbdLineBuffer line;
        ComposeLine(head, format, args, count, line);
        state.platform.debug->Write(std::wstring_view(line.data(), line.length()));
    }
}

bool TimestampInto(TbdState& state, char* buffer, size_t* timestampLength) {
    wexal::platform::LocalTime now;
    int64_t ticks = 0;
    bool counted = false;
    size_t secondLength = 0;
    if (!state.platform.clock->LocalNowAndCounter(&now, &ticks, &counted) ||
        !SecondTextInto(now, buffer, &secondLength)) {
        return false;
    }
    // "%03u" of the millisecond.
    char* out = PutDecimal(buffer + secondLength, static_cast<uint32_t>(now.millisecond) % 100000, 3);
    *out = 0;
    const size_t length = static_cast<size_t>(out - buffer);
    *timestampLength = length;
    if (!counted) return true;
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
    char bytes[4 * kTbdLineBufferSize];
    const long count = state.platform.codePage->ToAnsi(text, length, bytes, sizeof bytes);
    uint32_t written = 0;
    if (count >= 0) WriteLogBytes(bytes, static_cast<uint32_t>(count), &written);
}

bool FormatTimestamp(wchar_t* psBuffer) {
    // The check runs only when it fails: the assertion polls the alter event,
    // and a reload here, under the print lock, would trace into that lock.
    if (psBuffer == nullptr) return TbdAssert(false, "psBuffer != NULL", __LINE__);
    char stamp[kTbdTimestampBufferSize];
    size_t length = 0;
    if (!TimestampInto(TbdGetState(), stamp, &length)) return false;
    // The stamp is ASCII.
    for (size_t i = 0; i < length; ++i) psBuffer[i] = static_cast<unsigned char>(stamp[i]);
    psBuffer[length] = 0;
    return true;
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
