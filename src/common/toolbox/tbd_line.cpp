#include "common/toolbox/tbd_line.h"

using wexal::text::FormatStatus;

std::string_view TbdLevelPrefix(int32_t level) {
    switch (level) {
        case 0: return " t :   ";
        case 1: return " i :   ";
        case 2: return " h : ";
        case 3: return " E :   ";
        default: return " ? : ";
    }
}

void TbdLineBuffer::AppendAscii(const char* text, size_t length) {
    if (length > room()) length = room();
    for (size_t i = 0; i < length; ++i) text_[length_ + i] = static_cast<unsigned char>(text[i]);
    length_ += length;
    text_[length_] = 0;
}

// A message over the line's room keeps its beginning; only a format that
// does not fit its arguments empties the text.
void TbdLineBuffer::AppendMessage(const wchar_t* format, const wexal::text::FormatArg* args, size_t count) {
    size_t written = 0;
    if (wexal::text::FormatToBuffer(text_ + length_, room() + 1, &written, format, args, count) ==
        FormatStatus::BadFormat) {
        written = 0;
    }
    length_ += written < room() ? written : room();
    text_[length_] = 0;
}

void TbdFileLine::AppendMessage(const wchar_t* format, const wexal::text::FormatArg* args, size_t count) {
    const wexal::text::AnsiLine::Mark before = line_.Here();
    if (wexal::text::FormatInto(line_, format, args, count) == FormatStatus::BadFormat) line_.Rewind(before);
}
