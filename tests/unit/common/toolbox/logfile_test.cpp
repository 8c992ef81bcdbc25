// The log file's name, the sweep of earlier logs, the archive and its trim,
// the replacement at the size limit, header and footer.
#include <algorithm>
#include <cwctype>
#include <set>

#include "common/toolbox/tbd_background_delete.h"
#include "logger_test_support.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace tbdtest {
namespace {

constexpr auto CU = RegistryRoot::CurrentUser;
constexpr const wchar_t* P = L"Software\\ToolBoxDebug\\WEXAL";

std::wstring FileName(const std::wstring& path) { return std::filesystem::path(path).filename().wstring(); }
std::wstring ExtensionOfName(const std::wstring& path) { return std::filesystem::path(path).extension().wstring(); }

class LogFileTest : public LoggerTest {
protected:
    void SetUp() override {
        LoggerTest::SetUp();
        std::filesystem::create_directories(std::filesystem::path(LogFolder()));
    }
    // Every "line N" of every file in the log folder and the archive.
    std::multiset<std::string> NumberedLines() {
        std::multiset<std::string> lines;
        for (const auto& folder : {LogFolder(), ArchiveFolder()}) {
            for (const auto& name : Names(folder)) {
                if (std::filesystem::is_directory(std::filesystem::path(Path(folder, name)))) continue;
                const std::string bytes = ReadBytes(Path(folder, name));
                for (size_t at = bytes.find("line "); at != std::string::npos; at = bytes.find("line ", at + 1)) {
                    lines.insert(bytes.substr(at, bytes.find("\r\n", at) - at));
                }
            }
        }
        return lines;
    }
};

TEST_F(LogFileTest, FileNameCarriesTheStartStampAndHeaderAndFooterFrameIt) {
    ASSERT_EQ(StartTool(), 1);
    const std::wstring path = CurrentLogPath();
    EXPECT_EQ(path, Path(LogFolder(), L"WEXAL 2025-07-04_09.05.03.007.txt"));
    TbdStop();
    const std::string bytes = ReadBytes(path);
    EXPECT_EQ(bytes.rfind("\r\n======= WEXAL - Friday, July 4, 2025 =======\r\n", 0), 0u);
    const std::string footer = "\r\n=======\r\nLog Ended Friday, July 4, 2025\r\n\r\n";
    EXPECT_EQ(bytes.substr(bytes.size() - footer.size()), footer);
}

TEST_F(LogFileTest, HeaderAndFooterWithoutDate) {
    TbdGetState().bOutputDateTimeInHeader = false;
    ASSERT_EQ(StartTool(), 1);
    const std::wstring path = CurrentLogPath();
    TbdStop();
    const std::string bytes = ReadBytes(path);
    EXPECT_EQ(bytes.rfind("\r\n======= WEXAL - =======\r\n", 0), 0u);
    EXPECT_EQ(bytes.substr(bytes.size() - 24), "\r\n=======\r\nLog Ended\r\n\r\n");
}

TEST_F(LogFileTest, SweepRenamesArchivesAndRemovesEarlierLogs) {
    struct Case {
        const wchar_t* before;
        const wchar_t* archivedAs;
    };
    const Case cases[] = {
        {L"WEXAL.txt", L"WEXAL 2024-01-02_03.04.05.006.txt"},
        {L"WEXAL_BACKUP.txt", L"WEXAL"},
        {L"WEXAL 2024-05-01_10.00.00.000.txt_BACKUP", L"WEXAL 2024-05-01_10.00.00.000.txt"},
        {L"WEXAL 2024-05-02_10.00.00.000_Saved.txt", L"WEXAL 2024-05-02_10.00.00.000"},
        {L"WEXAL 2024-05-03_10.00.00.000.txt", L"WEXAL 2024-05-03_10.00.00.000.txt"},
#ifdef _WIN32
        // Windows names ignore case, and so does the sweep there.
        {L"wexal 2024-05-04_10.00.00.000.TXT", L"wexal 2024-05-04_10.00.00.000.TXT"},
#endif
    };
    for (const auto& c : cases) {
        WriteBytes(Path(LogFolder(), c.before), "earlier run");
        storage->created[c.before] = {1, LocalTime{2024, 1, 2, 3, 4, 5, 6}};
    }
    // Not logs of this logger: whatever sits beside the executable or the logs.
    const std::vector<std::wstring> others = {L"Other.txt", L"WEXAL",     L"WEXAL Readme.txt", L"WEXAL.cfg",
                                              L"WEXAL.exe", L"WEXAL.txt.bak"};
    for (const auto& name : others) WriteBytes(Path(LogFolder(), name), "not a log");
    ASSERT_EQ(StartTool(), 1);

    std::vector<std::wstring> archived;
    for (const auto& c : cases) archived.push_back(c.archivedAs);
    std::sort(archived.begin(), archived.end());
    EXPECT_EQ(Names(ArchiveFolder()), archived);
    for (const auto& name : archived) EXPECT_EQ(ReadBytes(Path(ArchiveFolder(), name)), "earlier run");
    std::vector<std::wstring> left = others;
    left.push_back(L"WEXAL 2025-07-04_09.05.03.007.txt");
    left.push_back(L"WEXAL Archived Logs");
    std::sort(left.begin(), left.end());
    EXPECT_EQ(Names(LogFolder()), left);
    for (const auto& name : others) EXPECT_EQ(ReadBytes(Path(LogFolder(), name)), "not a log");
}

TEST_F(LogFileTest, ArchiveKeepsTheNewestByCreationTime) {
    std::filesystem::create_directories(std::filesystem::path(ArchiveFolder()));
    std::set<std::wstring> newest;
    for (int i = 0; i < 25; ++i) {
        // Names sort against their creation order, so a trim by name would fail.
        const std::wstring name = L"WEXAL old " + std::to_wstring(100 - i) + L".txt";
        WriteBytes(Path(ArchiveFolder(), name), "x");
        storage->created[name] = {i, LocalTime{}};
        if (i >= 5) newest.insert(name);
    }
    ASSERT_EQ(StartTool(), 1);
    const auto names = Names(ArchiveFolder());
    EXPECT_EQ(std::set<std::wstring>(names.begin(), names.end()), newest);
}

TEST_F(LogFileTest, SweepKeepsTheNewestLogsAndMovesNoneTheTrimWouldDelete) {
    // Thirty earlier logs of 1 to 30 June, and an archive of five from May.
    std::filesystem::create_directories(std::filesystem::path(ArchiveFolder()));
    for (int day = 1; day <= 5; ++day) {
        const std::wstring name = L"WEXAL 2025-05-0" + std::to_wstring(day) + L"_10.00.00.000.txt";
        WriteBytes(Path(ArchiveFolder(), name), "may");
        storage->created[name] = {100 + day, LocalTime{2025, 5, day, 10, 0, 0, 0}};
    }
    std::vector<std::wstring> newest;
    for (int day = 1; day <= 30; ++day) {
        wchar_t name[64];
        std::swprintf(name, 64, L"WEXAL 2025-06-%02d_10.00.00.000.txt", day);
        WriteBytes(Path(LogFolder(), name), "june");
        storage->created[name] = {1000 + day, LocalTime{2025, 6, day, 10, 0, 0, 0}};
        if (day >= 11) newest.push_back(name);
    }
    ASSERT_EQ(StartTool(), 1);
    // The logs beyond the limit are deleted on a thread of their own.
    FinishBackgroundDeletes();
    EXPECT_EQ(Names(ArchiveFolder()), newest);
    EXPECT_EQ(storage->moves.load(), 20) << "logs the trim deletes at once are not moved first";
    const std::vector<std::wstring> left = {L"WEXAL 2025-07-04_09.05.03.007.txt", L"WEXAL Archived Logs"};
    EXPECT_EQ(Names(LogFolder()), left);
}

TEST_F(LogFileTest, AnArchivedNameThatIsTakenGetsACounter) {
    std::filesystem::create_directories(std::filesystem::path(ArchiveFolder()));
    WriteBytes(Path(ArchiveFolder(), L"WEXAL 2025-06-01_10.00.00.000.txt"), "archived before");
    WriteBytes(Path(ArchiveFolder(), L"WEXAL 2025-06-01_10.00.00.000_2.txt"), "archived before too");
    WriteBytes(Path(LogFolder(), L"WEXAL 2025-06-01_10.00.00.000.txt"), "left in the log folder");
    ASSERT_EQ(StartTool(), 1);
    EXPECT_EQ(ReadBytes(Path(ArchiveFolder(), L"WEXAL 2025-06-01_10.00.00.000.txt")), "archived before");
    EXPECT_EQ(ReadBytes(Path(ArchiveFolder(), L"WEXAL 2025-06-01_10.00.00.000_2.txt")), "archived before too");
    EXPECT_EQ(ReadBytes(Path(ArchiveFolder(), L"WEXAL 2025-06-01_10.00.00.000_3.txt")), "left in the log folder");
}

TEST_F(LogFileTest, NoArchiveKeptWhenArchivedLogsIsZero) {
    SetNumber(CU, P, L"ArchivedLogs", 0);
    std::filesystem::create_directories(std::filesystem::path(ArchiveFolder()));
    WriteBytes(Path(ArchiveFolder(), L"WEXAL a.txt"), "x");
    WriteBytes(Path(ArchiveFolder(), L"WEXAL b.txt"), "x");
    WriteBytes(Path(LogFolder(), L"WEXAL 2024-05-03_10.00.00.000.txt"), "earlier");
    ASSERT_EQ(StartTool(), 1);
    FinishBackgroundDeletes();
    EXPECT_TRUE(Names(ArchiveFolder()).empty());
    const std::vector<std::wstring> left = {L"WEXAL 2025-07-04_09.05.03.007.txt", L"WEXAL Archived Logs"};
    EXPECT_EQ(Names(LogFolder()), left);
    // The next archive step finds the folder empty and removes it.
    SetNumber(CU, P, L"MaxLogSize", 1);
    events.signals = 1;
    TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"replaces the file");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(ArchiveFolder())));
}

