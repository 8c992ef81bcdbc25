// The diagnostic log's ports against the real Win32 calls: files and
// folders, the alter event, the ANSI code page and module versions.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

#include "fakes/scratch_folder.h"
#include "platform/log_ports.h"

namespace wexal::platform {
namespace {

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

bool EndsWith(const std::wstring& text, const std::wstring& tail) {
    return text.size() >= tail.size() && Lower(text.substr(text.size() - tail.size())) == Lower(tail);
}

class Win32LogStorageTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(storage_.CreateFolder(folder_), FolderResult::Created); }
    std::wstring Path(const wchar_t* name) const { return folder_ + L"\\" + name; }
    std::unique_ptr<LogFile> Open(const wchar_t* name, OpenMode mode) {
        OpenFailure failure = OpenFailure::None;
        return storage_.Open(Path(name), mode, &failure);
    }
    void Put(const wchar_t* name, const std::string& bytes, bool truncate = true) {
        auto file = Open(name, truncate ? OpenMode::Truncate : OpenMode::Append);
        ASSERT_TRUE(file);
        file->SeekToEnd();
        uint32_t written = 0;
        ASSERT_TRUE(file->Write(bytes.data(), static_cast<uint32_t>(bytes.size()), &written));
        ASSERT_EQ(written, bytes.size());
    }
    int64_t SizeOf(const wchar_t* name) {
        auto file = Open(name, OpenMode::Append);
        return file ? file->Size() : -2;
    }

    SystemLogStorage storage_;
    fakes::ScratchFolder scratch_{"logports"};
    std::wstring folder_ = (scratch_ / "logs").wstring();
};

TEST_F(Win32LogStorageTest, OpenAppendsOrTruncates) {
    Put(L"WEXAL.txt", "header\r\n");
    Put(L"WEXAL.txt", "line\r\n", false);
    EXPECT_EQ(SizeOf(L"WEXAL.txt"), 14);
    Put(L"WEXAL.txt", "new\r\n", true);
    EXPECT_EQ(SizeOf(L"WEXAL.txt"), 5);
}

TEST_F(Win32LogStorageTest, TheOpenFileStaysReadableAndWritableByOthers) {
    auto file = Open(L"WEXAL.txt", OpenMode::Truncate);
    ASSERT_TRUE(file);
    HANDLE reader = CreateFileW(Path(L"WEXAL.txt").c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    if (reader != INVALID_HANDLE_VALUE) {
        DWORD done = 0;
        EXPECT_TRUE(::WriteFile(reader, "abc", 3, &done, nullptr));
        CloseHandle(reader);
    }
    // Another writer moved the end: the next line goes after its bytes.
    file->SeekToEnd();
    uint32_t written = 0;
    EXPECT_TRUE(file->Write("de", 2, &written));
    EXPECT_EQ(file->Size(), 5);
}

TEST_F(Win32LogStorageTest, MoveNeverReplacesAndKeepsTheCreationTime) {
    Put(L"WEXAL.txt", "current");
    Put(L"WEXAL 2025-07-04_09.05.03.007.txt", "older");
    EXPECT_EQ(storage_.Move(Path(L"WEXAL.txt"), Path(L"WEXAL 2025-07-04_09.05.03.007.txt")),
              MoveResult::TargetExists);
    EXPECT_EQ(SizeOf(L"WEXAL.txt"), 7);
    EXPECT_EQ(SizeOf(L"WEXAL 2025-07-04_09.05.03.007.txt"), 5);

    int64_t before = 0;
    for (const LogFolderEntry& entry : storage_.List(folder_, L"WEXAL.txt")) before = entry.creationOrder;
    EXPECT_EQ(storage_.Move(Path(L"WEXAL.txt"), Path(L"WEXAL moved.txt")), MoveResult::Moved);
    const std::vector<LogFolderEntry> moved = storage_.List(folder_, L"WEXAL moved");
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].creationOrder, before);
    EXPECT_TRUE(storage_.Delete(Path(L"WEXAL moved.txt")));
    EXPECT_FALSE(storage_.Delete(Path(L"WEXAL moved.txt")));
    EXPECT_TRUE(storage_.NamesIgnoreCase());
}

