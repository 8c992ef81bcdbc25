#include "common/text/ansi_line.h"

#include <cstring>

namespace wexal::text {

AnsiLine::AnsiLine(platform::CodePage* codePage, char* bytes, size_t byteCapacity, wchar_t* run, size_t unitLimit)
    : codePage_(codePage),
      bytes_(bytes),
      byteCapacity_(byteCapacity),
      run_(run),
      unitLimit_(unitLimit),
      // A code page that may change ASCII sees every character.
      plainBelow_(codePage == nullptr ? 0x100 : codePage->KeepsAscii() ? 0x80 : 0) {
    // Plain characters take one byte each; the limit keeps them in the buffer.
    if (unitLimit_ > byteCapacity_) unitLimit_ = byteCapacity_;
}

void AnsiLine::Append(const wchar_t* text, size_t length) {
    if (length > unitLimit_ - units_) {
        length = unitLimit_ - units_;
        truncated_ = true;
    }
    if (runLength_ == 0) {
        // The usual piece is plain from end to end: copied in one pass, a
        // block at a time. Locals, because a store through char may alias
        // anything and would make the compiler reload after every byte.
        const size_t fits = length < byteCapacity_ - used_ ? length : byteCapacity_ - used_;
        const uint32_t below = plainBelow_;
        char* const out = bytes_ + used_;
        constexpr size_t kBlock = 16;
        size_t i = 0;
        while (fits - i >= kBlock) {
            wchar_t wide[kBlock];
            std::memcpy(wide, text + i, sizeof wide);
            // The limits are powers of two: the bits of all tell of each.
            uint32_t seen = 0;
            for (size_t k = 0; k < kBlock; ++k) seen |= static_cast<uint32_t>(wide[k]);
            if (seen >= below) break;
            char narrow[kBlock];
            for (size_t k = 0; k < kBlock; ++k) narrow[k] = static_cast<char>(wide[k]);
            std::memcpy(out + i, narrow, kBlock);
            i += kBlock;
        }
        while (i < fits) {
            const wchar_t c = text[i];
            if (static_cast<uint32_t>(c) >= below) break;
            out[i++] = static_cast<char>(c);
        }
        used_ += i;
        units_ += i;
        if (i == length) return;
        text += i;
        length -= i;
    }
    AppendSlow(text, length);
}

const wchar_t* AnsiLine::AppendUntil(const wchar_t* text, wchar_t stop) {
    if (runLength_ == 0 && plainBelow_ != 0) {
        // Scanned and copied in one pass while the text stays plain.
        const size_t units = unitLimit_ - units_;
        const size_t room = units < byteCapacity_ - used_ ? units : byteCapacity_ - used_;
        // One unsigned comparison finds both the end (0 wraps around) and a
        // character that is not plain.
        const uint32_t lastPlain = plainBelow_ - 1;
        char* const out = bytes_ + used_;
        size_t i = 0;
        for (; i < room; ++i) {
            const wchar_t c = text[i];
            if (c == stop || static_cast<uint32_t>(c) - 1 >= lastPlain) break;
            out[i] = static_cast<char>(c);
        }
        used_ += i;
        units_ += i;
        text += i;
        if (*text == stop || *text == 0) return text;
    }
    const wchar_t* end = text;
    while (*end != 0 && *end != stop) ++end;
    Append(text, static_cast<size_t>(end - text));
    return end;
}

void AnsiLine::AppendSlow(const wchar_t* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        const wchar_t c = text[i];
        if (Plain(c)) {
            if (runLength_ != 0) EncodeRun();
            StorePlain(static_cast<char>(c));
        } else {
            run_[runLength_++] = c;
        }
        ++units_;
    }
}

void AnsiLine::StorePlain(char c) {
    if (used_ < byteCapacity_) {
        bytes_[used_++] = c;
    } else {
        failed_ = true;
    }
}

void AnsiLine::AppendAsciiSlow(const char* text, size_t length) {
    if (length > unitLimit_ - units_) {
        length = unitLimit_ - units_;
        truncated_ = true;
    }
    // Through the general path: a code page that sees ASCII gets it.
    for (size_t i = 0; i < length; ++i) {
        const wchar_t c = static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
        AppendSlow(&c, 1);
    }
}

void AnsiLine::Repeat(wchar_t c, size_t count) {
    for (size_t i = 0; i < count; ++i) Put(c);
}

void AnsiLine::EncodeRun() {
    const size_t room = byteCapacity_ - used_;
    if (codePage_ == nullptr) {
        // Only characters above 255 are not plain without a code page.
        for (size_t i = 0; i < runLength_ && i < room; ++i) bytes_[used_ + i] = '?';
        used_ += runLength_ < room ? runLength_ : room;
        if (runLength_ > room) failed_ = true;
    } else {
        const long count = codePage_->ToAnsi(run_, runLength_, bytes_ + used_, room);
        if (count < 0 || static_cast<size_t>(count) > room) {
            failed_ = true;
        } else {
            used_ += static_cast<size_t>(count);
        }
    }
    runLength_ = 0;
}

AnsiLine::Mark AnsiLine::Here() {
    if (runLength_ != 0) EncodeRun();
    return Mark{used_, units_, failed_};
}

void AnsiLine::Rewind(const Mark& mark) {
    runLength_ = 0;
    used_ = mark.bytes;
    units_ = mark.units;
    failed_ = mark.failed;
}

bool AnsiLine::Finish() {
    if (runLength_ != 0) EncodeRun();
    return !failed_;
}

}  // namespace wexal::text