TEST_F(LogFileTest, ReplacementsWithinOneMillisecondKeepEveryLineInOrder) {
    SetNumber(CU, P, L"MaxLogSize", 1000);
    SetNumber(CU, P, L"ArchivedLogs", 1000);
    clock.stepMs = 0;
    ASSERT_EQ(StartTool(), 1);
    for (int i = 0; i < 300; ++i) TbdTrace(TBCT_INFO, TBDML_INFORMATION, L"line %03d of the run", i);
    TbdStop();
    // Files in the order they were written: by name, a counter read as a number.
    auto written = [](const std::wstring& name) {
        const std::wstring stem = name.substr(0, name.rfind(L'.'));
        const size_t mark = stem.rfind(L'_');
        const std::wstring suffix = stem.substr(mark + 1);
        const bool counted = !suffix.empty() && std::all_of(suffix.begin(), suffix.end(), ::iswdigit);
        return std::make_pair(counted ? stem.substr(0, mark) : stem, counted ? std::stoi(suffix) : 1);
    };
    std::vector<std::wstring> files = Names(ArchiveFolder());
    for (auto& name : files) name = Path(ArchiveFolder(), name);
    files.push_back(CurrentLogPath());
    std::sort(files.begin(), files.end(),
              [&](const auto& a, const auto& b) { return written(FileName(a)) < written(FileName(b)); });
    std::string all;
    for (const auto& file : files) all += ReadBytes(file);
    size_t at = 0;
    for (int i = 0; i < 300; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "line %03d of the run\r\n", i);
        const size_t found = all.find(text, at);
        ASSERT_NE(found, std::string::npos) << text;
        at = found;
    }
    EXPECT_GT(files.size(), 10u);
    EXPECT_EQ(FileName(files[1]), L"WEXAL 2025-07-04_09.05.03.007_2.txt");
}

