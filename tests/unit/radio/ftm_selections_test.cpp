/*
 * Checks how switch values become the fixed-size selections an FTM sweep runs through. Antenna,
 * mode and bandwidth values are searched for digit characters and fill one slot per digit, whereas
 * band and channel values are split at bars into numbers, with an end marker closing the list.
 * Items cuts those lists at the marker, so that the expectations hold just the entries in use.
 */
#include "radio/ftm_selections.h"

#include <gtest/gtest.h>

namespace wexal::radio {
namespace {

constexpr uint8_t N = kNotSelected;

TEST(FtmSelections, DigitSetsAreRecognisedByCharacter) {
    struct Case {
        std::wstring value;
        ModeSet modes;
    };
    const Case cases[] = {
        {L"*", {0, 1, 2, 3, 4}},
        {L"0|1|3", {0, 1, N, 3, N}},
        {L"013", {0, 1, N, 3, N}},
        {L"3,1,0", {0, 1, N, 3, N}},
        {L"10", {0, 1, N, N, N}},  // modes 1 and 0, not a mode ten
        {L"7", {N, N, N, N, N}},
        {L"", {N, N, N, N, N}},
        {L"**", {N, N, N, N, N}},  // only "*" alone selects everything
        {L" *", {N, N, N, N, N}},  // values are not trimmed
    };
    for (const Case& c : cases) EXPECT_EQ(c.modes, SelectModes(c.value)) << c.value.size();
}

TEST(FtmSelections, AntennasAreZeroAndOne) {
    EXPECT_EQ((AntennaSet{0, 1}), SelectAntennas(L"*"));
    EXPECT_EQ((AntennaSet{N, 1}), SelectAntennas(L"1"));
    EXPECT_EQ((AntennaSet{N, N}), SelectAntennas(L"2"));
    EXPECT_EQ((AntennaSet{0, 1}), SelectAntennas(L"10"));
}

TEST(FtmSelections, BandwidthsBelongToLteOnly) {
    EXPECT_EQ((BandwidthSet{0, 1, 2, 3, 4, 5, 6}), SelectBandwidths(kLteMode, L"*"));
    EXPECT_EQ((BandwidthSet{N, N, 2, 3, 4, N, 6}), SelectBandwidths(kLteMode, L"2|3|4|6"));
    // For LTE an empty value selects nothing, so a sweep over mode 3 without bandwidths makes no
    // measurement.
    EXPECT_EQ((BandwidthSet{N, N, N, N, N, N, N}), SelectBandwidths(kLteMode, L""));
    // Outside LTE the value is ignored and slot 0 is selected even when it is empty, which gives a
    // sweep one pass per channel, with bandwidth 0.
    for (uint8_t mode : {0, 1, 2, 4}) {
        EXPECT_EQ((BandwidthSet{0, N, N, N, N, N, N}), SelectBandwidths(mode, L"*"));
        EXPECT_EQ((BandwidthSet{0, N, N, N, N, N, N}), SelectBandwidths(mode, L""));
    }
}

// The entries before the first end marker.
template <class List, class Value>
std::vector<int64_t> Items(const List& list, Value end) {
    // Signed 64 bits hold both 16-bit bands and channels such as 70000 or -20 unchanged.
    std::vector<int64_t> items;
    for (auto v : list) {
        if (v == end) break;
        items.push_back(v);
    }
    return items;
}

TEST(FtmSelections, BandListSplitsAtBarsAndEndsAt255) {
    struct Case {
        std::wstring value;
        std::vector<int64_t> bands;
    };
    // Items are read as numbers before the cut: 65791 - 65536 = 255 acts as the end marker, -1
    // becomes the ordinary band 65535, and text without a number gives 0.
    const Case cases[] = {
        {L"2", {2}},
        {L"1|2|", {1, 2, 0}},   // a trailing bar adds band 0
        {L"*", {0}},
        {L"", {}},
        {L"255", {}},
        {L"3|255|4", {3}},
        {L"65537", {1}},        // cut to 16 bits
        {L"65791", {}},         // 0x100FF cuts to 255
        {L" 7|x|-1", {7, 0, 65535}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.bands, Items(ParseBandList(c.value), kBandListEnd));
}

TEST(FtmSelections, ChannelListEndsAt65535) {
    EXPECT_EQ((std::vector<int64_t>{10, -20, 70000}), Items(ParseChannelList(L"10|-20|70000"), kChannelListEnd));
    EXPECT_EQ((std::vector<int64_t>{850}), Items(ParseChannelList(L"850|65535|900"), kChannelListEnd));
    EXPECT_EQ((std::vector<int64_t>{0}), Items(ParseChannelList(L"*"), kChannelListEnd));
    EXPECT_TRUE(Items(ParseChannelList(L""), kChannelListEnd).empty());
}

TEST(FtmSelections, ItemsBeyondTwentyAreIgnored) {
    std::wstring value;
    std::vector<int64_t> first20;
    for (int i = 1; i <= 25; ++i) {
        value += std::to_wstring(i) + L"|";
        if (i <= 20) first20.push_back(i);
    }
    const BandList bands = ParseBandList(value);
    // Compares the whole list, not Items: a full list holds 20 entries and no marker, so a reader
    // must stop at its size as well.
    EXPECT_EQ(first20, std::vector<int64_t>(bands.begin(), bands.end()));
    const ChannelList channels = ParseChannelList(value);
    EXPECT_EQ(first20, std::vector<int64_t>(channels.begin(), channels.end()));
}

}  // namespace
}  // namespace wexal::radio
