// Which names in the log folder are logs of the logger: only those may be
// swept, moved or deleted; everything else beside them stays untouched.
#include <gtest/gtest.h>

#include "common/toolbox/tbd_log_names.h"

namespace {

TEST(LogNames, OnlyTheLoggersOwnLogsMatch) {
    struct Case {
        const wchar_t* name;
        bool log;
    };
    const Case cases[] = {
        {L"WEXAL.txt", true},
        {L"WEXAL 2025-07-04_09.05.03.007.txt", true},
        {L"WEXAL 2025-07-04_09.05.03.007_2.txt", true},
        {L"WEXAL 2025-07-04_09.05.03.007_12.txt", true},
        {L"WEXAL 2024-05-01_10.00.00.000.txt_BACKUP", true},
        {L"WEXAL 2024-05-02_10.00.00.000_Saved.txt", true},
        {L"WEXAL_BACKUP.txt", true},
        {L"WEXAL.txt_Saved", true},
        // Files that sit beside the executable, and look-alikes.
        {L"WEXAL.exe", false},
        {L"WEXAL Readme.txt", false},
        {L"WEXAL.cfg", false},
        {L"WEXAL", false},
        {L"WEXAL_BACKUP.exe", false},
        {L"WEXAL.txt.bak", false},
        {L"WEXAL 2025-07-04_09.05.03.007.log", false},
        {L"WEXAL 2025-07-04 09.05.03.007.txt", false},
        {L"WEXAL 2025-07-04_09.05.03.07.txt", false},
        {L"WEXAL 2025-07-04_09.05.03.007_.txt", false},
        {L"WEXAL 2025-07-04_09.05.03.007_x.txt", false},
        {L"WEXALS.txt", false},
        {L"Station.txt", false},
        {L"WEXAL Archived Logs", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tbd::IsLogName(c.name, L"WEXAL", L".txt", false), c.log) << std::wstring(c.name).size();
    }
}

TEST(LogNames, CaseCountsOnlyWhereTheFileSystemCountsIt) {
    struct Case {
        const wchar_t* name;
        bool ignoringCase;
        bool respectingCase;
    };
    const Case cases[] = {
        {L"wexal 2025-07-04_09.05.03.007.TXT", true, false},
        {L"Wexal.Txt_backup", true, false},
        {L"wexal.exe", false, false},
        {L"WEXAL.txt", true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tbd::IsLogName(c.name, L"WEXAL", L".txt", true), c.ignoringCase);
        EXPECT_EQ(tbd::IsLogName(c.name, L"WEXAL", L".txt", false), c.respectingCase);
    }
}

TEST(LogNames, ALogWithoutExtensionMatchesBareNamesOnly) {
    EXPECT_TRUE(tbd::IsLogName(L"WEXAL", L"WEXAL", L"", false));
    EXPECT_TRUE(tbd::IsLogName(L"WEXAL 2025-07-04_09.05.03.007", L"WEXAL", L"", false));
    EXPECT_TRUE(tbd::IsLogName(L"WEXAL_Saved", L"WEXAL", L"", false));
    EXPECT_FALSE(tbd::IsLogName(L"WEXAL.txt", L"WEXAL", L"", false));
    EXPECT_FALSE(tbd::IsLogName(L"WEXAL_Saved.txt", L"WEXAL", L"", false));
}

TEST(LogNames, CounterGoesBeforeTheExtension) {
    EXPECT_EQ(tbd::WithCounter(L"/l/WEXAL 2025-07-04_09.05.03.007.txt", 1, L'/'),
              L"/l/WEXAL 2025-07-04_09.05.03.007.txt");
    EXPECT_EQ(tbd::WithCounter(L"/l/WEXAL 2025-07-04_09.05.03.007.txt", 2, L'/'),
              L"/l/WEXAL 2025-07-04_09.05.03.007_2.txt");
    EXPECT_EQ(tbd::WithCounter(L"C:\\l.d\\WEXAL", 3, L'\\'), L"C:\\l.d\\WEXAL_3");
}

}  // namespace
