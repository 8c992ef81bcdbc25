// The pieces of one trace line: the filter, the level prefix, and a line
// buffer that never grows past the log's 1,023 characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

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

std::wstring_view TbdLevelPrefix(int32_t level);

class TbdLineBuffer {
public:
    // Appends as much of the text as still fits.
    void Append(const wchar_t* text, size_t length);
    void Append(std::wstring_view text) { Append(text.data(), text.size()); }
    // A blank and the value as lowercase hexadecimal, zero-filled to digits.
    void AppendHex(uint64_t value, int digits);
    // A piece may be written in place: into tail(), which has room() characters
    // and the terminator's place after them, then kept with Keep().
    wchar_t* tail() { return text_ + length_; }
    size_t room() const { return kTbdLineBufferSize - 1 - length_; }
    void Keep(size_t written) {
        length_ += written < room() ? written : room();
        text_[length_] = 0;
    }
    const wchar_t* data() const { return text_; }
    size_t length() const { return length_; }

private:
    wchar_t text_[kTbdLineBufferSize];
    size_t length_ = 0;
};