TEST_F(LogFileTest, FullFileIsReplacedAndArchivedWithNoLineLost) {
    SetNumber(CU, P, L"MaxLogSize", 1000);
    SetNumber(CU, P, L"ArchivedLogs", 1000);
    clock.stepMs = 1;
    ASSERT_EQ(StartTool(), 1);
    const std::wstring first = CurrentLogPath();
    std::multiset<std::string> expected;
    for (int i = 0; i < 300; ++i) {
        TbdTrace(TBCT_INFO, TBDML_INFORMATION, L"line %d of the run", i);
        expected.insert("line " + std::to_string(i) + " of the run");
    }
    const std::wstring last = CurrentLogPath();
    TbdStop();
    EXPECT_EQ(NumberedLines(), expected);
    EXPECT_NE(last, first);
    EXPECT_EQ(FileName(last).rfind(L"WEXAL 2025-07-04_09.", 0), 0u);
    const auto archived = Names(ArchiveFolder());
    EXPECT_GT(archived.size(), 10u);
    for (const auto& name : archived) EXPECT_GE(ReadBytes(Path(ArchiveFolder(), name)).size(), 1000u);
    // Only the first file carries the header.
    EXPECT_EQ(ReadBytes(Path(ArchiveFolder(), FileName(first))).rfind("\r\n======= WEXAL", 0), 0u);
    EXPECT_EQ(ReadBytes(last).find("======= WEXAL"), std::string::npos);
}

