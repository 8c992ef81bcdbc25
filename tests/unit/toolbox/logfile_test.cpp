// The log file's name, the sweep of earlier logs, the archive and its trim,
// the replacement at the size limit, header and footer.
#include <set>

#include "logger_test_support.h"

namespace tbdtest {
namespace {

// The tests put logger settings under this current-user key, in most cases before StartTool.
constexpr auto CU = RegistryRoot::CurrentUser;
constexpr const wchar_t* P = L"Software\\ToolBoxDebug\\WEXAL";

std::wstring FileName(const std::wstring& path) { return std::filesystem::path(path).filename().wstring(); }
std::wstring ExtensionOfName(const std::wstring& path) { return std::filesystem::path(path).extension().wstring(); }

class LogFileTest : public LoggerTest {
protected:
    // Several tests plant earlier logs before StartTool, so the folder has to exist by the end of
    // SetUp.
    void SetUp() override {
        LoggerTest::SetUp();
        std::filesystem::create_directories(std::filesystem::path(LogFolder()));
    }
    // Every "line N" of every file in the log folder and the archive.
    std::multiset<std::string> NumberedLines() {
        // A multiset keeps repeats, so a comparison with the expected lines fails on a line
        // written twice as well as on a lost one.
        std::multiset<std::string> lines;
        for (const auto& folder : {LogFolder(), ArchiveFolder()}) {
            for (const auto& name : Names(folder)) {
                // The archive folder lies inside the log folder and shows up among its names; it
                // has its own pass of the outer loop, so directories are skipped here.
                if (std::filesystem::is_directory(std::filesystem::path(Path(folder, name)))) continue;
                const std::string bytes = ReadBytes(Path(folder, name));
                // Each hit is cut at the next CRLF, which drops the line end. A last line without
                // CRLF is taken up to the end of the file, since substr clamps the length.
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
    // The footer is written by the stop, so the bytes are read only after it. The path is taken
    // while the log is still running.
    TbdStop();
    const std::string bytes = ReadBytes(path);
    // rfind with position 0 can match only at the start of the file, so this is a prefix test; the
    // same idiom recurs below.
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
    // 24 is the length of the expected ending: 2 for the CRLF, 7 equals signs, 2, 9 for the words,
    // and 4 for the last two CRLFs. Change both together.
    EXPECT_EQ(bytes.substr(bytes.size() - 24), "\r\n=======\r\nLog Ended\r\n\r\n");
}

TEST_F(LogFileTest, SweepRenamesArchivesAndRemovesEarlierLogs) {
    struct Case {
        const wchar_t* before;
        const wchar_t* archivedAs;
    };
    // The first two names have no stamp and gain one from the creation time. The others keep their
    // own stamp: the third loses only what follows .txt, the fourth loses everything from _Saved
    // on, its extension included, and the fifth is archived unchanged.
    const Case cases[] = {
        {L"WEXAL.txt", L"WEXAL 2024-01-02_03.04.05.006.txt"},
        {L"WEXAL", L"WEXAL 2024-01-02_03.04.05.006"},
        {L"WEXAL 2024-05-01_10.00.00.000.txt_BACKUP", L"WEXAL 2024-05-01_10.00.00.000.txt"},
        {L"WEXAL 2024-05-02_10.00.00.000_Saved.txt", L"WEXAL 2024-05-02_10.00.00.000"},
        {L"WEXAL 2024-05-03_10.00.00.000.txt", L"WEXAL 2024-05-03_10.00.00.000.txt"},
    };
    for (const auto& c : cases) {
        WriteBytes(Path(LogFolder(), c.before), "earlier run");
        // All five files get the same creation time, 2024-01-02, so a stamped name that was
        // wrongly stamped again would show that date instead of its day in May. Entries are keyed
        // by bare file name, without the folder.
        storage->created[c.before] = {1, LocalTime{2024, 1, 2, 3, 4, 5, 6}};
    }
    WriteBytes(Path(LogFolder(), L"Other.txt"), "not ours");
    ASSERT_EQ(StartTool(), 1);

    std::vector<std::wstring> archived;
    for (const auto& c : cases) archived.push_back(c.archivedAs);
    // Vector comparison depends on order, and the cases are listed by kind of rename, so the
    // expected names are sorted first.
    std::sort(archived.begin(), archived.end());
    EXPECT_EQ(Names(ArchiveFolder()), archived);
    for (const auto& name : archived) EXPECT_EQ(ReadBytes(Path(ArchiveFolder(), name)), "earlier run");
    const std::vector<std::wstring> left = {L"Other.txt", L"WEXAL 2025-07-04_09.05.03.007.txt", L"WEXAL Archived Logs"};
    EXPECT_EQ(Names(LogFolder()), left);
}

TEST_F(LogFileTest, ArchiveKeepsTheNewestByCreationTime) {
    std::filesystem::create_directories(std::filesystem::path(ArchiveFolder()));
    std::set<std::wstring> newest;
    for (int i = 0; i < 25; ++i) {
        // Names sort against their creation order, so a trim by name would fail.
        const std::wstring name = L"WEXAL old " + std::to_wstring(100 - i) + L".txt";
        WriteBytes(Path(ArchiveFolder(), name), "x");
        // Only the first value differs between the files; the local time is the same for all, so
        // the order of age can come only from i.
        storage->created[name] = {i, LocalTime{}};
        // With no ArchivedLogs value set here, 20 of the 25 files are expected to stay. For
        // example, i = 4 (WEXAL old 96.txt) goes and i = 5 (WEXAL old 95.txt) stays.
        if (i >= 5) newest.insert(name);
    }
    ASSERT_EQ(StartTool(), 1);
    const auto names = Names(ArchiveFolder());
    EXPECT_EQ(std::set<std::wstring>(names.begin(), names.end()), newest);
}

TEST_F(LogFileTest, NoArchiveKeptWhenArchivedLogsIsZero) {
    SetNumber(CU, P, L"ArchivedLogs", 0);
    std::filesystem::create_directories(std::filesystem::path(ArchiveFolder()));
    WriteBytes(Path(ArchiveFolder(), L"WEXAL a.txt"), "x");
    WriteBytes(Path(ArchiveFolder(), L"WEXAL b.txt"), "x");
    WriteBytes(Path(LogFolder(), L"WEXAL 2024-05-03_10.00.00.000.txt"), "earlier");
    ASSERT_EQ(StartTool(), 1);
    // The log swept at this start is gone too: it is neither in the archive nor in the list below.
    // That list also shows that the emptied archive folder itself is still there at this point.
    EXPECT_TRUE(Names(ArchiveFolder()).empty());
    const std::vector<std::wstring> left = {L"WEXAL 2025-07-04_09.05.03.007.txt", L"WEXAL Archived Logs"};
    EXPECT_EQ(Names(LogFolder()), left);
    // The next archive step finds the folder empty and removes it.
    SetNumber(CU, P, L"MaxLogSize", 1);
    // This test changes a setting while the logger runs, so a signal is raised before the trace.
    // With a limit of 1 byte, the file is already over it because of its header.
    events.signals = 1;
    TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"replaces the file");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(ArchiveFolder())));
}

TEST_F(LogFileTest, FullFileIsReplacedAndArchivedWithNoLineLost) {
    SetNumber(CU, P, L"MaxLogSize", 1000);
    // The archive limit is set far above the number of files this run can produce, because a trim
    // would delete archived lines and break the comparison.
    SetNumber(CU, P, L"ArchivedLogs", 1000);
    // File names carry a stamp in milliseconds, so the clock has to move for each replacement to
    // get a name of its own.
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
    // A file is replaced only once it has reached the limit, so no archived file is shorter than
    // 1000 bytes.
    for (const auto& name : archived) EXPECT_GE(ReadBytes(Path(ArchiveFolder(), name)).size(), 1000u);
    // Only the first file carries the header.
    EXPECT_EQ(ReadBytes(Path(ArchiveFolder(), FileName(first))).rfind("\r\n======= WEXAL", 0), 0u);
    EXPECT_EQ(ReadBytes(last).find("======= WEXAL"), std::string::npos);
}

TEST_F(LogFileTest, FullFileStaysWhenItCannotBeArchived) {
    SetNumber(CU, P, L"MaxLogSize", 600);
    clock.stepMs = 1;
    ASSERT_EQ(StartTool(), 1);
    // Copies fail only from here on, so the start itself is unaffected. The 60 messages alone come
    // to 710 bytes (10 of 11 characters and 50 of 12), so the 600 byte limit is certainly passed
    // during the loop.
    storage->failCopies = true;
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
    // The replacement file goes back to the logger's name but keeps the extension of the
    // configured file.
    EXPECT_EQ(FileName(CurrentLogPath()).rfind(L"WEXAL 2025-07-04_09.", 0), 0u);
    EXPECT_EQ(ExtensionOfName(CurrentLogPath()), L".log");
    TbdStop();
    // A later start sweeps only files named after the logger.
    WriteBytes(Path(LogFolder(), L"Station old.log"), "station");
    TbdGetState().Reset();
    ASSERT_EQ(StartTool(), 1);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(Path(LogFolder(), L"Station old.log"))));
}

