// A line of 8-bit text built in place, encoded as it is written: what the
// formatter and the log write into when the bytes, not the wide text, are
// the result. Characters the code page keeps as their own byte (ASCII, for
// the system code pages) are stored as they come; every run of other
// characters goes through the code page in one piece when the run ends, so
// the bytes are those the whole text would have been converted to at once.
// The cut is counted in wide characters, as for the wide text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/code_page.h"

namespace wexal::text {

class AnsiLine {
public:
    // `bytes` has room for `byteCapacity` bytes; `run` for `unitLimit` wide
    // characters (the pending run of characters the code page encodes).
    // Without a code page a character below 256 is the byte of its value and
    // any other is '?'.
    AnsiLine(platform::CodePage* codePage, char* bytes, size_t byteCapacity, wchar_t* run, size_t unitLimit);

    // Each keeps as much of the text as the unit limit leaves room for.
    void Put(wchar_t c) { Append(&c, 1); }
    void Append(const wchar_t* text, size_t length);
    // The text up to its first `stop` (or its end); returns where it stopped.
    const wchar_t* AppendUntil(const wchar_t* text, wchar_t stop);
    // Text known to be ASCII (digits, names of the log's own fields).
    void AppendAscii(const char* text, size_t length) {
        if (runLength_ == 0 && plainBelow_ != 0 && length <= unitLimit_ - units_ && length <= byteCapacity_ - used_) {
            std::memcpy(bytes_ + used_, text, length);
            used_ += length;
            units_ += length;
            return;
        }
        AppendAsciiSlow(text, length);
    }
    void Repeat(wchar_t c, size_t count);

    struct Mark {
        size_t bytes;
        size_t units;
        bool failed;
    };
    // A place to come back to; it ends the pending run, so take it after a
    // piece that ends in ASCII.
    Mark Here();
    void Rewind(const Mark& mark);

    // Encodes the pending run. False when the code page failed on a run or
    // its bytes did not fit: the line is then lost as a whole.
    bool Finish();
    const char* data() const { return bytes_; }
    size_t size() const { return used_; }
    size_t units() const { return units_; }
    size_t room() const { return unitLimit_ - units_; }
    bool truncated() const { return truncated_; }

private:
    bool Plain(wchar_t c) const { return static_cast<uint32_t>(c) < plainBelow_; }
    void AppendSlow(const wchar_t* text, size_t length);
    void StorePlain(char c);
    void AppendAsciiSlow(const char* text, size_t length);
    void EncodeRun();

    platform::CodePage* codePage_;
    char* bytes_;
    size_t byteCapacity_;
    wchar_t* run_;
    size_t unitLimit_;
    uint32_t plainBelow_;
    size_t used_ = 0;
    size_t units_ = 0;
    size_t runLength_ = 0;
    bool truncated_ = false;
    bool failed_ = false;
};

}  // namespace wexal::text
