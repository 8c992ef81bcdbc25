// The Linux .reg store: its file format, its rules for keys, and that
// concurrent writers lose nothing.
#ifndef _WIN32

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/settings_store/registry_file_lock.h"
#include "platform/posix/settings_store/registry_posix.h"
#include "platform/posix/settings_store/registry_sections.h"
#include "platform/posix/settings_store/registry_text.h"
#include "platform/registry_value.h"
#include "unit/maintenance/registry_under_test.h"

namespace wexal::platform {
namespace {

using maintenance::testing::RegistryKind;
using maintenance::testing::RegistryUnderTest;

// Drives the file registry through real .reg files in a test folder and checks what its handles
// return and what bytes are left on disk. A store test writes through a key handle, then reads
// back through a handle, through a fresh registry over the same paths, which stands for another
// process, or as raw text. The lock, update and kill tests rest on one rule: a writer replaces the
// file while it holds a lock on a .lock file beside it, so a reader finds the old or the new text.
// The text and section tests call the parser, writer and scanner on strings.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Truncates and refills an existing file, so its inode stays and a link is followed. The stream is
// a temporary that closes at the end of the statement, so the bytes can be read back at once.
void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(RegistryStore, WritesTheRegFormat) {
    RegistryUnderTest store(RegistryKind::Platform);
    long result = 0;
    // The two ancestors get sections of their own in the file, without values, ahead of the key
    // itself.
    auto key = store.registry().CreateKey(RegistryRoot::CurrentUser, L"Software\\ToolBoxDebug\\WEXAL", true, &result);
    ASSERT_TRUE(key);
    // The values are set in another order than the file lists them: the writer sorts by name,
    // which puts Blob first and TraceLevel last.
    key->SetValue(L"TraceLevel", MakeStringValue(L"TBDOL_TRACE"));
    // 1000 is 0x3e8, written as eight lower-case digits: dword:000003e8.
    key->SetValue(L"MaxLogSize", MakeDwordValue(1000));
    // Covers the escapes: a backslash and a quote each get a backslash before them, while the
    // accented letter is written as its two UTF-8 bytes, c3 a9.
    key->SetValue(L"Path", MakeStringValue(L"C:\\Logs \"x\" \u00e9"));
    RegistryValue binary;
    binary.type = RegistryType::Binary;
    binary.data = {0x01, 0xAB};
    key->SetValue(L"Blob", binary);

    EXPECT_EQ(ReadText(store.folder() / "HKEY_CURRENT_USER.reg"),
              "Windows Registry Editor Version 5.00\n\n"
              "[HKEY_CURRENT_USER\\Software]\n\n"
              "[HKEY_CURRENT_USER\\Software\\ToolBoxDebug]\n\n"
              "[HKEY_CURRENT_USER\\Software\\ToolBoxDebug\\WEXAL]\n"
              "\"Blob\"=hex:01,ab\n"
              "\"MaxLogSize\"=dword:000003e8\n"
              "\"Path\"=\"C:\\\\Logs \\\"x\\\" \xc3\xa9\"\n"
              "\"TraceLevel\"=\"TBDOL_TRACE\"\n\n");
    // A root that was not written to gets no file.
    EXPECT_FALSE(std::filesystem::exists(store.folder() / "HKEY_LOCAL_MACHINE.reg"));
}

TEST(RegistryStore, ReadsWhatRegeditWrites) {
    RegistryUnderTest store(RegistryKind::Platform);
    // Holds forms the store does not write itself: a byte order mark, CRLF line ends, upper-case
    // hex digits, a section whose ancestors have no sections, and a value wrapped over two lines.
    WriteText(store.folder() / "HKEY_CURRENT_USER.reg",
              "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n"
              "; a comment\r\n"
              "[HKEY_CURRENT_USER\\Software\\ToolBoxDebug\\WEXAL]\r\n"
              "\"MaxLogSize\"=dword:000003E8\r\n"
              "@=\"default\"\r\n"
              "\"Long\"=hex(7):41,00,\\\r\n"
              "  00,00,00,00\r\n"
              "\"Dir\"=\"C:\\\\Logs\\\\\"\r\n");
    long result = 0;
    // The path is in lower case and the file's is not; the names queried below differ in case as
    // well.
    auto key = store.registry().OpenKey(RegistryRoot::CurrentUser, L"software\\toolboxdebug\\wexal", false, &result);
    ASSERT_TRUE(key) << result;
    RegistryValue value;
    uint32_t number = 0;
    std::wstring text;
    ASSERT_EQ(key->QueryValue(L"maxlogsize", &value), kRegistryOk);
    EXPECT_TRUE(ReadDwordValue(value, &number));
    EXPECT_EQ(number, 1000u);
    // The empty name stands for the key's default value, which the file writes as @.
    ASSERT_EQ(key->QueryValue(L"", &value), kRegistryOk);
    EXPECT_TRUE(ReadStringValue(value, &text));
    EXPECT_EQ(text, L"default");
    ASSERT_EQ(key->QueryValue(L"Long", &value), kRegistryOk);
    EXPECT_EQ(value.type, RegistryType::MultiString);
    // The wrapped line and its indented continuation join to six bytes: two from the first line
    // and four from the second.
    EXPECT_EQ(value.data, (std::vector<uint8_t>{0x41, 0, 0, 0, 0, 0}));
    ASSERT_EQ(key->QueryValue(L"Dir", &value), kRegistryOk);
    EXPECT_TRUE(ReadStringValue(value, &text));
    // The file holds two backslashes before the closing quote. They are one escaped backslash, so
    // the quote still ends the string.
    EXPECT_EQ(text, L"C:\\Logs\\");
}

TEST(RegistryStore, ACreatedKeyIsKeptOnlyWhenWrittenTo) {
    RegistryUnderTest store(RegistryKind::Platform);
    long result = 0;
    // Asking for a writable handle succeeds before anything is on disk. The key and its ancestors
    // come into being with the first value set through the handle.
    auto key = store.registry().CreateKey(RegistryRoot::LocalMachine, L"SOFTWARE\\Velmaro Inc\\QDL", true, &result);
    ASSERT_TRUE(key);
    EXPECT_FALSE(store.registry().OpenKey(RegistryRoot::LocalMachine, L"SOFTWARE\\Velmaro Inc\\QDL", false, &result));
    EXPECT_EQ(result, kRegistryNotFound);
    // Even the file must not appear, so a program that only opens its keys leaves no trace in the
    // folder.
    EXPECT_FALSE(std::filesystem::exists(store.folder() / "HKEY_LOCAL_MACHINE.reg"));

    // The handle made before the key existed is the one that brings it into being; it need not be
    // opened again.
    ASSERT_EQ(key->SetValue(L"USBCOMP_OVERRIDE", MakeDwordValue(8)), kRegistryOk);
    EXPECT_TRUE(store.registry().OpenKey(RegistryRoot::LocalMachine, L"SOFTWARE\\Velmaro Inc\\QDL", false, &result));
    // A read-only handle refuses writes, as on Windows.
    auto readOnly = store.registry().OpenKey(RegistryRoot::LocalMachine, L"SOFTWARE\\Velmaro Inc\\QDL", false, &result);
    EXPECT_EQ(readOnly->SetValue(L"USBCOMP", MakeDwordValue(9)), kRegistryAccessDenied);
}

TEST(RegistryStore, AFileItCannotReadIsNeverRewritten) {
    RegistryUnderTest store(RegistryKind::Platform);
    // The letters zz are no hex digits, so the parse fails at the value and the store cannot tell
    // what else the file holds.
    const std::string damaged = "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\A]\n\"x\"=dword:zz\n";
    WriteText(store.folder() / "HKEY_LOCAL_MACHINE.reg", damaged);
    long result = 0;
    auto key = store.registry().CreateKey(RegistryRoot::LocalMachine, L"A", true, &result);
    ASSERT_TRUE(key);
    // The handle is given out all the same; the error shows at the write. Writing a tree from a
    // failed parse would drop what the file holds, so its text must stay the same byte for byte.
    EXPECT_NE(key->SetValue(L"y", MakeDwordValue(1)), kRegistryOk);
    EXPECT_EQ(ReadText(store.folder() / "HKEY_LOCAL_MACHINE.reg"), damaged);
}

TEST(RegistryStore, DeletingATreeRemovesEverythingBelowIt) {
    RegistryUnderTest store(RegistryKind::Platform);
    // B2 and BB begin with the same letter as B. A delete that matched paths by their first
    // characters alone, without the separator after B, would take them too.
    store.AddKey(L"A\\B\\C");
    store.AddKey(L"A\\B2");
    store.AddKey(L"A\\BB");
    long result = 0;
    // Opened without write access, yet the deletes below are carried out: removing a subkey does
    // not depend on the access of the parent's handle, whereas setting a value does.
    auto a = store.registry().OpenKey(RegistryRoot::LocalMachine, L"A", false, &result);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->DeleteSubKeyTree(L"b"), kRegistryOk);
    EXPECT_EQ(store.SubKeys(L"A"), (std::vector<std::wstring>{L"B2", L"BB"}));
    EXPECT_FALSE(store.registry().OpenKey(RegistryRoot::LocalMachine, L"A\\B\\C", false, &result));
    // A second delete finds nothing and says so, rather than passing as done.
    EXPECT_EQ(a->DeleteSubKeyTree(L"B"), kRegistryNotFound);
}

TEST(RegistryStore, ConcurrentWritersLoseNothing) {
    RegistryUnderTest store(RegistryKind::Platform);
    constexpr int kWriters = 4;
    constexpr int kValues = 25;
    std::vector<std::thread> writers;
    for (int writer = 0; writer < kWriters; ++writer) {
        // The writer number is captured by value because the loop goes on changing it while the
        // threads run. The store is captured by reference, which holds because the threads are
        // joined before the test ends.
        writers.emplace_back([&store, writer] {
            // Each writer its own registry object, as separate processes would have.
            auto registry = CreateFileRegistry((store.folder() / "HKEY_CURRENT_USER.reg").string(),
                                               (store.folder() / "HKEY_LOCAL_MACHINE.reg").string());
            long result = 0;
            auto key = registry->CreateKey(RegistryRoot::CurrentUser, L"Shared", true, &result);
            for (int index = 0; index < kValues; ++index) {
                // Names run from w0v0 to w3v24, 100 in all, and no two writers share one. Each set
                // has to read the file, add its value and replace the file as one step; if two
                // writers overlapped, the later one would write back a tree without the other's
                // value.
                key->SetValue(L"w" + std::to_wstring(writer) + L"v" + std::to_wstring(index), MakeDwordValue(index));
            }
        });
    }
    // The check has to wait for the last write, or a value still on its way would count as lost.
    for (auto& writer : writers) writer.join();

    long result = 0;
    auto key = store.registry().OpenKey(RegistryRoot::CurrentUser, L"Shared", false, &result);
    ASSERT_TRUE(key);
    for (int writer = 0; writer < kWriters; ++writer) {
        for (int index = 0; index < kValues; ++index) {
            RegistryValue value;
            EXPECT_EQ(key->QueryValue(L"w" + std::to_wstring(writer) + L"v" + std::to_wstring(index), &value),
                      kRegistryOk);
        }
    }
    // A finished write has renamed or removed its temporary, so no such name may remain beside the
    // store files.
    for (const auto& entry : std::filesystem::directory_iterator(store.folder())) {
        EXPECT_EQ(entry.path().string().find(".tmp."), std::string::npos) << "left behind: " << entry.path();
    }
}

// CreateFileRegistry takes the user file first and the machine file second. Both are plain
// strings, so swapping them compiles and makes each root read the other's file.
std::string MachineFile(const RegistryUnderTest& store) { return (store.folder() / "HKEY_LOCAL_MACHINE.reg").string(); }
std::string UserFile(const RegistryUnderTest& store) { return (store.folder() / "HKEY_CURRENT_USER.reg").string(); }

// Gives one code for both steps: the error of CreateKey when there is no handle, otherwise the
// result of SetValue. Inside an open update of the same registry, success means the change was
// taken into the update and not that it is in the file.
long SetMachineDword(Registry& registry, const std::wstring& path, const std::wstring& name, uint32_t number) {
    long result = 0;
    auto key = registry.CreateKey(RegistryRoot::LocalMachine, path, true, &result);
    return key ? key->SetValue(name, MakeDwordValue(number)) : result;
}

// The number the key holds as the handle reads it, or -1 when it finds none.
long long ReadDword(RegistryKey* key, const std::wstring& name) {
    RegistryValue value;
    uint32_t number = 0;
    if (!key || key->QueryValue(name, &value) != kRegistryOk || !ReadDwordValue(value, &number)) return -1;
    return number;
}

// The number a fresh reader finds, or -1 when it finds none.
long long ReadMachineDword(const RegistryUnderTest& store, const std::wstring& path, const std::wstring& name) {
    // A new registry has no handles or open update of its own, so this sees what is in the file,
    // as another process would.
    auto registry = CreateFileRegistry(UserFile(store), MachineFile(store));
    long result = 0;
    return ReadDword(registry->OpenKey(RegistryRoot::LocalMachine, path, false, &result).get(), name);
}

// Matches the marker anywhere in the name, since the store file's name comes before it and a
// varying ending after it.
std::vector<std::string> Temporaries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".tmp.") != std::string::npos) names.push_back(name);
    }
    return names;
}

