#include "reports/report_text.h"

#include <algorithm>

#include "common/text/format.h"

namespace wexal::reports {
namespace {

template <class S>
S Escape(const S& text) {
    S out;
    out.reserve(text.size());
    for (const auto c : text) {
        switch (c) {
            case '&': out += {'&', 'a', 'm', 'p', ';'}; break;
            case '<': out += {'&', 'l', 't', ';'}; break;
            case '>': out += {'&', 'g', 't', ';'}; break;
            case '"': out += {'&', 'q', 'u', 'o', 't', ';'}; break;
            default: out.push_back(c); break;
        }
    }
    return out;
}

// The longest entity Escape writes, "&quot;", spans 6 characters.
constexpr size_t kLongestEntity = 6;

// A cut that would split an entity moves to its start.
template <class S>
void CutAt(S* value, size_t length) {
    if (value->size() <= length) return;
    const size_t amp = value->rfind('&', length == 0 ? 0 : length - 1);
    if (amp != S::npos && amp < length) {
        const size_t semicolon = value->find(';', amp);
        if (semicolon != S::npos && semicolon - amp < kLongestEntity && semicolon >= length) length = amp;
    }
    value->resize(length);
}

template <class S>
void Fit(size_t fixedLength, const std::vector<S*>& values) {
    const size_t room = text::kLineBufferSize - 1;
    const size_t budget = fixedLength >= room ? 0 : room - fixedLength;
    auto total = [&](size_t cap) {
        size_t sum = 0;
        for (const S* value : values) sum += std::min(value->size(), cap);
        return sum;
    };
    size_t cap = 0;
    for (const S* value : values) cap = std::max(cap, value->size());
    if (total(cap) <= budget) return;
    while (cap > 0 && total(cap) > budget) --cap;
    for (S* value : values) CutAt(value, cap);
}

}  // namespace

std::string EscapeXml(const std::string& text) { return Escape(text); }
std::wstring EscapeXml(const std::wstring& text) { return Escape(text); }

void FitValues(size_t fixedLength, const std::vector<std::string*>& values) { Fit(fixedLength, values); }
void FitValues(size_t fixedLength, const std::vector<std::wstring*>& values) { Fit(fixedLength, values); }

}  // namespace wexal::reports