TEST_F(Win32LogStorageTest, ARunningLoggersFileIsNeitherMovedNorTruncatedNorReplaced) {
    auto running = Open(L"WEXAL 2025-07-04_09.05.03.007.txt", OpenMode::Truncate);
    ASSERT_TRUE(running);
    uint32_t written = 0;
    ASSERT_TRUE(running->Write("running", 7, &written));
    OpenFailure failure = OpenFailure::None;
    EXPECT_FALSE(storage_.Open(Path(L"WEXAL 2025-07-04_09.05.03.007.txt"), OpenMode::Truncate, &failure));
    EXPECT_EQ(failure, OpenFailure::InUse);
    EXPECT_FALSE(storage_.Open(Path(L"WEXAL 2025-07-04_09.05.03.007.txt"), OpenMode::CreateNew, &failure));
    EXPECT_EQ(failure, OpenFailure::Exists);
    EXPECT_EQ(storage_.Move(Path(L"WEXAL 2025-07-04_09.05.03.007.txt"), Path(L"WEXAL moved.txt")),
              MoveResult::Failed);
    running.reset();
    EXPECT_EQ(SizeOf(L"WEXAL 2025-07-04_09.05.03.007.txt"), 7);
}

TEST_F(Win32LogStorageTest, ListTakesThePrefixAndMarksFolders) {
    Put(L"WEXAL.txt", "a");
    Put(L"WEXAL_BACKUP.txt", "b");
    Put(L"Other.txt", "c");
    ASSERT_EQ(storage_.CreateFolder(Path(L"WEXAL Archived Logs")), FolderResult::Created);
    EXPECT_EQ(storage_.CreateFolder(Path(L"WEXAL Archived Logs")), FolderResult::AlreadyExists);

    std::vector<std::wstring> files;
    std::vector<std::wstring> folders;
    for (const LogFolderEntry& entry : storage_.List(folder_, L"WEXAL")) {
        (entry.isFolder ? folders : files).push_back(entry.name);
        if (!entry.isFolder) {
            EXPECT_GE(entry.creationLocal.year, 2000) << entry.name.size();
            EXPECT_NE(entry.creationOrder, 0);
        }
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::wstring>{L"WEXAL.txt", L"WEXAL_BACKUP.txt"}));
    EXPECT_EQ(folders, (std::vector<std::wstring>{L"WEXAL Archived Logs"}));

    const std::vector<LogFolderEntry> all = storage_.List(folder_, L"");
    EXPECT_EQ(all.size(), 4u);
    for (const LogFolderEntry& entry : all) EXPECT_TRUE(entry.name != L"." && entry.name != L"..");
    EXPECT_TRUE(storage_.List(folder_ + L"\\missing", L"").empty());
}

TEST_F(Win32LogStorageTest, OnlyAnEmptyFolderIsRemoved) {
    ASSERT_EQ(storage_.CreateFolder(Path(L"archive")), FolderResult::Created);
    Put(L"archive\\WEXAL.txt", "x");
    EXPECT_FALSE(storage_.RemoveFolder(Path(L"archive")));
    ASSERT_TRUE(storage_.Delete(Path(L"archive\\WEXAL.txt")));
    EXPECT_TRUE(storage_.RemoveFolder(Path(L"archive")));
    EXPECT_EQ(storage_.CreateFolder(Path(L"no\\such\\parent")), FolderResult::Failed);
}

TEST(Win32LogStorage, AbsolutePathsNameADriveAndItsRoot) {
    SystemLogStorage storage;
    struct Case {
        const wchar_t* path;
        bool absolute;
    } cases[] = {
        {L"C:\\ProgramData\\Velmaro\\Logs\\WEXAL.txt", true},
        {L"WEXAL.txt", false},
        {L"Logs\\WEXAL.txt", false},
        {L"C:WEXAL.txt", false},
    };
    for (const Case& c : cases) EXPECT_EQ(storage.IsAbsolute(c.path), c.absolute) << c.absolute;
    EXPECT_EQ(storage.Separator(), L'\\');
}