// Holds the store file's lock from another open file, as another process would.
class HeldLock {
public:
    explicit HeldLock(const std::string& storeFile) {
        // The lock is on a file beside the store file, because a write puts a new file under the
        // store's name and a lock on the old inode would then guard nothing. O_CREAT covers a
        // store that has not been written yet.
        fd_ = ::open((storeFile + ".lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
        // An flock lock belongs to the open file, not to the process, so this one conflicts with
        // the registry's own lock although both are taken in the same process.
        EXPECT_EQ(::flock(fd_, LOCK_EX), 0);
    }
    // Closing the one descriptor of this open file also releases its lock.
    ~HeldLock() { ::close(fd_); }

private:
    int fd_ = -1;
};

TEST(RegistryStore, TemporariesOfDeadWritersNeverBlockAWrite) {
    RegistryUnderTest store(RegistryKind::Platform);
    // What writers killed mid-write leave: the old per-process name (which
    // blocked every later run with the same process ID) and a mkstemp one.
    const std::string stale[] = {MachineFile(store) + ".tmp." + std::to_string(::getpid()) + ".0",
                                 MachineFile(store) + ".tmp.Ab12Cd"};
    // The text stops inside a section line, as a write cut short would leave it. Taking it for the
    // store file would fail the parse or lose keys.
    for (const std::string& name : stale) WriteText(name, "Windows Registry Editor Version 5.00\n\n[HKEY_LOC");
    EXPECT_EQ(SetMachineDword(store.registry(), L"SOFTWARE\\Velmaro Inc\\QDL", L"USBCOMP_OVERRIDE", 8), kRegistryOk);
    EXPECT_EQ(ReadMachineDword(store, L"SOFTWARE\\Velmaro Inc\\QDL", L"USBCOMP_OVERRIDE"), 8);
    // The write that succeeded has also cleared the leftovers of both kinds.
    EXPECT_TRUE(Temporaries(store.folder()).empty());
}

TEST(RegistryStore, AWriterKilledAtAnyMomentLeavesTheOldOrTheNewFile) {
    RegistryUnderTest store(RegistryKind::Platform);
    // A file of some size, so the kills land inside the write as well.
    for (int key = 0; key < 400; ++key) {
        // Each call rewrites the file, so it grows to 400 keys, numbered 0 to 399. The last one is
        // looked for after every kill.
        ASSERT_EQ(SetMachineDword(store.registry(), L"Padding\\Key" + std::to_wstring(key), L"Value", key), kRegistryOk);
    }
    ASSERT_EQ(SetMachineDword(store.registry(), L"Counter", L"Value", 0), kRegistryOk);
    // A fixed seed gives the same row of pauses in each run with the same library.
    std::mt19937 random(12345);
    // The pause is between 0 and 3000 microseconds, so some kills come before the child has begun
    // to write and others during or after the write.
    std::uniform_int_distribution<int> pause(0, 3000);
    for (uint32_t round = 1; round <= 200; ++round) {
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        // The child leaves through _exit, which runs no destructors and no exit handlers, so what
        // it copied from the parent, such as the test's store object, is not torn down twice.
        if (writer == 0) {
            auto registry = CreateFileRegistry(UserFile(store), MachineFile(store));
            SetMachineDword(*registry, L"Counter", L"Value", round);
            ::_exit(0);
        }
        ::usleep(static_cast<useconds_t>(pause(random)));
        ::kill(writer, SIGKILL);
        ::waitpid(writer, nullptr, 0);

        // The child has been waited for, so it is gone and the system has dropped its lock. In
        // round 5 the file may say 4, when the kill came before the replacement, or 5, when it
        // came after.
        const long long found = ReadMachineDword(store, L"Counter", L"Value");
        ASSERT_TRUE(found == round - 1 || found == round) << "round " << round << " found " << found;
        // The counter alone could survive a file that lost its other keys, so the last padding key
        // is checked too.
        ASSERT_EQ(ReadMachineDword(store, L"Padding\\Key399", L"Value"), 399);
        // The next write succeeds and is the new old value.
        auto registry = CreateFileRegistry(UserFile(store), MachineFile(store));
        // Sets the counter to this round whatever the child managed. Without it a child killed
        // early would leave 4 after round 5, and round 6, which allows 5 or 6, would fail. It also
        // shows that a dead writer leaves nothing that holds up the next one.
        ASSERT_EQ(SetMachineDword(*registry, L"Counter", L"Value", round), kRegistryOk) << "round " << round;
    }
    // The last write was an undisturbed one, so it has cleared whatever the killed children left.
    EXPECT_TRUE(Temporaries(store.folder()).empty());
}

TEST(RegistryStore, AHeldLockFailsWritesAfterTheWaitAndLeavesTheFile) {
    RegistryUnderTest store(RegistryKind::Platform);
    ASSERT_EQ(SetMachineDword(store.registry(), L"QDL", L"USBCOMP", 9), kRegistryOk);
    // Taken before the lock, to show later that the refused write changed no byte.
    const std::string before = ReadText(MachineFile(store));
    {
        HeldLock held(MachineFile(store));
        // The writer gives up after its wait and returns kStoreBusy; it neither blocks for good
        // nor writes without the lock.
        EXPECT_EQ(SetMachineDword(store.registry(), L"QDL", L"USBCOMP", 6), kStoreBusy);
        long result = 0;
        // An update takes the same lock when it begins, so the refusal comes here and not at its
        // commit.
        EXPECT_EQ(store.registry().BeginUpdate(RegistryRoot::LocalMachine, &result), nullptr);
        EXPECT_EQ(result, kStoreBusy);
        // Readers do not wait: the file is whole at every moment.
        EXPECT_EQ(ReadMachineDword(store, L"QDL", L"USBCOMP"), 9);
    }
    EXPECT_EQ(ReadText(MachineFile(store)), before);
    // The block above has ended and released the lock, so the same write now goes through. The
    // earlier refusal has left nothing behind in the registry.
    EXPECT_EQ(SetMachineDword(store.registry(), L"QDL", L"USBCOMP", 6), kRegistryOk);
}

TEST(RegistryStore, AnUpdateKeepsOtherWritersOutUntilItCommits) {
    RegistryUnderTest store(RegistryKind::Platform);
    // AddKey leaves a DWORD named Marker with the value 1 in the key; the reads below use it to
    // tell whether the key is there.
    store.AddKey(L"usbflags\\A");
    store.AddKey(L"usbflags\\B");
    long result = 0;
    // From here until the commit this registry holds the machine file's lock, and its changes
    // gather in memory.
    auto update = store.registry().BeginUpdate(RegistryRoot::LocalMachine, &result);
    ASSERT_TRUE(update) << result;
    auto usbflags = store.registry().OpenKey(RegistryRoot::LocalMachine, L"usbflags", false, &result);
    ASSERT_TRUE(usbflags);
    // The delete goes into the open update although it is made through an ordinary key handle:
    // handles of the same registry take part in its update.
    EXPECT_EQ(usbflags->DeleteSubKey(L"A"), kRegistryOk);
    std::wstring name;
    EXPECT_EQ(usbflags->EnumSubKey(0, &name), kRegistryOk);
    EXPECT_EQ(name, L"B");  // this registry sees its own change at once
    // Another writer waits for the lock; readers elsewhere see the old file.
    auto other = CreateFileRegistry(UserFile(store), MachineFile(store));
    // The other registry has its own open lock file, so it has to wait like another process and
    // ends with kStoreBusy.
    EXPECT_EQ(SetMachineDword(*other, L"usbflags\\C", L"Marker", 1), kStoreBusy);
    // The uncommitted delete is not in the file yet, so a fresh reader still finds A. Readers take
    // no lock, so the open update does not hold them up.
    EXPECT_EQ(ReadMachineDword(store, L"usbflags\\A", L"Marker"), 1);
    EXPECT_EQ(update->Commit(), kRegistryOk);
    // The commit puts the delete into the file: A is gone for a fresh reader and B, which the
    // update did not touch, is still there.
    EXPECT_EQ(ReadMachineDword(store, L"usbflags\\A", L"Marker"), -1);
    EXPECT_EQ(ReadMachineDword(store, L"usbflags\\B", L"Marker"), 1);

    // Dropped without a commit, an update changes nothing.
    update = store.registry().BeginUpdate(RegistryRoot::LocalMachine, &result);
    // The committed update was still alive when this one began, since the assignment destroys the
    // old object afterwards; a committed update must not stand in the way of the next.
    ASSERT_TRUE(update);
    // Success here means that the open update has taken the change. It reaches the file only with
    // a commit, which does not follow.
    EXPECT_EQ(SetMachineDword(store.registry(), L"usbflags\\D", L"Marker", 1), kRegistryOk);
    // Destroying the update throws its changes away, so the key D that was just set must not be
    // found.
    update.reset();
    EXPECT_EQ(ReadMachineDword(store, L"usbflags\\D", L"Marker"), -1);
}

TEST(RegistryStore, DeletingAKeyThatHasSubkeysIsRefusedAsOnWindows) {
    RegistryUnderTest store(RegistryKind::Platform);
    store.AddKey(L"A\\B\\C");
    long result = 0;
    auto a = store.registry().OpenKey(RegistryRoot::LocalMachine, L"A", false, &result);
    ASSERT_TRUE(a);
    // DeleteSubKey takes a key without subkeys only; DeleteSubKeyTree is the call that removes a
    // whole branch.
    EXPECT_EQ(a->DeleteSubKey(L"B"), kRegistryAccessDenied);
    // The refused delete must not have removed a part of the branch either.
    EXPECT_EQ(ReadMachineDword(store, L"A\\B\\C", L"Marker"), 1);
    auto b = store.registry().OpenKey(RegistryRoot::LocalMachine, L"A\\B", false, &result);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->DeleteSubKey(L"C"), kRegistryOk);
    // The same call that was refused above succeeds once C is gone, which shows that the subkey
    // was the reason.
    EXPECT_EQ(a->DeleteSubKey(L"B"), kRegistryOk);
    EXPECT_EQ(a->DeleteSubKey(L"B"), kRegistryNotFound);
}

// The machine file holding only K with V, written directly as another
// writer (or an editor, in place: same inode, same size) would.
void WriteMachineV(const RegistryUnderTest& store, int digit) {
    char bytes[128];
    // The text is 80 characters, so it fits the buffer. The digit has to be 0 to 9: a second one
    // would make the number nine digits long and change the file's size, which callers want to
    // stay the same.
    std::snprintf(bytes, sizeof bytes,
                  "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\K]\n\"V\"=dword:0000000%d\n", digit);
    WriteText(MachineFile(store), bytes);
}

TEST(RegistryStore, ReadsFollowEveryChangeOfTheFile) {
    // A writable handle reads the file at every call (a read-only one keeps
    // what it read; see the test below).
    RegistryUnderTest store(RegistryKind::Platform);
    WriteMachineV(store, 1);
    long result = 0;
    // Asks for write access, which is what makes the handle look at the file at each call.
    auto key = store.registry().OpenKey(RegistryRoot::LocalMachine, L"K", true, &result);
    ASSERT_TRUE(key);
    for (int digit = 2; digit <= 4; ++digit) {
        // Size and inode stay the same and the writes may follow each other closely, so a store
        // that judged by size or inode alone would go on giving the old digit.
        WriteMachineV(store, digit);
        EXPECT_EQ(ReadDword(key.get(), L"V"), digit);
    }
    std::filesystem::remove(MachineFile(store));
    RegistryValue value;
    // With the file gone the value is gone too; the handle must not fall back on the 4 it read
    // last.
    EXPECT_EQ(key->QueryValue(L"V", &value), kRegistryNotFound);
}

TEST(RegistryStore, AReadOnlyHandleKeepsWhatItReadUntilThisProcessChangesTheStore) {
    // The logger opens its keys read-only and reads some 70 values from
    // each: a handle looks at the file once, at its first read. What this
    // process changes reaches every handle; what another writer changes
    // reaches the handles opened (or first read) after it.
    struct Case {
        // The first handle is read once before the change, the others only after it. An expected
        // pair such as 1 and 2 means that the first keeps the old value while the others see the
        // new one.
        const char* name;
        std::function<void(RegistryUnderTest&)> change;
        long long readByOpenHandle;  // -1: no value
        // Holds for two handles: one opened before the change but not yet read, and one opened
        // after it.
        long long readByNewHandle;
    };
    // Gives a writable handle of its own for each change, so the handles under test are not the
    // ones that make it. An empty path gives the root key.
    auto machineKey = [](RegistryUnderTest& store, const std::wstring& path) {
        long result = 0;
        return store.registry().CreateKey(RegistryRoot::LocalMachine, path, true, &result);
    };
    // Makes the change through an ordinary handle while an update is open. Without a commit the
    // update is dropped when the lambda returns. ASSERT_TRUE leaves this lambda and not the test,
    // which is why the lambda returns nothing.
    auto setInUpdate = [&](RegistryUnderTest& store, bool commit) {
        long result = 0;
        auto update = store.registry().BeginUpdate(RegistryRoot::LocalMachine, &result);
        ASSERT_TRUE(update) << result;
        EXPECT_EQ(machineKey(store, L"K")->SetValue(L"V", MakeDwordValue(2)), kRegistryOk);
        if (commit) {
            EXPECT_EQ(update->Commit(), kRegistryOk);
        }
    };
    // The cases fall into two groups. Changes made through this registry show in a handle that has
    // already read; changes made to the file behind its back do not, so there the first number
    // stays 1.
    const Case cases[] = {
        {"set through another handle",
         [&](RegistryUnderTest& store) {
             EXPECT_EQ(machineKey(store, L"K")->SetValue(L"V", MakeDwordValue(2)), kRegistryOk);
         },
         2, 2},
        {"deleted through another handle",
         [&](RegistryUnderTest& store) { EXPECT_EQ(machineKey(store, L"K")->DeleteValue(L"V"), kRegistryOk); }, -1, -1},
        {"key deleted through its parent",
         [&](RegistryUnderTest& store) { EXPECT_EQ(machineKey(store, L"")->DeleteSubKeyTree(L"K"), kRegistryOk); }, -1,
         -1},
        {"set in an update that commits", [&](RegistryUnderTest& store) { setInUpdate(store, true); }, 2, 2},
        {"set in an update that is dropped", [&](RegistryUnderTest& store) { setInUpdate(store, false); }, 1, 1},
        {"file edited in place by another writer", [](RegistryUnderTest& store) { WriteMachineV(store, 2); }, 1, 2},
        {"file replaced by another writer",
         [](RegistryUnderTest& store) {
             // The old file keeps its inode under another name and the next call creates a new
             // one, unlike the edit in place of the case before.
             std::filesystem::rename(MachineFile(store), MachineFile(store) + ".old");
             WriteMachineV(store, 2);
         },
         1, 2},
        {"file removed by another writer",
         [](RegistryUnderTest& store) { std::filesystem::remove(MachineFile(store)); }, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each case, so no change carries over to the next.
        RegistryUnderTest store(RegistryKind::Platform);
        WriteMachineV(store, 1);
        long result = 0;
        // Neither handle has write access, and opening them does not count as a read: the handles
        // differ only in that the first is queried before the change.
        auto open = store.registry().CreateKey(RegistryRoot::LocalMachine, L"K", false, &result);
        auto unread = store.registry().CreateKey(RegistryRoot::LocalMachine, L"K", false, &result);
        ASSERT_TRUE(open && unread);
        // This first read fixes what the handle will answer until this process changes the store.
        ASSERT_EQ(ReadDword(open.get(), L"V"), 1);
        c.change(store);
        // In the dropped update both numbers are 1: the change was seen by nobody once the update
        // was gone, and the handle must not hold on to it.
        EXPECT_EQ(ReadDword(open.get(), L"V"), c.readByOpenHandle);
        EXPECT_EQ(ReadDword(unread.get(), L"V"), c.readByNewHandle);
        auto fresh = store.registry().CreateKey(RegistryRoot::LocalMachine, L"K", false, &result);
        EXPECT_EQ(ReadDword(fresh.get(), L"V"), c.readByNewHandle);
    }
}

TEST(RegistryStore, CommentsSurviveARewrite) {
    RegistryUnderTest store(RegistryKind::Platform);
    // One comment ends in a backslash. Comments are not continued, so the Tools value on the line
    // after it has to survive as a value and not become part of the comment.
    WriteText(MachineFile(store),
              "; Station 12: keep the override while the line runs firmware B.\r\n"
              "Windows Registry Editor Version 5.00\r\n\r\n"
              "; installer's keys\r\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmaro Inc\\QDL]\r\n"
              "; do not change by hand\r\n"
              "\"USBCOMP\"=dword:00000009\r\n"
              "  ; path C:\\Tools\\\r\n"
              "\"Tools\"=\"C:\\\\Tools\"\r\n"
              "; end of file\r\n");
    // Adding one value rewrites the whole file, so everything else has to come out of the parsed
    // tree, comments included.
    ASSERT_EQ(SetMachineDword(store.registry(), L"SOFTWARE\\Velmaro Inc\\QDL", L"USBCOMP_OVERRIDE", 8), kRegistryOk);
    // Line ends become LF, and the missing ancestors get sections. Values are sorted, so Tools now
    // precedes USBCOMP, and each comment moves with the value or section it stood above. The last
    // comment has nothing after it and stays at the end.
    EXPECT_EQ(ReadText(MachineFile(store)),
              "; Station 12: keep the override while the line runs firmware B.\n"
              "Windows Registry Editor Version 5.00\n\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmaro Inc]\n\n"
              "; installer's keys\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmaro Inc\\QDL]\n"
              "  ; path C:\\Tools\\\n"
              "\"Tools\"=\"C:\\\\Tools\"\n"
              "; do not change by hand\n"
              "\"USBCOMP\"=dword:00000009\n"
              "\"USBCOMP_OVERRIDE\"=dword:00000008\n\n"
              "; end of file\n");
}

TEST(RegistryStore, NewFilesAndRewritesKeepTheirPermissions) {
    RegistryUnderTest store(RegistryKind::Platform);
    ASSERT_EQ(SetMachineDword(store.registry(), L"K", L"V", 1), kRegistryOk);
    long result = 0;
    auto user = store.registry().CreateKey(RegistryRoot::CurrentUser, L"K", true, &result);
    ASSERT_EQ(user->SetValue(L"V", MakeDwordValue(1)), kRegistryOk);
    struct stat info {};
    ASSERT_EQ(::stat(MachineFile(store).c_str(), &info), 0);
    // The mask keeps the permission bits and drops the file type. A new machine file can be read
    // by all users, a new user file by its owner only.
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    ASSERT_EQ(::stat(UserFile(store).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    // 0640 is neither of the two modes a new file gets, so a rewrite that fell back to a default
    // would show.
    ASSERT_EQ(::chmod(MachineFile(store).c_str(), 0640), 0);
    if (::geteuid() == 0) {
        // Only root may give a file away. Other runs still check that the owner and group stay as
        // they were.
        ASSERT_EQ(::chown(MachineFile(store).c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(::stat(MachineFile(store).c_str(), &info), 0);
    // Read back after the chown, so the comparison holds both for root and for other users.
    const uid_t owner = info.st_uid;
    const gid_t group = info.st_gid;
    ASSERT_EQ(SetMachineDword(store.registry(), L"K", L"V", 2), kRegistryOk);
    ASSERT_EQ(::stat(MachineFile(store).c_str(), &info), 0);
    // A write puts a new file in the old one's place, and a new file would have the writer's owner
    // and a default mode, so the store has to carry all three over.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(info.st_uid, owner);
    EXPECT_EQ(info.st_gid, group);
    EXPECT_EQ(ReadMachineDword(store, L"K", L"V"), 2);
}

TEST(RegistryStore, AReadOnlyFileIsNotRewritten) {
    RegistryUnderTest store(RegistryKind::Platform);
    ASSERT_EQ(SetMachineDword(store.registry(), L"K", L"V", 1), kRegistryOk);
    // Replacing a file by rename needs write access to its folder, not to the file, so the system
    // would let it happen; the store has to respect the file's mode itself.
    ASSERT_EQ(::chmod(MachineFile(store).c_str(), 0444), 0);
    const std::string before = ReadText(MachineFile(store));
    EXPECT_EQ(SetMachineDword(store.registry(), L"K", L"V", 2), kRegistryAccessDenied);
    EXPECT_EQ(ReadText(MachineFile(store)), before);
    // The refused write must not leave its temporary behind.
    EXPECT_TRUE(Temporaries(store.folder()).empty());
}

TEST(RegistryStore, ALinkedFileIsWrittenThroughToItsTarget) {
    RegistryUnderTest store(RegistryKind::Platform);
    const std::filesystem::path shared = store.folder() / "shared";
    std::filesystem::create_directories(shared);
    WriteText(shared / "machine.reg", "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\K]\n\"V\"=dword:00000001\n");
    // The target is relative, so it is resolved from the folder that holds the link and not from
    // the working directory.
    std::filesystem::create_symlink("shared/machine.reg", MachineFile(store));
    ASSERT_EQ(SetMachineDword(store.registry(), L"K", L"V", 2), kRegistryOk);
    // A rename onto the link's own name would replace the link with a plain file and leave the
    // target at 1, so the store has to resolve the link first and write at the target.
    EXPECT_TRUE(std::filesystem::is_symlink(MachineFile(store)));
    EXPECT_NE(ReadText(shared / "machine.reg").find("\"V\"=dword:00000002"), std::string::npos);

    // A link that leads nowhere is refused, and stays as it was.
    std::filesystem::remove(MachineFile(store));
    std::filesystem::create_symlink("shared/missing.reg", MachineFile(store));
    // The target does not exist. The write is refused instead of creating a file where the link
    // points or replacing the link.
    EXPECT_EQ(SetMachineDword(store.registry(), L"K", L"V", 3), kRegistryAccessDenied);
    EXPECT_TRUE(std::filesystem::is_symlink(MachineFile(store)));
    EXPECT_FALSE(std::filesystem::exists(shared / "missing.reg"));
}

TEST(RegistryStore, ARootRunWritesNoFolderOtherUsersCanChange) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs a run as root";
    struct Case {
        const char* name;
        mode_t mode;
        uid_t owner;
        gid_t group;
        long result;
    };
    // GroupWritable has group 65534, whose members could change the folder. OwnedByAUser is
    // refused although 0755 lets only the owner write, because that owner is not root. The sticky
    // bit of 01777 does not make a world-writable folder acceptable.
    for (const Case& c : {Case{"WorldWritable", 01777, 0, 0, kRegistryAccessDenied},
                          Case{"GroupWritable", 0775, 0, 65534, kRegistryAccessDenied},
                          Case{"OwnedByAUser", 0755, 65534, 0, kRegistryAccessDenied},
                          Case{"RootsOwn", 0755, 0, 0, kRegistryOk}}) {
        SCOPED_TRACE(c.name);
        RegistryUnderTest store(RegistryKind::Platform);
        // RegistryUnderTest makes the folder with an owner and mode of its own, so both are set
        // before the first write.
        ASSERT_EQ(::chown(store.folder().c_str(), c.owner, c.group), 0);
        ASSERT_EQ(::chmod(store.folder().c_str(), c.mode), 0);
        EXPECT_EQ(SetMachineDword(store.registry(), L"K", L"V", 1), c.result);
        // A refused write must not have created the file either.
        EXPECT_EQ(std::filesystem::exists(MachineFile(store)), c.result == kRegistryOk);
    }
}

TEST(RegistryStore, NamesAreKeptExactlyOrRefused) {
    RegistryUnderTest store(RegistryKind::Platform);
    store.AddKey(L"A\\B\\C");
    long result = 0;
    // U+0001 once compared equal to the separator; a NUL cannot be written.
    for (const std::wstring& bad : {std::wstring(L"A\u0001B"), std::wstring(L"A\0B", 3), std::wstring(L"A\nB"),
                                    std::wstring(1, static_cast<wchar_t>(0xDC80))}) {
        // A bad name is refused when the handle is asked for, with kRegistryInvalidName, and not
        // at a later write as with a damaged file.
        EXPECT_FALSE(store.registry().CreateKey(RegistryRoot::LocalMachine, bad, true, &result));
        EXPECT_EQ(result, kRegistryInvalidName);
        EXPECT_FALSE(store.registry().OpenKey(RegistryRoot::LocalMachine, bad, false, &result));
    }
    auto a = store.registry().OpenKey(RegistryRoot::LocalMachine, L"A", true, &result);
    ASSERT_TRUE(a);
    // A line break inside a value name would end the line in the file and turn its rest into
    // another entry.
    EXPECT_EQ(a->SetValue(std::wstring(L"x\ny"), MakeDwordValue(1)), kRegistryInvalidName);
    // The length 3 keeps the NUL and what follows it; without it the string would end at x, which
    // is a valid name.
    EXPECT_EQ(a->SetValue(std::wstring(L"x\0y", 3), MakeDwordValue(1)), kRegistryInvalidName);
    // Names the store keeps read back exactly, quotes, backslashes and all.
    const std::wstring odd = L"tab\there \"quoted\" back\\slash ]\u00e9\U0001F600";
    ASSERT_EQ(a->SetValue(odd, MakeDwordValue(7)), kRegistryOk);
    // Read through a new registry, so the name has been through the file's escapes and UTF-8 and
    // back.
    auto fresh = CreateFileRegistry(UserFile(store), MachineFile(store));
    auto again = fresh->OpenKey(RegistryRoot::LocalMachine, L"A", false, &result);
    ASSERT_TRUE(again);
    RegistryValue value;
    EXPECT_EQ(again->QueryValue(odd, &value), kRegistryOk);
    // None of the refused names has turned into a subkey of A, and the odd name was stored as a
    // value, so B is still the only one.
    EXPECT_EQ(store.SubKeys(L"A"), std::vector<std::wstring>{L"B"});
}

TEST(RegistryText, ParseWriteParseGivesTheSameTree) {
    // Each text parses, writes, and parses again to the same text.
    const char* texts[] = {
        "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\A\\\\B]\n\"v\"=hex(2):41,00,00,00\n",
        "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\A]\n; c \\\n[HKEY_LOCAL_MACHINE\\B]\n",
        "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE]\n; root comment\n@=\"x\\\"y\"\n",
        "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\A\tB]\n\"a\rb\"=\"line\rbreak\"\n",
        "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\\xff\xfe]\n; x\r\r\n\"d\"=dword:1\n",
        "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\A]\n;gone\n\"v\"=dword:1\n\"v\"=-\n",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        RegistryTree first;
        size_t badLine = 0;
        // The line number of a failed parse is printed with the failure, to show which line of the
        // sample was not understood.
        ASSERT_TRUE(ParseRegistryText(text, RegistryRoot::LocalMachine, &first, &badLine)) << badLine;
        const std::string written = WriteRegistryText(first, RegistryRoot::LocalMachine);
        RegistryTree second;
        ASSERT_TRUE(ParseRegistryText(written, RegistryRoot::LocalMachine, &second, &badLine)) << written;
        // The two written texts are compared, not the sample itself: the writer adds blank lines,
        // sorts and changes spellings, so the first writing differs from the sample. From then on
        // nothing may change.
        EXPECT_EQ(WriteRegistryText(second, RegistryRoot::LocalMachine), written);
        // Equal texts alone would not show a key that the first writing left out, so the numbers
        // of keys are compared as well.
        EXPECT_EQ(first.keys.size(), second.keys.size());
    }
    // A name with a NUL would merge with the separator: the file is refused.
    RegistryTree tree;
    size_t badLine = 0;
    EXPECT_FALSE(ParseRegistryText(std::string("Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\A\0B]\n", 47),
                                   RegistryRoot::LocalMachine, &tree, &badLine));
}

// regedit wraps a long value at about 80 columns, each line but the last
// ending in a backslash: a 240 KB value is some 10,000 continued lines.
TEST(RegistryText, ALongWrappedValueReadsWholeAndEndsWhereItsLastLineDoes) {
    std::vector<uint8_t> data(240 * 1024);
    // Multiplying by 7 runs through all 256 byte values before it repeats, so a byte lost or
    // doubled at a line break shifts the rest and shows in the comparison.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
    std::string text = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\A]\r\n\"Big\"=hex:";
    for (size_t i = 0; i < data.size(); ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x", data[i]);
        text += hex;
        // The last byte gets neither a comma nor a backslash, which is what ends the value.
        if (i + 1 == data.size()) break;
        text += ",";
        // Breaks the line after the bytes at 24, 49 and so on, 25 to a line. 245,760 bytes give
        // 9,830 continued lines.
        if (i % 25 == 24) text += "\\\r\n  ";
    }
    // A quoted backslash at a line's end continues nothing.
    text += "\r\n\"Dir\"=\"C:\\\\\"\r\n\"Next\"=dword:00000001\r\n";
    RegistryTree tree;
    size_t badLine = 0;
    ASSERT_TRUE(ParseRegistryText(text, RegistryRoot::LocalMachine, &tree, &badLine)) << badLine;
    // Find takes the path below the root, without the HKEY_LOCAL_MACHINE that the section line
    // has.
    const RegistryKeyEntry* entry = tree.Find(L"A");
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->values.count(L"Big"), 1u);
    EXPECT_EQ(entry->values.at(L"Big").data, data);
    std::wstring dir;
    ASSERT_TRUE(ReadStringValue(entry->values.at(L"Dir"), &dir));
    // The line ends in an escaped backslash and a quote, so the value is complete there.
    EXPECT_EQ(dir, L"C:\\");
    // Had the Dir line been taken as continued, Next would have become part of it and be missing
    // here.
    EXPECT_EQ(entry->values.count(L"Next"), 1u);
}

// Each key brings every ancestor along: a key 8,000 levels deep in a 16 KB
// file would make 8,000 keys of paths up to 16 KB each. Deeper than
// RegCreateKeyEx allows, or past the memory the file's size grants, a
// section is left out with its values; the rest of the file is read.
TEST(RegistryText, KeysTooDeepOrTooManyForTheFilesSizeAreLeftOutAndTheRestRead) {
    // The top name counts as the first level, so the loop starts at 1: a depth of 3 under A gives
    // A\k\k.
    auto deepKey = [](const std::string& top, size_t depth) {
        std::string path = top;
        for (size_t level = 1; level < depth; ++level) path += "\\k";
        return path;
    };
    auto section = [](const std::string& path) { return "[HKEY_LOCAL_MACHINE\\" + path + "]\n\"v\"=dword:00000001\n"; };
    struct Case {
        const char* name;
        std::string sections;
        bool partial;
    };
    std::string manyDeep;
    // 500 levels are within the depth limit, so this case meets the memory limit. 200 tops make
    // 100,000 keys with paths of about 500 characters; at four bytes per wchar_t that is some 200
    // MB from a file of about 200 KB.
    for (int top = 0; top < 200; ++top) manyDeep += section(deepKey("T" + std::to_string(top), 500));
    // 512 levels are the last depth that is read and 513 the first that is left out.
    const Case cases[] = {
        {"512 levels", section(deepKey("A", 512)), false},
        {"513 levels", section(deepKey("A", 513)), true},
        {"8,000 levels", section(deepKey("A", 8000)), true},
        {"200 keys 500 levels deep, each under a key of its own", manyDeep, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The section Kept comes after the others, so finding it shows that the parse went on past
        // what it left out.
        const std::string text = "Windows Registry Editor Version 5.00\n\n" + c.sections + section("Kept");
        RegistryTree tree;
        size_t badLine = 0;
        bool partial = false;
        // A file read in part still counts as parsed; the flag is how the caller learns that
        // sections are missing.
        ASSERT_TRUE(ParseRegistryText(text, RegistryRoot::LocalMachine, &tree, &badLine, &partial)) << badLine;
        EXPECT_EQ(partial, c.partial);
        ASSERT_NE(tree.Find(L"Kept"), nullptr);
        EXPECT_EQ(tree.Find(L"Kept")->values.count(L"v"), 1u);
        size_t pathBytes = 0;
        for (const auto& [path, entry] : tree.keys) pathBytes += path.size() * sizeof(wchar_t);
        // Adds up the path text the tree really holds, ancestors included, and compares it with
        // the budget for a file of this size.
        EXPECT_LE(pathBytes, RegistryKeyBudget(text.size()));
    }
}

TEST(RegistrySections, ReadingOneKeyAgreesWithTheWholeParse) {
    // Deletions of the key and of an ancestor, a section named twice in
    // other spellings, doubled separators, a non-ASCII name, the root; runs
    // of sections that begin alike, where one ruled out is followed by
    // others that begin as it did up to a byte or two.
    const std::string text =
        "\xEF\xBB\xBF; station file\r\nWindows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_LOCAL_MACHINE]\r\n\"r\"=dword:00000001\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\ToolBoxDebug]\r\n\"TraceLevel\"=\"TBDOL_ERROR\"\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\r\n\"x\"=dword:00000002\r\n"
        "[-HKEY_LOCAL_MACHINE\\software]\r\n"
        "[HKEY_LOCAL_MACHINE\\\\software\\\\toolboxdebug\\]\r\n\"MaxLogSize\"=dword:000003e8\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\ToolBoxDebug\\WEXAL]\r\n\"TraceLevel\"=\"TBDOL_TRACE\"\r\n"
        "\"Long\"=hex:01,\\\r\n  02\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\\xc3\x89t\xc3\xa9]\r\n\"e\"=dword:00000003\r\n"
        "[-HKEY_LOCAL_MACHINE\\Software\\ToolBoxDebug\\Gone]\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\ToolBoxDebug\\Gone\\Child]\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\ToolX]\r\n\"a\"=dword:00000004\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\ToolX\\Y]\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\ToolBoxDebug\\WEXAL]\r\n\"Late\"=dword:00000005\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\ToolBoxDebugger]\r\n\"b\"=dword:00000006\r\n"
        "[-HKEY_LOCAL_MACHINE\\Software\\ToolX]\r\n"
        "[-HKEY_LOCAL_MACHINE\\Software\\ToolBoxDebug\\WEXAL\\Gone]\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\T]\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE]\r\n\"s\"=dword:00000007\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\toolboxdebug\\wexal]\r\n\"Last\"=dword:00000008\r\n";
    // The whole parse serves as the measure for the scanner, so the expected values need not be
    // written out for each path.
    RegistryTree whole;
    size_t badLine = 0;
    ASSERT_TRUE(ParseRegistryText(text, RegistryRoot::LocalMachine, &whole, &badLine)) << badLine;
    // The spellings differ from the file's on purpose. The name with accents has its upper and
    // lower case swapped, so case must be ignored beyond ASCII too.
    const std::wstring paths[] = {L"",
                                  L"Software",
                                  L"software\\toolboxdebug",
                                  L"Software\\ToolBoxDebug\\WEXAL",
                                  L"SOFTWARE\\Other",
                                  L"Software\\\u00e9T\u00c9",
                                  L"Software\\ToolBoxDebug\\Gone",
                                  L"Software\\ToolBoxDebug\\Missing",
                                  L"Software\\ToolX\\Y",
                                  L"Software\\ToolBoxDebugger"};
    // Pieces of 1 and 7 bytes cut the text inside line ends, names and UTF-8 sequences, so the
    // scanner has to carry its state from one Feed to the next.
    for (const size_t piece : {size_t{1}, size_t{7}, text.size()}) {
        for (const std::wstring& path : paths) {
            SCOPED_TRACE(std::to_string(piece) + " " + EncodeUtf8(path));
            // The scanner is told which subtree to collect before it sees any text, so each path
            // needs a scanner of its own.
            RegistrySubtreeScanner scanner(RegistryRoot::LocalMachine, SubtreeKeyFor(path));
            for (size_t at = 0; at < text.size(); at += piece) {
                // The last piece may be shorter than the others, so its length is cut to what is
                // left.
                scanner.Feed(text.data() + at, std::min(piece, text.size() - at));
            }
            RegistrySubtree subtree;
            // A true result means that the scanner could decide by itself; a false one sends the
            // caller to the whole parse.
            ASSERT_TRUE(scanner.Finish(&subtree));
            RegistryKeyEntry read;
            bool present = false;
            // The result says whether the subtree could be read, and present whether it holds the
            // key. A missing key is an answer and not an error.
            ASSERT_TRUE(ReadSubtreeKey(subtree, path, &read, &present));
            const RegistryKeyEntry* expected = whole.Find(path);
            // Deletions decide some of these. Other goes with its ancestor Software and ToolX\Y
            // with ToolX, while Gone is there again because Gone\Child comes after its deletion.
            ASSERT_EQ(present, expected != nullptr);
            if (!expected) continue;
            // With equal counts, finding each expected name below also rules out extra values in
            // what the scanner read.
            ASSERT_EQ(read.values.size(), expected->values.size());
            for (const auto& [name, value] : expected->values) {
                auto found = read.values.find(name);
                ASSERT_NE(found, read.values.end());
                EXPECT_EQ(found->second.data, value.data);
            }
        }
    }
    // A wrapped section line may name any key: the whole parse decides.
    RegistrySubtreeScanner wrapped(RegistryRoot::LocalMachine, L"Software\\ToolBoxDebug");
    // The backslash at the line's end joins the next line to the section name, so the name cannot
    // be told from the first line alone.
    const std::string wrappedText = "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\Software\\Tool\\\nBoxDebug]\n";
    wrapped.Feed(wrappedText.data(), wrappedText.size());
    RegistrySubtree ignored;
    // The scanner reports that it cannot decide. Answering that the key is absent would hide a key
    // that the whole parse may find.
    EXPECT_FALSE(wrapped.Finish(&ignored));
}

TEST(RegistryStore, FilePaths) {
    struct Case {
        RegistryRoot root;
        std::vector<std::pair<std::string, std::string>> environment;
        std::string path;
    };
    // The rows show the order of choice: WEXAL_REGISTRY_DIR wins for both roots and is used as it
    // is, then XDG_CONFIG_HOME, then .config under HOME, each with a wexal folder added. The
    // machine file does not look at HOME and goes to /etc/wexal.
    const Case cases[] = {
        {RegistryRoot::CurrentUser, {{"WEXAL_REGISTRY_DIR", "/r"}, {"HOME", "/h"}}, "/r/HKEY_CURRENT_USER.reg"},
        {RegistryRoot::LocalMachine, {{"WEXAL_REGISTRY_DIR", "/r"}}, "/r/HKEY_LOCAL_MACHINE.reg"},
        {RegistryRoot::CurrentUser, {{"XDG_CONFIG_HOME", "/x"}, {"HOME", "/h"}}, "/x/wexal/HKEY_CURRENT_USER.reg"},
        {RegistryRoot::CurrentUser, {{"HOME", "/h"}}, "/h/.config/wexal/HKEY_CURRENT_USER.reg"},
        {RegistryRoot::LocalMachine, {{"HOME", "/h"}}, "/etc/wexal/HKEY_LOCAL_MACHINE.reg"},
    };
    for (const Case& c : cases) {
        // Looks names up in the case's own list and gives an empty string for the rest, so the
        // variables of the process running the test have no effect.
        auto environment = [&c](const char* name) {
            for (const auto& [key, value] : c.environment) {
                if (key == name) return value;
            }
            return std::string();
        };
        EXPECT_EQ(RegistryFilePath(c.root, environment), c.path);
    }
}

}  // namespace
}  // namespace wexal::platform

#endif