TEST_F(LogFileTest, RelativeFileNameIsResolvedBesideTheExecutable) {
    std::filesystem::create_directories(root / "bin");
    modules.executable = Path((root / "bin").wstring(), L"wexal");
    SetWord(CU, P, L"OutputFileName", L"relative.txt");
    // The earlier log is planted beside the executable, not in the usual log folder, to show that
    // the sweep follows the resolved path.
    WriteBytes(Path((root / "bin").wstring(), L"WEXAL older.txt"), "earlier beside the executable");
    ASSERT_EQ(StartTool(), 1);
    EXPECT_EQ(CurrentLogPath(), Path((root / "bin").wstring(), L"relative 2025-07-04_09.05.03.007.txt"));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(CurrentLogPath())));
    // The sweep acted where the file is.
    EXPECT_EQ(ReadBytes(Path(Path((root / "bin").wstring(), L"WEXAL Archived Logs"), L"WEXAL older.txt")),
              "earlier beside the executable");
}

TEST_F(LogFileTest, OverwriteFlagDecidesBetweenTruncateAndAppend) {
    // This is the exact stamped name that the start will build from Keep.txt, so both passes open
    // a file that already exists. It relies on the clock giving the same stamp each time.
    const std::wstring path = Path(LogFolder(), L"Keep 2025-07-04_09.05.03.007.txt");
    for (const bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite);
        WriteBytes(path, "previous contents");
        TbdGetState().Reset();
        ASSERT_EQ(TbdStart(L"Keep.txt", L"WEXAL", overwrite, nullptr, nullptr), 1);
        TbdStop();
        // The old text is still at the front only if the file was appended to, so the prefix test
        // must give the opposite of the flag.
        EXPECT_EQ(ReadBytes(path).rfind("previous contents", 0) == 0, !overwrite);
    }
}

}  // namespace
}  // namespace tbdtest
