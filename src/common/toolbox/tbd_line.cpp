#include "common/toolbox/tbd_line.h"

#include <cwchar>

const wchar_t* TbdLevelPrefix(int32_t level) {
    switch (level) {
        case 0: return L" t :   ";
        case 1: return L" i :   ";
        case 2: return L" h : ";
        case 3: return L" E :   ";
        default: return L" ? : ";
    }
}

void TbdLineBuffer::Append(const wchar_t* text, size_t length) {
    const size_t room = kTbdLineBufferSize - 1 - length_;
    if (length > room) length = room;
    for (size_t i = 0; i < length; ++i) text_[length_ + i] = text[i];
    length_ += length;
    text_[length_] = 0;
}

void TbdLineBuffer::Append(const wchar_t* text) { Append(text, std::wcslen(text)); }

void TbdLineBuffer::AppendHex(uint64_t value, int digits) {
    wchar_t field[17];
    field[0] = L' ';
    for (int i = digits; i >= 1; --i) {
        field[i] = L"0123456789abcdef"[value & 0xF];
        value >>= 4;
    }
    Append(field, static_cast<size_t>(digits) + 1);
}