TEST(Win32NamedEvent, ASignalIsTakenOnceAndTheNameGoesWithTheEvent) {
    SystemNamedEvents events;
    const std::wstring name = L"ToolBoxDebug_AlterEvent_" + std::to_wstring(GetTickCount()) + L"_WEXALTEST" +
                              std::to_wstring(GetCurrentProcessId());
    EventFailure failure = EventFailure::Failed;
    auto event = events.Create(name, &failure);
    ASSERT_TRUE(event);
    EXPECT_EQ(failure, EventFailure::None);
    EXPECT_FALSE(event->TryTake()) << "a new event starts unsignalled";
    EXPECT_FALSE(events.Create(name, &failure)) << "a name someone holds is not shared";
    EXPECT_EQ(failure, EventFailure::NameTaken);

    HANDLE other = OpenEventW(EVENT_MODIFY_STATE, FALSE, name.c_str());
    ASSERT_NE(other, nullptr) << "another process finds the event by its name";
    ASSERT_TRUE(SetEvent(other));
    EXPECT_TRUE(event->TryTake());
    EXPECT_FALSE(event->TryTake()) << "one signal, one reload";
    ASSERT_TRUE(SetEvent(other));
    CloseHandle(other);
    EXPECT_TRUE(event->TryTake());

    event.reset();
    EXPECT_EQ(OpenEventW(EVENT_MODIFY_STATE, FALSE, name.c_str()), nullptr);
}

TEST(Win32CodePage, EncodesIntoTheCallersRoomOnly) {
    SystemCodePage codePage;
    char out[8];
    std::fill(std::begin(out), std::end(out), 'x');
    EXPECT_EQ(codePage.ToAnsi(L"abc", 3, out, sizeof out), 3);
    EXPECT_EQ(std::string(out, 4), "abcx") << "no terminator is added";

    std::fill(std::begin(out), std::end(out), 'x');
    EXPECT_EQ(codePage.ToAnsi(L"abc", 3, out, 2), -1) << "does not fit";
    // Room for nothing must not turn into a size query that reports success.
    EXPECT_EQ(codePage.ToAnsi(L"abc", 3, out, 0), -1);
    EXPECT_EQ(out[2], 'x');
    EXPECT_EQ(codePage.ToAnsi(L"", 0, out, sizeof out), 0);
}

TEST(Win32CodePage, UnmappedCharactersBecomeTheDefaultCharacter) {
    if (GetACP() != 1252) GTEST_SKIP() << "the cases are written for code page 1252";
    SystemCodePage codePage;
    char out[8] = {};
    ASSERT_EQ(codePage.ToAnsi(L"\u00e9\u4e2d", 2, out, sizeof out), 2);
    EXPECT_EQ(static_cast<unsigned char>(out[0]), 0xE9);
    EXPECT_EQ(out[1], '?');

    std::wstring text;
    ASSERT_TRUE(codePage.FromAnsi("caf\xe9 \x80", &text));
    EXPECT_EQ(text, L"caf\u00e9 \u20ac");
}

TEST(Win32CodePage, DecodesEmptyTextAndRefusesNone) {
    SystemCodePage codePage;
    std::wstring text = L"old";
    EXPECT_TRUE(codePage.FromAnsi("", &text));
    EXPECT_TRUE(text.empty());
    EXPECT_FALSE(codePage.FromAnsi(nullptr, &text));
}

TEST(Win32Modules, TheExecutableAndLoadedModulesAreFoundWithTheirVersions) {
    SystemModules modules;
    std::wstring executable;
    ASSERT_TRUE(modules.ModulePath(nullptr, &executable));
    EXPECT_TRUE(EndsWith(executable, L"\\win32_tests.exe")) << executable.size();

    const void* kernel = modules.Load(L"kernel32.dll");
    ASSERT_NE(kernel, nullptr);
    std::wstring kernelPath;
    ASSERT_TRUE(modules.ModulePath(kernel, &kernelPath));
    EXPECT_TRUE(EndsWith(kernelPath, L"\\kernel32.dll"));
    FileVersion version;
    ASSERT_TRUE(modules.ReadFileVersion(kernelPath, &version));
    EXPECT_GE(version.major, 5);
    modules.Unload(kernel);

    // The test program carries no version resource.
    FileVersion none;
    EXPECT_FALSE(modules.ReadFileVersion(executable, &none));
    EXPECT_FALSE(modules.ReadFileVersion(executable + L".missing", &none));
    EXPECT_EQ(modules.Load(L"wexal-no-such-module.dll"), nullptr);
    EXPECT_EQ(modules.Load(L""), nullptr);
}

TEST(Win32KnownFolders, BothApplicationDataFoldersExist) {
    SystemKnownFolders folders;
    EXPECT_TRUE(folders.HasKnownFolders());
    for (bool common : {true, false}) {
        std::wstring folder;
        ASSERT_TRUE(common ? folders.CommonAppData(&folder) : folders.UserAppData(&folder)) << common;
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << common;
        EXPECT_NE(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u) << common;
    }
}

}  // namespace
}  // namespace wexal::platform
