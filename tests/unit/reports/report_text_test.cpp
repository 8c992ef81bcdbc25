/*
 * Pins how FitValues trims strings in place so that they and a fixed length fit into 254
 * characters together, and where it may cut them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/report_text.h"

namespace wexal::reports {
namespace {

TEST(FitValues, SharesTheRoomEvenlyAndLeavesShortValuesAlone) {
    struct Case {
        size_t fixed;
        size_t first, second;
        size_t firstAfter, secondAfter;
    };
    // With 54 fixed, 200 remain: two of 300 get 100 each, while a 10 keeps its length and leaves
    // 190 to the other. A fixed part of 254 or more leaves nothing, with no wrap below zero.
    const Case cases[] = {
        {54, 100, 100, 100, 100},  // fits: untouched
        {54, 300, 300, 100, 100},
        {54, 10, 300, 10, 190},
        {254, 5, 5, 0, 0},
        {300, 5, 5, 0, 0},
    };
    for (const Case& c : cases) {
        std::string a(c.first, 'a'), b(c.second, 'b');
        FitValues(c.fixed, std::vector<std::string*>{&a, &b});
        EXPECT_EQ(a.size(), c.firstAfter) << c.fixed << " " << c.first << " " << c.second;
        EXPECT_EQ(b.size(), c.secondAfter) << c.fixed << " " << c.first << " " << c.second;
    }
}

TEST(FitValues, NeverSplitsAnEntity) {
    // The entity spans positions 250 to 255, so a cut at 254 would split it; the value ends before
    // its ampersand instead.
    std::wstring value = std::wstring(250, L'x') + L"&quot;tail";
    FitValues(0, std::vector<std::wstring*>{&value});
    EXPECT_EQ(value, std::wstring(250, L'x'));
    std::wstring plain = std::wstring(251, L'x') + L"A&B;" + std::wstring(10, L'y');
    FitValues(0, std::vector<std::wstring*>{&plain});
    EXPECT_EQ(plain, std::wstring(251, L'x') + L"A");  // "&B;" would straddle the cut
    std::wstring reference = std::wstring(248, L'x') + L"&#65533;tail";
    FitValues(0, std::vector<std::wstring*>{&reference});
    EXPECT_EQ(reference, std::wstring(248, L'x'));
}

}  // namespace
}  // namespace wexal::reports
