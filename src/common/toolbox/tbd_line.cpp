#include "common/toolbox/tbd_line.h"

#include <cstring>

std::wstring_view TbdLevelPrefix(int32_t level) {
    switch (level) {
        case 0: return L" t :   ";
        case 1: return L" i :   ";
        case 2: return L" h : ";
        case 3: return L" E :   ";
        default: return L" ? : ";
    }
}

void TbdLineBuffer::Append(const wchar_t* text, size_t length) {
    if (length > room()) length = room();
    std::memcpy(text_ + length_, text, length * sizeof(wchar_t));
    length_ += length;
    text_[length_] = 0;
}

void TbdLineBuffer::AppendHex(uint64_t value, int digits) {
    wchar_t field[17];
    field[0] = L' ';
    for (int i = digits; i >= 1; --i) {
        field[i] = L"0123456789abcdef"[value & 0xF];
        value >>= 4;
    }
    Append(field, static_cast<size_t>(digits) + 1);
}
