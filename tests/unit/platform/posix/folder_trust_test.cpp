// The one folder rule, case by case: what a folder's type, owner and mode
// make of it, whoever runs the tool.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/folder_trust.h"

namespace wexal::platform {
namespace {

struct TrustCase {
    const char* name;
    mode_t mode;  // type and permission bits
    bool ownedByThisUser;  // else by `owner`
    uid_t owner;
    gid_t group;
    FolderTrust expected;
};

class FolderRule : public ::testing::TestWithParam<TrustCase> {};

TEST_P(FolderRule, JudgesByTypeOwnerAndWhoMayWrite) {
    const TrustCase& c = GetParam();
    struct stat info {};
    info.st_mode = c.mode;
    info.st_uid = c.ownedByThisUser ? ::geteuid() : c.owner;
    info.st_gid = c.group;
    EXPECT_EQ(JudgeFolder(info), c.expected);
}

// 12345 stands for another user and their group: never this run's (the
// tests do not run under that ID).
INSTANTIATE_TEST_SUITE_P(
    Cases, FolderRule,
    ::testing::Values(
        TrustCase{"OwnPrivateFolder", S_IFDIR | 0700, true, 0, 12345, FolderTrust::Trusted},
        TrustCase{"OwnFolderOthersMayRead", S_IFDIR | 0755, true, 0, 12345, FolderTrust::Trusted},
        TrustCase{"RootsFolder", S_IFDIR | 0755, false, 0, 0, FolderTrust::Trusted},
        TrustCase{"RootsGroupMayWrite", S_IFDIR | 0775, false, 0, 0, FolderTrust::Trusted},
        TrustCase{"AnotherGroupMayWrite", S_IFDIR | 0775, true, 0, 12345, FolderTrust::WritableByOthers},
        TrustCase{"EveryoneMayWrite", S_IFDIR | 0757, true, 0, 0, FolderTrust::WritableByOthers},
        TrustCase{"StickyStillShared", S_IFDIR | S_ISVTX | 0777, false, 0, 0, FolderTrust::WritableByOthers},
        TrustCase{"AnotherUsersPrivateFolder", S_IFDIR | 0700, false, 12345, 12345, FolderTrust::ForeignOwner},
        TrustCase{"SymbolicLink", S_IFLNK | 0777, true, 0, 0, FolderTrust::Link},
        TrustCase{"RegularFile", S_IFREG | 0600, true, 0, 0, FolderTrust::NotAFolder}),
    [](const ::testing::TestParamInfo<TrustCase>& info) { return std::string(info.param.name); });

TEST(FolderRuleAt, FollowsTheLinkAtThePathAndReportsAMissingOne) {
    EXPECT_EQ(JudgeFolderAt("/nonexistent-wexal-folder"), FolderTrust::Missing);
    // /tmp: everyone may write, sticky bit or not.
    EXPECT_EQ(JudgeFolderAt("/tmp"), FolderTrust::WritableByOthers);
    EXPECT_EQ(JudgeFolderAt("/"), FolderTrust::Trusted);
}

}  // namespace
}  // namespace wexal::platform
