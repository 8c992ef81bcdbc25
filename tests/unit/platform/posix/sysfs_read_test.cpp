// The sysfs reader under things a recorded tree may hold where an attribute
// should be: a FIFO nobody writes, a link to /dev/zero, a directory, a file
// far longer than a page. Each is answered at once and within its bound.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "fakes/scratch_folder.h"
#include "platform/posix/sysfs_read.h"

namespace wexal::platform {
namespace {

namespace fs = std::filesystem;

// Attribute stand-ins in a scratch folder of the test's own.
class AttributeFolder {
public:
    // The stream is a temporary, so it is flushed and closed at the end of its statement, before
    // the path is handed back for reading.
    std::string File(const std::string& name, const std::string& bytes) const {
        std::ofstream(path_ + "/" + name, std::ios::binary) << bytes;
        return path_ + "/" + name;
    }
    std::string Fifo(const std::string& name) const {
        const std::string path = path_ + "/" + name;
        EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
        return path;
    }
    // symlink does not check that the target exists, which lets the dangling case be built here.
    // Targets are passed as absolute paths because a relative one would resolve against the link's
    // own folder.
    std::string Link(const std::string& name, const std::string& target) const {
        const std::string path = path_ + "/" + name;
        EXPECT_EQ(symlink(target.c_str(), path.c_str()), 0);
        return path;
    }
    const std::string& path() const { return path_; }

private:
    fakes::ScratchFolder scratch_{"sysfs-read"};
    // Must stay declared after scratch_: members are initialised in declaration order, and this
    // one reads the folder's path.
    std::string path_ = scratch_.string();
};

TEST(ReadSysfsFile, ReadsRegularFilesUpToTheBoundAndRefusesEverythingElse) {
    AttributeFolder folder;
    // Exactly at the limit, so page + "tail" is four bytes over and the expected result is page
    // alone.
    const std::string page(kSysfsAttributeLimit, 'p');
    struct Case {
        const char* name;
        std::string path;
        size_t limit;
        bool read;
        std::string bytes;
        int error;
    };
    // All the entries are created while this table is built, before the first read. A cut at the
    // limit still counts as success: 100 bytes read with a limit of 31 give 31 and error 0. EINVAL
    // marks something that exists but is not a regular file once links are followed, ENOENT a path
    // that leads to nothing.
    const Case cases[] = {
        {"attribute", folder.File("speed", "480\n"), kSysfsAttributeLimit, true, "480\n", 0},
        {"empty attribute", folder.File("empty", ""), kSysfsAttributeLimit, true, "", 0},
        {"longer than a page", folder.File("long", page + "tail"), kSysfsAttributeLimit, true, page, 0},
        {"table bound", folder.File("table", std::string(100, 't')), 31, true, std::string(31, 't'), 0},
        {"link to a regular file", folder.Link("linked", folder.path() + "/speed"), kSysfsAttributeLimit, true,
         "480\n", 0},
        {"link to /dev/zero", folder.Link("zero", "/dev/zero"), kSysfsAttributeLimit, false, "", EINVAL},
        {"FIFO without a writer", folder.Fifo("fifo"), kSysfsAttributeLimit, false, "", EINVAL},
        {"directory", folder.path(), kSysfsAttributeLimit, false, "", EINVAL},
        {"missing", folder.path() + "/missing", kSysfsAttributeLimit, false, "", ENOENT},
        {"dangling link", folder.Link("dangling", folder.path() + "/gone"), kSysfsAttributeLimit, false, "", ENOENT},
    };
    for (const Case& c : cases) {
        // Starts non-empty so that a refused read must clear the output, not merely leave it
        // alone.
        std::string bytes = "stale";
        int error = 0;
        EXPECT_EQ(ReadSysfsFile(c.path, c.limit, &bytes, &error), c.read) << c.name;
        EXPECT_EQ(bytes, c.bytes) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
}

TEST(SysfsAttributeText, EndsAtTheFirstNulOrLineBreak) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    // The explicit lengths keep the embedded NULs: built from the bare literal, "AB\0CD\n" would
    // already stop at "AB" and the cut would go untested. Spaces are not trimmed.
    const Case cases[] = {
        {"NORDWICK\n", "NORDWICK"},
        {"NORDWICK", "NORDWICK"},
        {"First\nSecond\n", "First"},
        {"Carriage\rReturn", "Carriage"},
        {std::string("AB\0CD\n", 6), "AB"},
        {std::string("\0\0\0\0", 4), ""},
        {"  padded  \n", "  padded  "},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(SysfsAttributeText(c.bytes), c.text) << c.bytes;
}

}  // namespace
}  // namespace wexal::platform
