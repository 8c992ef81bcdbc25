/*
 * Turns switch values into fixed-size arrays that the sweep's loops walk. Each array is first
 * filled with its not-selected or end marker and then written only where something is chosen, so
 * an empty value selects nothing or gives an empty list; the one fixed choice is the bandwidth of
 * modes other than LTE.
 */
#include "radio/ftm_selections.h"

#include "common/text/number.h"
#include "common/toolbox/toolboxdebug.h"

namespace wexal::radio {
namespace {

template <size_t N>
std::array<uint8_t, N> SelectByDigits(const std::wstring& value) {
    std::array<uint8_t, N> set;
    set.fill(kNotSelected);
    const bool all = value == L"*";
    for (size_t i = 0; i < N; ++i) {
        const wchar_t digit = static_cast<wchar_t>(L'0' + i);
        // With N = 5, "013" gives 0, 1, 255, 3, 255. Only a lone "*" selects all; "*0" selects
        // just 0.
        if (all || value.find(digit) != std::wstring::npos) set[i] = static_cast<uint8_t>(i);
    }
    return set;
}

// Calls `store(index, number)` for each "|" piece, at most kListCapacity times.
template <class Store>
void ForEachListItem(const std::wstring& value, Store store) {
    if (value.empty()) return;
    size_t index = 0;
    size_t start = 0;
    while (true) {
        const size_t bar = value.find(L'|', start);
        const size_t end = bar == std::wstring::npos ? value.size() : bar;
        // Tested only once a further piece is known to exist, so exactly 20 items pass untraced,
        // while a "|" after the twentieth starts a 21st, empty item.
        if (index == kListCapacity) {
            TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"List holds more than %u items, the rest is ignored: %s",
                     static_cast<uint32_t>(kListCapacity), value);
            return;
        }
        store(index++, text::WToI(std::wstring_view(value).substr(start, end - start)));
        if (bar == std::wstring::npos) return;
        start = bar + 1;
    }
}

}  // namespace

AntennaSet SelectAntennas(const std::wstring& value) { return SelectByDigits<2>(value); }

ModeSet SelectModes(const std::wstring& value) { return SelectByDigits<5>(value); }

BandwidthSet SelectBandwidths(uint8_t mode, const std::wstring& value) {
    if (mode == kLteMode) return SelectByDigits<7>(value);
    BandwidthSet set;
    set.fill(kNotSelected);
    set[0] = 0;
    return set;
}

BandList ParseBandList(const std::wstring& value) {
    BandList list;
    // A list of 20 items has no end marker left, so readers must also stop at the array's end.
    list.fill(kBandListEnd);
    ForEachListItem(value, [&](size_t i, int32_t number) { list[i] = static_cast<uint16_t>(number); });
    return list;
}

ChannelList ParseChannelList(const std::wstring& value) {
    ChannelList list;
    list.fill(kChannelListEnd);
    ForEachListItem(value, [&](size_t i, int32_t number) { list[i] = number; });
    return list;
}

}  // namespace wexal::radio
