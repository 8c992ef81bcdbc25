#include "reports/report_text.h"

#include <algorithm>

#include "common/text/ansi_text.h"
#include "common/text/format.h"
#include "common/text/narrow_decoding.h"
#include "common/text/xml_text.h"

namespace wexal::reports {
namespace {

// A cut that would split an entity moves to its start.
template <class S>
void CutAt(S* value, size_t length) {
    if (value->size() <= length) return;
    const size_t amp = value->rfind('&', length == 0 ? 0 : length - 1);
    if (amp != S::npos && amp < length) {
        const size_t semicolon = value->find(';', amp);
        if (semicolon != S::npos && semicolon - amp < text::kLongestXmlReference && semicolon >= length) {
            length = amp;
        }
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

std::wstring XmlValue(std::wstring_view value) { return text::XmlText(value); }
std::string XmlValue(std::string_view modemBytes) {
    return text::ToByteText(text::XmlText(text::DecodeNarrow(modemBytes)));
}

void FitValues(size_t fixedLength, const std::vector<std::string*>& values) { Fit(fixedLength, values); }
void FitValues(size_t fixedLength, const std::vector<std::wstring*>& values) { Fit(fixedLength, values); }

}  // namespace wexal::reports