TEST_F(LogFileTest, FullFileStaysWhenItCannotBeArchived) {
    SetNumber(CU, P, L"MaxLogSize", 600);
    clock.stepMs = 1;
    ASSERT_EQ(StartTool(), 1);
    storage->failMoves = true;
    std::multiset<std::string> expected;
    for (int i = 0; i < 60; ++i) {
        TbdTrace(TBCT_INFO, TBDML_INFORMATION, L"line %d kept", i);
        expected.insert("line " + std::to_string(i) + " kept");
    }
    TbdStop();
    EXPECT_EQ(NumberedLines(), expected);
}

TEST_F(LogFileTest, OutputFileNameGivesTheFirstFileItsStemOnly) {
    SetWord(CU, P, L"OutputFileName", Path(LogFolder(), L"Station.log"));
    SetNumber(CU, P, L"MaxLogSize", 400);
    clock.stepMs = 1;
    ASSERT_EQ(StartTool(), 1);
    EXPECT_EQ(FileName(CurrentLogPath()), L"Station 2025-07-04_09.05.03.007.log");
    for (int i = 0; i < 20; ++i) TbdTrace(TBCT_INFO, TBDML_INFORMATION, L"line %d", i);
    EXPECT_EQ(FileName(CurrentLogPath()).rfind(L"WEXAL 2025-07-04_09.", 0), 0u);
    EXPECT_EQ(ExtensionOfName(CurrentLogPath()), L".log");
    TbdStop();
    // A later start sweeps only files named after the logger.
    WriteBytes(Path(LogFolder(), L"Station old.log"), "station");
    TbdGetState().Reset();
    ASSERT_EQ(StartTool(), 1);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(Path(LogFolder(), L"Station old.log"))));
}

TEST_F(LogFileTest, RelativeFileNameIsResolvedBesideTheExecutableAndSparesIt) {
    const std::wstring bin = (root / "bin").wstring();
    std::filesystem::create_directories(root / "bin");
    modules.executable = Path(bin, L"WEXAL.exe");
    SetWord(CU, P, L"OutputFileName", L"relative.txt");
    WriteBytes(Path(bin, L"WEXAL 2024-05-03_10.00.00.000.txt"), "earlier beside the executable");
    for (const wchar_t* name : {L"WEXAL.exe", L"WEXAL Readme.txt", L"WEXAL.cfg"}) WriteBytes(Path(bin, name), "kept");
    ASSERT_EQ(StartTool(), 1);
    EXPECT_EQ(CurrentLogPath(), Path(bin, L"relative 2025-07-04_09.05.03.007.txt"));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(CurrentLogPath())));
    // The sweep acted where the file is, on the log only.
    EXPECT_EQ(ReadBytes(Path(Path(bin, L"WEXAL Archived Logs"), L"WEXAL 2024-05-03_10.00.00.000.txt")),
              "earlier beside the executable");
    for (const wchar_t* name : {L"WEXAL.exe", L"WEXAL Readme.txt", L"WEXAL.cfg"}) {
        EXPECT_EQ(ReadBytes(Path(bin, name)), "kept");
    }
    EXPECT_EQ(Names(Path(bin, L"WEXAL Archived Logs")).size(), 1u);
}

