// The Linux log ports against the real system: no link is followed, only
// trusted folders pass, a running logger's file is locked against others,
// the alter event's semaphore is drained, owner-checked and removable from
// a signal handler.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <semaphore.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fakes/scratch_folder.h"
#include "platform/log_ports.h"

namespace wexal::platform {
namespace {

namespace fs = std::filesystem;

// Each test works in a scratch folder of its own. `folder_` is initialised from `scratch_` and
// must stay declared after it.
class PosixLogStorageTest : public ::testing::Test {
protected:
    // Sets the mode outright, whatever the umask made of it: with write permission for a group
    // other than root's, the folder rule would not trust the folder.
    void SetUp() override { ::chmod(folder_.c_str(), 0750); }
    std::wstring Path(const std::string& name) const { return (folder_ / name).wstring(); }
    // Writes past the storage under test, with a plain stream and no lock, so the file counts as
    // one that no logger has open. The stream is a temporary, closed and flushed when the
    // statement ends.
    void Put(const std::string& name, const std::string& bytes) const {
        std::ofstream(folder_ / name, std::ios::binary) << bytes;
    }
    // Gives an empty string for a missing file as well as for an empty one, so absence has to be
    // checked separately.
    std::string Read(const std::string& name) const {
        std::ifstream in(folder_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::unique_ptr<LogFile> Open(const std::string& name, OpenMode mode, OpenFailure* failure) {
        return storage_.Open(Path(name), mode, failure);
    }

    SystemLogStorage storage_;
    fakes::ScratchFolder scratch_{"logstorage"};
    fs::path folder_ = scratch_.path();
};

TEST_F(PosixLogStorageTest, MoveKeepsTheTimesAndNeverReplaces) {
    Put("old.txt", "old");
    Put("taken.txt", "taken");
    // The access and the modification time, in this order. A fixed time in the past shows up a
    // move that stamps the file anew.
    const timespec june[2] = {{1749290400, 0}, {1749290400, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (folder_ / "old.txt").c_str(), june, 0), 0);
    // A plain POSIX rename would silently replace the target, so the move has to detect it and
    // leave both files as they are.
    EXPECT_EQ(storage_.Move(Path("old.txt"), Path("taken.txt")), MoveResult::TargetExists);
    EXPECT_EQ(Read("taken.txt"), "taken");
    ASSERT_EQ(storage_.Move(Path("old.txt"), Path("moved.txt")), MoveResult::Moved);
    struct stat info {};
    ASSERT_EQ(::stat((folder_ / "moved.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mtim.tv_sec, 1749290400);
    EXPECT_FALSE(fs::exists(folder_ / "old.txt"));
}

TEST_F(PosixLogStorageTest, AMoveToAnotherFileSystemCopiesWithTheTimesKept) {
    // /dev/shm is a file system of its own (tmpfs): a rename cannot reach it.
    const fs::path other = fs::path("/dev/shm") / ("wexal-move-" + folder_.filename().string());
    std::error_code error;
    // Also false when the folder is already there, so a leftover of that name skips the test too.
    if (!fs::create_directories(other, error)) GTEST_SKIP() << "no second file system to move to";
    std::ofstream(other / "WEXAL a.txt", std::ios::binary) << "far away";
    const timespec june[2] = {{1749290400, 0}, {1749290400, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (other / "WEXAL a.txt").c_str(), june, 0), 0);
    const MoveResult moved = storage_.Move((other / "WEXAL a.txt").wstring(), Path("WEXAL a.txt"));
    struct stat info {};
    const bool copied = ::stat((folder_ / "WEXAL a.txt").c_str(), &info) == 0;
    const bool originalLeft = fs::exists(other / "WEXAL a.txt");
    // The outcome is gathered above and judged below, because a failing ASSERT leaves the test at
    // once and this folder lies outside the scratch folder that is cleaned up by itself.
    fs::remove_all(other, error);
    EXPECT_EQ(moved, MoveResult::Moved);
    ASSERT_TRUE(copied);
    EXPECT_EQ(info.st_mtim.tv_sec, 1749290400);
    EXPECT_EQ(Read("WEXAL a.txt"), "far away");
    EXPECT_FALSE(originalLeft);
}

TEST_F(PosixLogStorageTest, AFolderOfThousandsOfLogsIsListedWhole) {
    // Enough entries for the listing to share the work among threads.
    constexpr int kLogs = 3000;
    for (int i = 0; i < kLogs; ++i) Put("WEXAL " + std::to_string(i) + ".txt", "x");
    fs::create_directories(folder_ / "WEXAL Archived Logs");
    // Does not begin with the prefix and must be missing from the list. The archive folder does
    // begin with it, hence the expected 3001 entries.
    Put("Other.txt", "x");
    const auto entries = storage_.List(folder_.wstring(), L"WEXAL");
    ASSERT_EQ(entries.size(), static_cast<size_t>(kLogs + 1));
    size_t folders = 0;
    // Every entry has its creation time in local time too, whichever thread
    // described it: made just now, so no earlier than last year.
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    for (const auto& entry : entries) {
        folders += entry.isFolder;
        EXPECT_GT(entry.creationOrder, 0) << entry.name.size();
        // `tm_year` counts from 1900. The year less accepted covers a New Year that falls between
        // making the files and this check.
        EXPECT_GE(entry.creationLocal.year, local.tm_year + 1900 - 1) << entry.name.size();
    }
    EXPECT_EQ(folders, 1u);
}

TEST_F(PosixLogStorageTest, NoLinkIsFollowedOrMoved) {
    Put("victim", "precious");
    // The link has the name of a log, so an open that followed it would empty the victim.
    fs::create_symlink(folder_ / "victim", folder_ / "WEXAL 2025-07-04_09.05.03.007.txt");
    OpenFailure failure = OpenFailure::None;
    EXPECT_FALSE(Open("WEXAL 2025-07-04_09.05.03.007.txt", OpenMode::Truncate, &failure));
    EXPECT_EQ(failure, OpenFailure::Failed);
    EXPECT_EQ(storage_.Move(Path("WEXAL 2025-07-04_09.05.03.007.txt"), Path("moved")), MoveResult::Failed);
    const auto entries = storage_.List(folder_.wstring(), L"WEXAL");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].isLink);
    // Deleting takes away the link itself; the file it points at must still have its text.
    EXPECT_TRUE(storage_.Delete(Path("WEXAL 2025-07-04_09.05.03.007.txt")));
    EXPECT_EQ(Read("victim"), "precious");
}

TEST_F(PosixLogStorageTest, ARunningLoggersFileIsLockedAgainstEveryOtherOpen) {
    OpenFailure failure = OpenFailure::None;
    auto running = Open("WEXAL a.txt", OpenMode::Truncate, &failure);
    ASSERT_TRUE(running);
    uint32_t written = 0;
    ASSERT_TRUE(running->Write("running", 7, &written));
    // Neither mode may get at a file in use. The read further down shows that the refused Truncate
    // did not empty it, so the lock has to be settled before anything is cut.
    for (OpenMode mode : {OpenMode::Truncate, OpenMode::Append}) {
        EXPECT_FALSE(Open("WEXAL a.txt", mode, &failure));
        EXPECT_EQ(failure, OpenFailure::InUse);
    }
    // With CreateNew the existing name decides, so the answer is Exists and not InUse.
    EXPECT_FALSE(Open("WEXAL a.txt", OpenMode::CreateNew, &failure));
    EXPECT_EQ(failure, OpenFailure::Exists);
    Put("WEXAL b.txt", "idle");
    EXPECT_TRUE(storage_.InUse(Path("WEXAL a.txt")));
    EXPECT_FALSE(storage_.InUse(Path("WEXAL b.txt")));
    EXPECT_EQ(Read("WEXAL a.txt"), "running");
    // Destroying the file object ends the lock, and the same path then counts as idle.
    running.reset();
    EXPECT_FALSE(storage_.InUse(Path("WEXAL a.txt")));
}

// Another process's running logger: it holds a flock on `file` until destroyed.
class LockingProcess {
public:
    // One pipe carries the child's word that it has the lock, the other the order to finish. The
    // constructor returns after that word has arrived, so a test need not wait. If a pipe, the
    // fork or the lock fails, `locked()` stays false, which is why the tests assert it.
    explicit LockingProcess(const fs::path& file) {
        if (::pipe(ready_) != 0 || ::pipe(done_) != 0) return;
        pid_ = ::fork();
        // The child leaves through `_exit` and so runs no destructors: the scratch folder and the
        // open log it inherited belong to the parent's test.
        if (pid_ == 0) {
            const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND);
            const char byte = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
            (void)!::write(ready_[1], &byte, 1);
            // Blocks here with the descriptor open, which keeps the lock; it ends with the
            // process.
            char wait = 0;
            (void)!::read(done_[0], &wait, 1);
            ::_exit(0);
        }
        char byte = 0;
        locked_ = pid_ > 0 && ::read(ready_[0], &byte, 1) == 1 && byte == 'y';
    }
    // The written byte is what wakes the child. Closing the pipe would not, since the child has
    // its own copy of the write end. Waiting for its exit makes sure the lock is gone when the
    // destructor returns.
    ~LockingProcess() {
        if (pid_ > 0) {
            (void)!::write(done_[1], "x", 1);
            ::waitpid(pid_, nullptr, 0);
        }
        for (int fd : {ready_[0], ready_[1], done_[0], done_[1]}) ::close(fd);
    }
    bool locked() const { return locked_; }

private:
    int ready_[2] = {-1, -1};
    int done_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool locked_ = false;
};

TEST_F(PosixLogStorageTest, DeletingManyLeavesEveryRunningLoggersFileAlone) {
    OpenFailure failure = OpenFailure::None;
    auto running = Open("WEXAL ours.txt", OpenMode::Truncate, &failure);
    ASSERT_TRUE(running);
    Put("WEXAL theirs.txt", "theirs");
    auto other = std::make_unique<LockingProcess>(folder_ / "WEXAL theirs.txt");
    ASSERT_TRUE(other->locked());
    std::vector<std::wstring> paths;
    for (const char* name : {"WEXAL 1.txt", "WEXAL 2.txt", "WEXAL 3.txt"}) {
        Put(name, "earlier");
        paths.push_back(Path(name));
    }
    // Puts the two locked files and a missing one between files that can go, so the test also
    // shows that the deletions carry on past them.
    paths.insert(paths.begin() + 1, {Path("WEXAL ours.txt"), Path("WEXAL theirs.txt"), Path("WEXAL gone.txt")});

    const std::atomic<bool> stop{false};
    storage_.DeleteUnused(paths, &stop);
    // Our own logger's file is spared too, although the process that deletes is the one that holds
    // it.
    EXPECT_TRUE(fs::exists(folder_ / "WEXAL ours.txt"));
    EXPECT_EQ(Read("WEXAL theirs.txt"), "theirs");
    for (const char* name : {"WEXAL 1.txt", "WEXAL 2.txt", "WEXAL 3.txt"}) EXPECT_FALSE(fs::exists(folder_ / name)) << name;

    // The child goes first: it was forked while our log was open and has a copy of that
    // descriptor, and a flock lasts until the last copy is closed, unless it is unlocked
    // explicitly.
    other.reset();
    running.reset();
    Put("WEXAL 4.txt", "earlier");
    // Set before the call, so not even the first path may be deleted.
    const std::atomic<bool> stopped{true};
    storage_.DeleteUnused({Path("WEXAL 4.txt")}, &stopped);
    EXPECT_TRUE(fs::exists(folder_ / "WEXAL 4.txt")) << "a stop ends the deletions";
    // A null stop flag is allowed and means the deletions run to the end.
    storage_.DeleteUnused({Path("WEXAL ours.txt"), Path("WEXAL theirs.txt"), Path("WEXAL 4.txt")}, nullptr);
    EXPECT_TRUE(fs::is_empty(folder_)) << "no lock is left, so nothing stays";
}

TEST_F(PosixLogStorageTest, AFolderOfManyLogsIsSweptAroundEveryLockOldOrNew) {
    // Enough earlier logs for the listing to read the kernel's lock list
    // while it describes them, and for two threads to delete them; two are
    // other runs' open logs, one early and one later in the list.
    for (int i = 0; i < 300; ++i) Put("WEXAL " + std::to_string(i) + ".txt", "earlier");
    // Both locks are taken before the folder is listed, unlike the one on the new log further
    // down.
    LockingProcess before(folder_ / "WEXAL 7.txt");
    LockingProcess alsoBefore(folder_ / "WEXAL 250.txt");
    ASSERT_TRUE(before.locked());
    ASSERT_TRUE(alsoBefore.locked());
    std::vector<std::wstring> paths;
    for (const auto& entry : storage_.List(folder_.wstring(), L"WEXAL")) {
        paths.push_back((folder_ / entry.name).wstring());
    }
    ASSERT_EQ(paths.size(), 300u);
    // The listing's order depends on the file system, so the locked files are moved to known
    // positions. The ASSERT inside leaves the lambda only, not the test.
    auto moveTo = [&paths](const std::wstring& path, size_t index) {
        auto at = std::find(paths.begin(), paths.end(), path);
        ASSERT_NE(at, paths.end());
        paths.erase(at);
        paths.insert(paths.begin() + static_cast<std::ptrdiff_t>(index), path);
    };
    moveTo(Path("WEXAL 7.txt"), 0);
    moveTo(Path("WEXAL 250.txt"), 100);
    // A run starting after that listing: its new log, listed by a later sweep.
    Put("WEXAL new.txt", "theirs");
    LockingProcess after(folder_ / "WEXAL new.txt");
    ASSERT_TRUE(after.locked());
    // The longer prefix matches the new log alone, so this second listing does not describe the
    // 300 earlier ones again.
    ASSERT_EQ(storage_.List(folder_.wstring(), L"WEXAL new").size(), 1u);
    paths.push_back(Path("WEXAL new.txt"));

    storage_.DeleteUnused(paths, nullptr);
    EXPECT_EQ(Read("WEXAL 7.txt"), "earlier");
    EXPECT_EQ(Read("WEXAL 250.txt"), "earlier");
    EXPECT_EQ(Read("WEXAL new.txt"), "theirs");
    size_t left = 0;
    for (const auto& entry : fs::directory_iterator(folder_)) left += entry.is_regular_file();
    // 301 paths were handed over, and the three locked ones remain.
    EXPECT_EQ(left, 3u) << "every other earlier log is deleted";
}

TEST_F(PosixLogStorageTest, AHeldFolderRemovedAndMadeAgainIsUsedAnew) {
    const fs::path logs = folder_ / "logs";
    fs::create_directories(logs);
    ::chmod(logs.c_str(), 0750);
    // After this check the storage holds the folder and may work through it instead of looking the
    // path up again.
    ASSERT_EQ(storage_.CheckFolder(logs.wstring()), FolderTrust::Trusted);
    // Removed and made again from outside while held.
    fs::remove_all(logs);
    fs::create_directories(logs);
    ::chmod(logs.c_str(), 0750);
    OpenFailure failure = OpenFailure::None;
    // The held folder no longer has a name, and nothing can be created in it. The storage has to
    // notice that and turn to the folder now at the path.
    auto file = storage_.Open((logs / "WEXAL.txt").wstring(), OpenMode::CreateNew, &failure);
    ASSERT_TRUE(file);
    EXPECT_TRUE(fs::exists(logs / "WEXAL.txt"));
    EXPECT_EQ(storage_.CreateFolder((logs / "archive").wstring()), FolderResult::Created);
    EXPECT_TRUE(fs::is_directory(logs / "archive"));
    EXPECT_EQ(storage_.Move((logs / "WEXAL.txt").wstring(), (logs / "archive" / "WEXAL.txt").wstring()),
              MoveResult::Moved);
    // An empty prefix matches any name.
    EXPECT_EQ(storage_.List((logs / "archive").wstring(), L"").size(), 1u);
}

TEST_F(PosixLogStorageTest, FilesAndFoldersAreMadeForTheOwnerAndItsGroup) {
    OpenFailure failure = OpenFailure::None;
    ASSERT_TRUE(Open("WEXAL.txt", OpenMode::CreateNew, &failure));
    ASSERT_EQ(storage_.CreateFolder(Path("archive")), FolderResult::Created);
    // The mask can be read only by setting it, so it is set to 0 and put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // A mask of 022 leaves 0640 and 0750, one of 077 leaves 0600 and 0700.
    EXPECT_EQ(fs::status(folder_ / "WEXAL.txt").permissions(), static_cast<fs::perms>(0640 & ~mask));
    EXPECT_EQ(fs::status(folder_ / "archive").permissions(), static_cast<fs::perms>(0750 & ~mask));
}

TEST_F(PosixLogStorageTest, OnlyARealFolderNoOtherUserCanWriteIsTrusted) {
    fs::create_directories(folder_ / "real");
    ::chmod((folder_ / "real").c_str(), 0750);
    // Points at a folder that passes, to show that the link is judged and not what it leads to.
    fs::create_directory_symlink(folder_ / "real", folder_ / "link");
    Put("file", "x");
    for (const char* name : {"group", "world", "sticky"}) fs::create_directories(folder_ / name);
    ::chmod((folder_ / "group").c_str(), 0770);
    // Another user's group: as root the folder would otherwise be in root's
    // group, whose write the folder rule allows (a user's own group is never
    // root's).
    if (::geteuid() == 0) {
        // An owner of -1 leaves the owner as it is, and just the group changes.
        ASSERT_EQ(::chown((folder_ / "group").c_str(), static_cast<uid_t>(-1), 65534), 0);
    }
    ::chmod((folder_ / "world").c_str(), 0757);
    ::chmod((folder_ / "sticky").c_str(), 01777);
    struct Case {
        const char* name;
        FolderTrust trust;
    } cases[] = {
        {"real", FolderTrust::Trusted},          {"link", FolderTrust::Link},
        {"file", FolderTrust::NotAFolder},       {"missing", FolderTrust::Missing},
        {"group", FolderTrust::WritableByOthers}, {"world", FolderTrust::WritableByOthers},
        {"sticky", FolderTrust::WritableByOthers},
    };
    for (const Case& c : cases) EXPECT_EQ(storage_.CheckFolder(Path(c.name)), c.trust) << c.name;
    // These cases need root, as giving files away does. `real` changes its owner last, because the
    // loop above still expects it to be trusted.
    if (::geteuid() == 0) {
        fs::create_directories(folder_ / "roots-group");
        ::chmod((folder_ / "roots-group").c_str(), 0770);
        EXPECT_EQ(storage_.CheckFolder(Path("roots-group")), FolderTrust::Trusted) << "root's group may write";
        ASSERT_EQ(::chown((folder_ / "real").c_str(), 65534, 65534), 0);
        EXPECT_EQ(storage_.CheckFolder(Path("real")), FolderTrust::ForeignOwner);
    }
}

TEST_F(PosixLogStorageTest, AFolderSwappedForALinkAfterItsCheckDoesNotRedirectTheLog) {
    fs::create_directories(folder_ / "Velmaro" / "Logs");
    fs::create_directories(folder_ / "elsewhere" / "Logs");
    for (const char* name : {"Velmaro", "Velmaro/Logs"}) ::chmod((folder_ / name).c_str(), 0750);
    // The checks come before the swap: they are what makes the storage hold the two folders.
    ASSERT_EQ(storage_.CheckFolder(Path("Velmaro")), FolderTrust::Trusted);
    ASSERT_EQ(storage_.CheckFolder(Path("Velmaro/Logs")), FolderTrust::Trusted);
    // Someone who may write the common folder swaps Velmaro for a link.
    fs::rename(folder_ / "Velmaro", folder_ / "moved");
    fs::create_directory_symlink(folder_ / "elsewhere", folder_ / "Velmaro");

    OpenFailure failure = OpenFailure::None;
    // The path now leads through the link to `elsewhere/Logs`. The open must still succeed, but in
    // the folder that was checked, which has become `moved/Logs`.
    auto file = Open("Velmaro/Logs/WEXAL 2025-07-04_09.05.03.007.txt", OpenMode::CreateNew, &failure);
    ASSERT_TRUE(file);
    ASSERT_EQ(storage_.CreateFolder(Path("Velmaro/Logs/WEXAL Archived Logs")), FolderResult::Created);
    EXPECT_EQ(storage_.Move(Path("Velmaro/Logs/WEXAL 2025-07-04_09.05.03.007.txt"),
                            Path("Velmaro/Logs/WEXAL Archived Logs/WEXAL 2025-07-04_09.05.03.007.txt")),
              MoveResult::Moved);
    EXPECT_TRUE(fs::exists(folder_ / "moved" / "Logs" / "WEXAL Archived Logs" / "WEXAL 2025-07-04_09.05.03.007.txt"));
    // A storage that looked the path up again would have left the log or the archive here.
    EXPECT_TRUE(fs::is_empty(folder_ / "elsewhere" / "Logs"));
    // The one entry is the archive folder, since the log has been moved into it.
    EXPECT_EQ(storage_.List(Path("Velmaro/Logs"), L"").size(), 1u) << "the held folder is the one listed";
}

class PosixNamedEventTest : public ::testing::Test {
protected:
    // The process ID and the low 16 bits of the fixture's address keep runs and tests apart.
    // Repeated calls within a test give the same name, as the address does not change.
    std::wstring Name() const {
        return L"ToolBoxDebug_AlterEvent_" + std::to_wstring(::getpid()) + L"_" +
               std::to_wstring(reinterpret_cast<uintptr_t>(this) & 0xffff) + L"_WEXALTEST";
    }
    // Converts character by character, which is right for the plain ASCII names used here.
    static std::string Narrow(const std::wstring& name) { return std::string(name.begin(), name.end()); }
    // glibc on Linux keeps a named semaphore `/x` as the file `/dev/shm/sem.x`, which lets the
    // tests check its presence, age and owner.
    static std::string File(const std::wstring& name) { return "/dev/shm/sem." + Narrow(name); }
    SystemNamedEvents events_;
};

TEST_F(PosixNamedEventTest, EveryPendingPostIsTakenAtOnce) {
    EventFailure failure = EventFailure::Failed;
    auto event = events_.Create(Name(), &failure);
    ASSERT_TRUE(event);
    EXPECT_FALSE(event->TryTake());
    // Opened without O_CREAT, so this succeeds only if the event really made the semaphore under
    // that name.
    sem_t* other = ::sem_open(("/" + Narrow(Name())).c_str(), 0);
    ASSERT_NE(other, SEM_FAILED);
    // However many posts have piled up, one take must use them up, and the next take finds
    // nothing.
    for (int i = 0; i < 200000; ++i) ::sem_post(other);
    EXPECT_TRUE(event->TryTake());
    EXPECT_FALSE(event->TryTake());
    ::sem_close(other);
    event.reset();
    EXPECT_FALSE(fs::exists(File(Name())));
}

TEST_F(PosixNamedEventTest, ALeftoverOfThisUserIsReusedAndAStrangersNameRefused) {
    const std::string native = "/" + Narrow(Name());
    // Starts at 3, as if posts had been left pending. The reused event must begin with none, so
    // those have to be drained.
    sem_t* leftover = ::sem_open(native.c_str(), O_CREAT | O_EXCL, 0600, 3);
    ASSERT_NE(leftover, SEM_FAILED);
    ::sem_close(leftover);
    EventFailure failure = EventFailure::Failed;
    auto event = events_.Create(Name(), &failure);
    ASSERT_TRUE(event) << "a crashed run's name is this user's to take";
    EXPECT_FALSE(event->TryTake()) << "and starts unsignalled";
    event.reset();

    if (::geteuid() != 0) GTEST_SKIP() << "making a name another user owns needs root";
    // Open to everyone by its mode, subject to the umask, so the refusal has to rest on the owner
    // set below.
    sem_t* strangers = ::sem_open(native.c_str(), O_CREAT | O_EXCL, 0666, 0);
    ASSERT_NE(strangers, SEM_FAILED);
    ::sem_close(strangers);
    ASSERT_EQ(::chown(File(Name()).c_str(), 65534, 65534), 0);
    EXPECT_FALSE(events_.Create(Name(), &failure));
    EXPECT_EQ(failure, EventFailure::NameTaken);
    EXPECT_TRUE(fs::exists(File(Name()))) << "a stranger's name is left alone";
    ::sem_unlink(native.c_str());
}

// A run killed with SIGKILL leaves its name, under a tick count no later run
// takes again: the next run of the same kind removes it, and leaves a live
// run's name (and one made a moment ago) alone.
TEST_F(PosixNamedEventTest, AKilledRunsNameIsRemovedByTheNextAndALiveOnesKept) {
    // The three names differ in the number in the middle and share this process's ID, so they are
    // of the same kind as the name created later.
    const std::wstring killed = L"ToolBoxDebug_AlterEvent_1_" + std::to_wstring(::getpid()) + L"_WEXALTEST";
    const std::wstring fresh = L"ToolBoxDebug_AlterEvent_2_" + std::to_wstring(::getpid()) + L"_WEXALTEST";
    const std::wstring live = L"ToolBoxDebug_AlterEvent_3_" + std::to_wstring(::getpid()) + L"_WEXALTEST";
    for (const std::wstring& name : {killed, fresh}) {
        sem_t* left = ::sem_open(("/" + Narrow(name)).c_str(), O_CREAT | O_EXCL, 0600, 0);
        ASSERT_NE(left, SEM_FAILED);
        ::sem_close(left);
    }
    EventFailure failure = EventFailure::Failed;
    // Made through the events and kept open, unlike the two above, which nobody holds.
    auto running = events_.Create(live, &failure);
    ASSERT_TRUE(running);
    // Both the killed and the live name are made a minute old, so age cannot tell them apart: what
    // saves the live one is that it is still held. `fresh` is not held either and is saved by its
    // age alone.
    const timespec longAgo[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
    for (const std::wstring& name : {killed, live}) {
        ASSERT_EQ(::utimensat(AT_FDCWD, File(name).c_str(), longAgo, 0), 0);
    }

    // Creating another event is what sets off the clean-up of leftovers.
    auto event = events_.Create(Name(), &failure);
    ASSERT_TRUE(event);
    EXPECT_FALSE(fs::exists(File(killed)));
    EXPECT_TRUE(fs::exists(File(live)));
    EXPECT_TRUE(fs::exists(File(fresh))) << "made a moment ago: its run may not hold it yet";
    ::sem_unlink(("/" + Narrow(fresh)).c_str());
}

TEST_F(PosixNamedEventTest, TheSignalSafeHookRemovesHeldNames) {
    EventFailure failure = EventFailure::Failed;
    auto event = events_.Create(Name(), &failure);
    ASSERT_TRUE(event);
    ASSERT_TRUE(fs::exists(File(Name())));
    // Takes no event or storage object, so the held names must be known process-wide. The event is
    // still alive here, and its destructor later finds the name already gone.
    RemoveHeldEventNames();
    EXPECT_FALSE(fs::exists(File(Name())));
}

}  // namespace
}  // namespace wexal::platform
