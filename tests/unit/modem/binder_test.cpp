#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fakes/fake_clock.h"
#include "fakes/mock_modem.h"
#include "modem/binder.h"
#include "abi/modem_api.h"

namespace wexal::modem {
namespace {

using ::testing::_;
using ::testing::DoAll;
using ::testing::InSequence;
using ::testing::Invoke;
using ::testing::NiceMock;
using ::testing::Return;
using ::testing::SetArgPointee;

// Answers the enumeration with the given device paths.
auto EnumerateAnswer(std::vector<std::string> paths, uint32_t rc = 0) {
    return [paths, rc](uint8_t* count, uint8_t* entries) -> uint32_t {
        EXPECT_EQ(*count, 3);
        *count = static_cast<uint8_t>(paths.size());
        for (size_t i = 0; i < paths.size(); ++i) {
            std::memcpy(entries + i * kDeviceEntrySize, paths[i].c_str(), paths[i].size() + 1);
            std::memcpy(entries + i * kDeviceEntrySize + kDevicePathSize, "KEY", 4);
        }
        return rc;
    };
}

class BinderTest : public ::testing::Test {
protected:
    NiceMock<fakes::MockModem> modem;
    fakes::FakeClock clock;
};

TEST_F(BinderTest, EnumerationResultDecidesBeforeAnyConnection) {
    {
        EXPECT_CALL(modem, QCWWAN2kEnumerateDevices(_, _)).WillOnce(Return(5));
        EXPECT_CALL(modem, QCWWAN2kConnect(_, _)).Times(0);
        CBinder binder(modem, clock);
        EXPECT_EQ(binder.Bind(), CBinder::kFailure);
    }
    {
        EXPECT_CALL(modem, QCWWAN2kEnumerateDevices(_, _)).WillOnce(Invoke(EnumerateAnswer({})));
        CBinder binder(modem, clock);
        EXPECT_EQ(binder.Bind(), CBinder::kNoDevice);
        EXPECT_STREQ(binder.szInterfaceId(), "");
    }
    EXPECT_TRUE(clock.sleeps.empty());
}

TEST_F(BinderTest, FirstAttemptConnectsWithoutPauseOrDisconnect) {
    EXPECT_CALL(modem, QCWWAN2kEnumerateDevices(_, _))
        .WillOnce(Invoke(EnumerateAnswer({"\\\\?\\usb#vid_1199&pid_9091#5&1a2b#{guid}\\mdm0", "\\\\?\\other\\second"})));
    EXPECT_CALL(modem, QCWWAN2kConnect(::testing::StrEq("\\\\?\\usb#vid_1199&pid_9091#5&1a2b#{guid}\\mdm0"),
                                       ::testing::StrEq("KEY")))
        .WillOnce(Return(0));
    EXPECT_CALL(modem, VelWWANConnect(0xFFFFFFFFu, _)).WillOnce(DoAll(SetArgPointee<1>(3u), Return(0)));
    EXPECT_CALL(modem, QCWWANGetConnectedDeviceID(16u, _)).WillOnce(Return(0));
    EXPECT_CALL(modem, QCWWANDisconnect()).Times(1);  // only when the binder goes
    CBinder binder(modem, clock);
    EXPECT_EQ(binder.Bind(), CBinder::kBound);
    EXPECT_STREQ(binder.szInterfaceId(), "mdm0");
    EXPECT_TRUE(binder.IsConnected());
    EXPECT_TRUE(clock.sleeps.empty());
}

TEST_F(BinderTest, AttemptCountsOnlyWithBothMaskBitsAndAcceptedCode) {
    struct Case {
        uint32_t rc;
        uint32_t mask;
        bool reaches;
    };
    const Case cases[] = {{0, 3, true}, {892, 3, true}, {892, 7, true}, {0, 1, false},
                          {0, 2, false}, {1, 3, false}, {892, 0, false}};
    for (const Case& c : cases) {
        NiceMock<fakes::MockModem> m;
        fakes::FakeClock k;
        ON_CALL(m, QCWWAN2kEnumerateDevices(_, _)).WillByDefault(Invoke(EnumerateAnswer({"a\\b"})));
        ON_CALL(m, VelWWANConnect(_, _)).WillByDefault(DoAll(SetArgPointee<1>(c.mask), Return(c.rc)));
        CBinder binder(m, k);
        EXPECT_EQ(binder.Bind(), c.reaches ? CBinder::kBound : CBinder::kFailure) << c.rc << " " << c.mask;
        EXPECT_EQ(k.sleeps.size(), c.reaches ? 0u : 3u);
    }
}

TEST_F(BinderTest, KeyCallAskingForRetryEveryTimeFailsAfterThreePauses) {
    ON_CALL(modem, QCWWAN2kEnumerateDevices(_, _)).WillByDefault(Invoke(EnumerateAnswer({"path-without-backslash"})));
    ON_CALL(modem, VelWWANConnect(_, _)).WillByDefault(DoAll(SetArgPointee<1>(3u), Return(0)));
    {
        InSequence order;
        EXPECT_CALL(modem, VelWWANConnect(_, _));
        EXPECT_CALL(modem, QCWWANGetConnectedDeviceID(_, _)).WillOnce(Return(8));
        EXPECT_CALL(modem, QCWWANDisconnect());
        EXPECT_CALL(modem, VelWWANConnect(_, _));
        EXPECT_CALL(modem, QCWWANGetConnectedDeviceID(_, _)).WillOnce(Return(10));
        EXPECT_CALL(modem, QCWWANDisconnect());
        EXPECT_CALL(modem, VelWWANConnect(_, _));
        EXPECT_CALL(modem, QCWWANGetConnectedDeviceID(_, _)).WillOnce(Return(8));
    }
    CBinder binder(modem, clock);
    EXPECT_EQ(binder.Bind(), CBinder::kFailure);
    EXPECT_EQ(clock.sleeps, (std::vector<uint32_t>{1000, 1000, 1000}));
    EXPECT_STREQ(binder.szInterfaceId(), "");  // no backslash: left unchanged
    EXPECT_FALSE(binder.IsConnected());
    // A binder that never connected calls nothing when it goes.
    EXPECT_CALL(modem, QCWWANDisconnect()).Times(0);
}

TEST_F(BinderTest, KeyCallErrorOtherThanRetryCountsAsConnected) {
    ON_CALL(modem, QCWWAN2kEnumerateDevices(_, _)).WillByDefault(Invoke(EnumerateAnswer({"x\\y"})));
    ON_CALL(modem, VelWWANConnect(_, _)).WillByDefault(DoAll(SetArgPointee<1>(3u), Return(0)));
    EXPECT_CALL(modem, QCWWANGetConnectedDeviceID(_, _)).WillOnce(Return(1));
    CBinder binder(modem, clock);
    EXPECT_EQ(binder.Bind(), CBinder::kBound);
}

TEST_F(BinderTest, InterfaceIdIsWhatFollowsThePathsLastSeparator) {
    struct Case {
        const char* path;
        const char* id;
    };
    const Case cases[] = {
        {"\\\\?\\USB#VID_1199&PID_9091&MI_08#6&2f3c1a5d&0&0008\\QCQMI0008", "QCQMI0008"},
#ifdef _WIN32
        // Only a backslash separates on Windows.
        {"/dev/cdc-wdm0", ""},
        {"USB#DEVICE\\port/1", "port/1"},
#else
        {"/dev/cdc-wdm0", "cdc-wdm0"},        // a Linux QMI port
        {"/dev/wwan0qmi0", "wwan0qmi0"},
#endif
        {"a/b\\c/d", "c/d"},                  // a backslash wins over a slash
        {"plain", ""},
    };
    ON_CALL(modem, VelWWANConnect(_, _)).WillByDefault(DoAll(SetArgPointee<1>(3u), Return(0)));
    for (const Case& c : cases) {
        ON_CALL(modem, QCWWAN2kEnumerateDevices(_, _)).WillByDefault(Invoke(EnumerateAnswer({c.path})));
        CBinder binder(modem, clock);
        ASSERT_EQ(binder.Bind(), CBinder::kBound) << c.path;
        EXPECT_STREQ(binder.szInterfaceId(), c.id) << c.path;
    }
}

TEST_F(BinderTest, FailedDisconnectKeepsTheConnection) {
    ON_CALL(modem, QCWWAN2kEnumerateDevices(_, _)).WillByDefault(Invoke(EnumerateAnswer({"x\\y"})));
    ON_CALL(modem, VelWWANConnect(_, _)).WillByDefault(DoAll(SetArgPointee<1>(3u), Return(0)));
    CBinder binder(modem, clock);
    ASSERT_EQ(binder.Bind(), CBinder::kBound);
    EXPECT_CALL(modem, QCWWANDisconnect()).WillOnce(Return(4)).WillOnce(Return(0));
    binder.Unbind();
    EXPECT_TRUE(binder.IsConnected());
    EXPECT_STREQ(binder.szInterfaceId(), "y");
    binder.Unbind();
    EXPECT_FALSE(binder.IsConnected());
    EXPECT_STREQ(binder.szInterfaceId(), "");
}

}  // namespace
}  // namespace wexal::modem
