// What the library checks of a port before it writes to it, and the lock
// that lets two runs on one directly opened port take turns.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fakes/scratch_folder.h"
#include "port_lock.h"
#include "port_problem.h"

namespace wexal::qmi {
namespace {

class PortAccessTest : public ::testing::Test {
protected:
    void SetUp() override { std::ofstream(dir_ + "/file") << "not a port\n"; }
    fakes::ScratchFolder scratch_{"port"};
    std::string dir_ = scratch_.string();
};

TEST_F(PortAccessTest, OnlyAnExistingDeviceNodeIsAPort) {
    struct Case {
        std::string node;
        PortProblem problem;
    };
    const Case cases[] = {
        {"/dev/null", PortProblem::kNone},
        {dir_ + "/absent", PortProblem::kMissing},
        {dir_ + "/file", PortProblem::kNotADevice},
        {dir_, PortProblem::kNotADevice},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckPortNode(c.node), c.problem) << c.node;
}

TEST_F(PortAccessTest, EveryProblemNamesThePortAndARemedy) {
    for (PortProblem problem : {PortProblem::kMissing, PortProblem::kNotADevice, PortProblem::kNoPermission,
                                PortProblem::kBusy, PortProblem::kSilent, PortProblem::kNotModem}) {
        const std::string line = DescribePortProblem("/dev/cdc-wdm3", problem, 400);
        EXPECT_EQ(line.rfind("/dev/cdc-wdm3: ", 0), 0u) << line;
        EXPECT_NE(line.find("; "), std::string::npos) << line;
    }
    EXPECT_NE(DescribePortProblem("/dev/cdc-wdm3", PortProblem::kSilent, 400).find("within 400 ms"),
              std::string::npos);
}

TEST_F(PortAccessTest, ALockedPortIsBusyUntilItsHolderLetsGo) {
    const std::string node = dir_ + "/file";
    PortLock first;
    ASSERT_EQ(first.Acquire(node, Deadline(100)), PortLock::Outcome::kLocked);
    // Taken again by its holder: no wait, still held.
    EXPECT_EQ(first.Acquire(node, Deadline(0)), PortLock::Outcome::kLocked);
    PortLock second;
    EXPECT_EQ(second.Acquire(node, Deadline(50)), PortLock::Outcome::kBusy);
    EXPECT_FALSE(second.Held());
    first.Release();
    EXPECT_EQ(second.Acquire(node, Deadline(50)), PortLock::Outcome::kLocked);
    EXPECT_EQ(PortLock().Acquire(dir_ + "/absent", Deadline(50)), PortLock::Outcome::kNoNode);
}

}  // namespace
}  // namespace wexal::qmi