#ifndef _WIN32
TEST_F(LogFileTest, AFolderOthersCouldTamperWithIsRefusedAndTheDebuggerToldWhy) {
    const std::filesystem::path velmaro = root / "common" / "Velmaro";
    const std::filesystem::path elsewhere = root / "elsewhere";
    struct Case {
        const char* name;
        void (*arrange)(const std::filesystem::path& velmaro, const std::filesystem::path& elsewhere);
        const wchar_t* refused;  // the folder named in the message, below the common folder
        const wchar_t* reason;
        bool needsRoot;
    };
    const Case cases[] = {
        {"Velmaro is a link",
         [](const auto& velmaro, const auto& elsewhere) {
             std::filesystem::remove_all(velmaro);
             std::filesystem::create_directories(elsewhere / "Logs");
             std::filesystem::create_directory_symlink(elsewhere, velmaro);
         },
         L"Velmaro", L"it is a symbolic link", false},
        {"Logs is writable by the group",
         [](const auto& velmaro, const auto&) {
             std::filesystem::permissions(velmaro / "Logs", std::filesystem::perms(0770));
             // A group other than root's (a user's own group never is).
             if (::geteuid() == 0) {
                 ASSERT_EQ(::chown((velmaro / "Logs").c_str(), static_cast<uid_t>(-1), 65534), 0);
             }
         },
         L"Velmaro/Logs", L"other users can write to it", false},
        {"the archive belongs to another user",
         [](const auto& velmaro, const auto&) {
             std::filesystem::create_directories(velmaro / "Logs" / "WEXAL Archived Logs");
             ASSERT_EQ(::chown((velmaro / "Logs" / "WEXAL Archived Logs").c_str(), 65534, 65534), 0);
         },
         L"Velmaro/Logs/WEXAL Archived Logs", L"another user owns it", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && ::geteuid() != 0) continue;
        TbdStop();
        TbdGetState().Reset();
        std::filesystem::remove_all(velmaro);
        std::filesystem::remove_all(elsewhere);
        std::filesystem::create_directories(velmaro / "Logs");
        std::filesystem::permissions(velmaro, std::filesystem::perms(0750));
        std::filesystem::permissions(velmaro / "Logs", std::filesystem::perms(0750));
        c.arrange(velmaro, elsewhere);
        const size_t before = debug.Lines().size();
        ASSERT_EQ(StartTool(), 1);
        EXPECT_TRUE(TbdGetState().btbdInitialized) << "the logger runs on without its file";
        EXPECT_TRUE(CurrentLogPath().empty());
        const auto lines = debug.Lines();
        ASSERT_GT(lines.size(), before);
        EXPECT_EQ(lines[before], L"TBD : The log folder \"" + Path(folders.common, c.refused) + L"\" is not used, " +
                                     c.reason + L"; no log file is written\r\n");
        for (const auto& folder : {velmaro / "Logs", elsewhere / "Logs"}) {
            for (const auto& name : Names(folder.wstring())) EXPECT_EQ(name.find(L"WEXAL 2025"), std::wstring::npos);
        }
    }
}
#endif

// Two runs started within one millisecond get the same stamped name; the
// later one must not empty the log the earlier one has just finished.
TEST_F(LogFileTest, ALogUnderTheSameNameIsNeverEmptied) {
    const std::wstring path = Path(LogFolder(), L"Keep 2025-07-04_09.05.03.007.txt");
    for (const bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite);
        std::filesystem::remove_all(std::filesystem::path(LogFolder()));
        std::filesystem::create_directories(std::filesystem::path(LogFolder()));
        WriteBytes(path, "a finished log");
        TbdGetState().Reset();
        ASSERT_EQ(TbdStart(L"Keep.txt", L"WEXAL", overwrite, nullptr, nullptr), 1);
        const std::wstring used = CurrentLogPath();
        TbdStop();
        EXPECT_EQ(ReadBytes(path).rfind("a finished log", 0), 0u);
        // Overwriting makes a new file under the next free name; appending adds to the old one.
        EXPECT_EQ(used, overwrite ? Path(LogFolder(), L"Keep 2025-07-04_09.05.03.007_2.txt") : path);
        EXPECT_NE(ReadBytes(used).find("Log Ended"), std::string::npos);
    }
}

}  // namespace
}  // namespace tbdtest
