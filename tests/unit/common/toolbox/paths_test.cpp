// The path rules and the English dates of the log.
#include "common/toolbox/tbd_dates.h"
#include "common/toolbox/tbd_paths.h"
#include "logger_test_support.h"

namespace tbdtest {
namespace {

// A dot starts an extension only after the last separator, so C:\my.logs\WEXAL has none. A path
// that ends in a separator has an empty name.
TEST(TbdPaths, RulesForFolderNameExtensionAndJoin) {
    struct Case {
        const wchar_t* path;
        const wchar_t* folder;
        const wchar_t* name;
        const wchar_t* extension;
    };
    const Case cases[] = {
        {L"C:\\Logs\\WEXAL.txt", L"C:\\Logs", L"WEXAL.txt", L".txt"},
        {L"WEXAL.txt", L"", L"WEXAL.txt", L".txt"},
        {L"C:\\my.logs\\WEXAL", L"C:\\my.logs", L"WEXAL", L""},
        {L"C:\\Logs\\a.b.c", L"C:\\Logs", L"a.b.c", L".c"},
        {L"C:\\Logs\\", L"C:\\Logs", L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.path)));
        EXPECT_EQ(tbd::FolderOf(c.path, L'\\'), c.folder);
        EXPECT_EQ(tbd::NameOf(c.path, L'\\'), c.name);
        EXPECT_EQ(tbd::ExtensionOf(c.path, L'\\'), c.extension);
    }
    // Joining leaves one separator however many the two sides bring, and adds none when either
    // side is empty.
    EXPECT_EQ(tbd::JoinPath(L"C:\\Logs", L"\\\\WEXAL.txt", L'\\'), L"C:\\Logs\\WEXAL.txt");
    EXPECT_EQ(tbd::JoinPath(L"C:\\Logs\\", L"WEXAL.txt", L'\\'), L"C:\\Logs\\WEXAL.txt");
    EXPECT_EQ(tbd::JoinPath(L"", L"WEXAL.txt", L'\\'), L"WEXAL.txt");
    EXPECT_EQ(tbd::JoinPath(L"C:\\Logs", L"", L'\\'), L"C:\\Logs");
    // The full result would be 300 + 1 + 1 = 302 characters; it is cut to 259.
    EXPECT_EQ(tbd::JoinPath(std::wstring(300, L'a'), L"b", L'\\').size(), 259u);
    // With no extension in the name the stamp goes to the very end, not in front of the folder's
    // dot.
    EXPECT_EQ(tbd::WithStamp(L"C:\\my.logs\\WEXAL", L"S", L'\\'), L"C:\\my.logs\\WEXAL S");
}

// The cases give no weekday, so LongDate has to work it out; a leap day and both ends of the year
// check that sum.
TEST(TbdDates, EnglishShortAndLongDates) {
    struct Case {
        LocalTime time;
        const wchar_t* shortDate;
        const wchar_t* longDate;
    };
    const Case cases[] = {
        {{2025, 7, 4, 9, 5, 3, 7}, L"Jul-04", L"Friday, July 4, 2025"},
        {{2024, 2, 29, 0, 0, 0, 0}, L"Feb-29", L"Thursday, February 29, 2024"},
        {{2000, 1, 1, 0, 0, 0, 0}, L"Jan-01", L"Saturday, January 1, 2000"},
        {{2023, 12, 31, 0, 0, 0, 0}, L"Dec-31", L"Sunday, December 31, 2023"},
    };
    for (const auto& c : cases) {
        wchar_t buffer[10];
        // ASSERT, because the buffer holds no text to compare when ShortDate fails.
        ASSERT_TRUE(tbd::ShortDate(c.time, buffer, 10));
        EXPECT_EQ(std::wstring(buffer), c.shortDate);
        EXPECT_EQ(tbd::LongDate(c.time), c.longDate);
    }
    wchar_t buffer[10];
    EXPECT_FALSE(tbd::ShortDate(LocalTime{2025, 13, 1, 0, 0, 0, 0}, buffer, 10));
    // Fields are zero-padded and run from year to milliseconds, so stamps sort by time as plain
    // text. Dots stand in for colons, which Windows does not allow in file names.
    EXPECT_EQ(tbd::TimeStamp(LocalTime{2025, 7, 4, 9, 5, 3, 7}), L"2025-07-04_09.05.03.007");
}

}  // namespace
}  // namespace tbdtest
