// The crash dump files of the platform: written whole for one writer, and
// never through a name someone else prepared.
#include "platform/dump_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "fakes/scratch_folder.h"

namespace wexal::platform {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(DumpFiles, AnExistingFileIsReplacedWhole) {
    fakes::ScratchFolder folder("dumps");
    std::ofstream(folder / "3.txt", std::ios::binary) << "an older and much longer dump";
    SystemDumpFiles files;
    auto file = files.CreateDumpFile((folder / "3.txt").wstring());
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->Write("new", 3));
    EXPECT_TRUE(file->Close());
    EXPECT_EQ(ReadText(folder / "3.txt"), "new");
}

#ifdef _WIN32
TEST(DumpFiles, NoOtherOpenWhileTheDumpIsWritten) {
    fakes::ScratchFolder folder("dumps");
    SystemDumpFiles files;
    auto file = files.CreateDumpFile((folder / "3.txt").wstring());
    ASSERT_TRUE(file);
    HANDLE reader = CreateFileW((folder / "3.txt").wstring().c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                nullptr);
    EXPECT_EQ(reader, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
    // A second dump file of the same name cannot be made meanwhile either.
    EXPECT_FALSE(files.CreateDumpFile((folder / "3.txt").wstring()));
    file->Close();
}
#else
TEST(DumpFiles, NamesThatAreNotPlainFilesAreRefused) {
    fakes::ScratchFolder folder("dumps");
    std::ofstream(folder / "victim.txt", std::ios::binary) << "someone's file";
    fs::create_symlink(folder / "victim.txt", folder / "link.txt");
    ASSERT_EQ(::mkfifo((folder / "fifo.txt").c_str(), 0644), 0);
    SystemDumpFiles files;
    // A link at the final name, and a FIFO that would hold the run until read.
    EXPECT_FALSE(files.CreateDumpFile((folder / "link.txt").wstring()));
    EXPECT_FALSE(files.CreateDumpFile((folder / "fifo.txt").wstring()));
    EXPECT_EQ(ReadText(folder / "victim.txt"), "someone's file");
}
#endif

}  // namespace
}  // namespace wexal::platform
