// The pieces of one trace line: the filter, the level prefix, and the two
// forms of the line, which never grow past the log's 1,023 characters: the
// file's bytes, encoded as they are written, and the wide text the
// debugger channel takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/text/ansi_line.h"
#include "common/text/format.h"

// Message text, line and timestamp buffers, terminator included.
constexpr size_t kTbdLineBufferSize = 1024;
constexpr size_t kTbdTimestampBufferSize = 128;

// A class-6 message always passes; any other needs its class switched on and
// a level at or above either threshold (the thresholds are not per
// destination).
inline bool TbdPassesFilter(int32_t traceClass, int32_t level, int32_t fileLevel, int32_t debugLevel,
                            bool classSwitchOn) {
    if (traceClass == 6) return true;
    return classSwitchOn && (level >= fileLevel || level >= debugLevel);
}

std::string_view TbdLevelPrefix(int32_t level);

// The wide line, for the debugger channel.
class TbdLineBuffer {
public:
    // As much of the text as still fits.
    void AppendAscii(const char* text, size_t length);
    // The formatted message; a format that does not fit its arguments leaves
    // the line as it was.
    void AppendMessage(const wchar_t* format, const wexal::text::FormatArg* args, size_t count);
    const wchar_t* data() const { return text_; }
    size_t length() const { return length_; }

private:
    size_t room() const { return kTbdLineBufferSize - 1 - length_; }

    wchar_t text_[kTbdLineBufferSize];
    size_t length_ = 0;
};

// The line as the log file's bytes, in the code page's encoding.
class TbdFileLine {
public:
    explicit TbdFileLine(wexal::platform::CodePage* codePage)
        : line_(codePage, bytes_, sizeof bytes_, run_, kTbdLineBufferSize - 1) {}
    TbdFileLine(const TbdFileLine&) = delete;
    TbdFileLine& operator=(const TbdFileLine&) = delete;

    void AppendAscii(const char* text, size_t length) { line_.AppendAscii(text, length); }
    void AppendMessage(const wchar_t* format, const wexal::text::FormatArg* args, size_t count);
    // False when the code page could not encode the line: nothing of it is written.
    bool Finish() { return line_.Finish(); }
    const char* data() const { return line_.data(); }
    size_t size() const { return line_.size(); }

private:
    // A wide character needs at most four bytes in any code page we convert to.
    char bytes_[4 * kTbdLineBufferSize];
    wchar_t run_[kTbdLineBufferSize];
    wexal::text::AnsiLine line_;
};
