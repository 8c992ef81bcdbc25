// Sysfs attributes are read only as the kernel writes them: a regular file
// of at most one page.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "sysfs_attribute.h"
#include "sysfs_tree.h"

namespace wexal::qmi {
namespace {

using testing::SysfsTree;

TEST(SysfsAttribute, ReadsTheTextWithoutItsLineBreak) {
    SysfsTree tree;
    tree.File("idVendor", "1199\n");
    tree.File("serial", "LF93917211031016 \n");
    tree.File("empty", "");
    EXPECT_EQ(ReadSysfsAttribute(tree.Path("idVendor")), "1199");
    EXPECT_EQ(ReadSysfsAttribute(tree.Path("serial")), "LF93917211031016");
    EXPECT_EQ(ReadSysfsAttribute(tree.Path("empty")), "");
    EXPECT_EQ(ReadSysfsAttribute(tree.Path("missing")), std::nullopt);
}

TEST(SysfsAttribute, AFullPageReadsAndOneByteMoreDoesNot) {
    SysfsTree tree;
    tree.File("page", std::string(kSysfsPageSize, 'a'));
    tree.File("longer", std::string(kSysfsPageSize + 1, 'a'));
    EXPECT_EQ(ReadSysfsAttribute(tree.Path("page"))->size(), kSysfsPageSize);
    EXPECT_EQ(ReadSysfsAttribute(tree.Path("longer")), std::nullopt);
}

TEST(SysfsAttribute, AFifoAFolderOrALinkIsNoAttribute) {
    SysfsTree tree;
    // Opening a FIFO with no writer would block a plain reader for ever.
    ASSERT_EQ(mkfifo(tree.Path("fifo").c_str(), 0600), 0);
    tree.Folder("folder");
    tree.File("real", "1199\n");
    std::filesystem::create_symlink(tree.Path("real"), tree.Path("link"));
    EXPECT_EQ(ReadSysfsAttribute(tree.Path("fifo")), std::nullopt);
    EXPECT_EQ(ReadSysfsAttribute(tree.Path("folder")), std::nullopt);
    EXPECT_EQ(ReadSysfsAttribute(tree.Path("link")), std::nullopt);
}

}  // namespace
}  // namespace wexal::qmi
