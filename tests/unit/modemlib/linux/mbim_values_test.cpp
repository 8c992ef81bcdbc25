// What a native MBIM modem's coded answers mean in the tool's values.
#include <gtest/gtest.h>

#include "mbim_values.h"

namespace wexal::qmi {
namespace {

using namespace mbim_data_class;

TEST(MbimValues, DataClassesGiveTheNewestFamilyAndItsTechnology) {
    struct Case {
        uint32_t classes;
        RadioFamily family;
        uint32_t technology;
    };
    const Case cases[] = {
        {kGprs | kEdge | kUmts | kHsdpa | kHsupa | kLte, RadioFamily::kLte, 3},
        {k5gSa, RadioFamily::kLte, 3},
        {kUmts | kHsdpa, RadioFamily::kWcdma, 2},
        {kEdge, RadioFamily::kGsm, 2},
        {k1xRtt | k1xEvdoRevA, RadioFamily::kHdr, 1},
        {k1xRtt, RadioFamily::kCdma, 1},
        {0, RadioFamily::kNone, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FamilyFromDataClasses(c.classes), c.family) << std::hex << c.classes;
        EXPECT_EQ(TechnologyFromDataClasses(c.classes), c.technology) << std::hex << c.classes;
    }
}

TEST(MbimValues, CodedRssiIsDbmAndUnknownIsNothing) {
    EXPECT_EQ(DbmFromCodedRssi(0), -113);
    EXPECT_EQ(DbmFromCodedRssi(25), -63);
    EXPECT_EQ(DbmFromCodedRssi(31), -51);
    EXPECT_FALSE(DbmFromCodedRssi(32));
    EXPECT_FALSE(DbmFromCodedRssi(99));
}

TEST(MbimValues, ReadingsGoToTheFamilysSlotWithTheExtendedValues) {
    ExtendedSignal extended;
    extended.rsrq = 21;   // -9 dB
    extended.rsrp = 47;   // -93 dBm
    extended.rssnr = 17;  // 12 dB
    extended.ecno = 40;   // -4 dB: 8 steps of -0.5 dB
    const SignalReadings lte = ReadingsFromMbim(25, RadioFamily::kLte, extended);
    ASSERT_TRUE(lte.lte);
    EXPECT_EQ(lte.lte->rssi, -63);
    EXPECT_EQ(lte.lte->rsrq, -9);
    EXPECT_EQ(lte.lte->rsrp, -93);
    EXPECT_EQ(lte.lte->snr, 120);
    EXPECT_FALSE(lte.wcdma || lte.gsm || lte.cdma || lte.hdr);

    // Without the extended state, or with its values unknown, only the RSSI.
    const SignalReadings plain = ReadingsFromMbim(25, RadioFamily::kLte, std::nullopt);
    ASSERT_TRUE(plain.lte);
    EXPECT_EQ(plain.lte->rsrp, 0);
    EXPECT_EQ(plain.lte->snr, 0);

    const SignalReadings wcdma = ReadingsFromMbim(20, RadioFamily::kWcdma, extended);
    ASSERT_TRUE(wcdma.wcdma);
    EXPECT_EQ(wcdma.wcdma->rssi, -73);
    EXPECT_EQ(wcdma.wcdma->ecio, 8);
    EXPECT_TRUE(ReadingsFromMbim(20, RadioFamily::kGsm, std::nullopt).gsm);

    // No RSSI, or no family to put it in: no reading at all.
    const SignalReadings none = ReadingsFromMbim(99, RadioFamily::kLte, extended);
    EXPECT_FALSE(none.lte);
    EXPECT_FALSE(ReadingsFromMbim(25, RadioFamily::kNone, extended).lte);
}

TEST(MbimValues, TheDeviceIdIsTheIdentityOfItsCellularClass) {
    EXPECT_EQ(IdentityFromDeviceId("359072061234567", false).imei, "359072061234567");
    EXPECT_EQ(IdentityFromDeviceId("80A1B2C3", true).esn, "80A1B2C3");
    const IdentityNumbers meid = IdentityFromDeviceId("A1000012345678", true);
    EXPECT_EQ(meid.meid, "A1000012345678");
    EXPECT_TRUE(meid.imei.empty());
}

TEST(MbimValues, ThePinAnswerGivesTheAttemptsLeftAndABlockedPinNone) {
    using namespace mbim_pin_type;
    struct Case {
        const char* name;
        uint32_t pinId;
        uint32_t type;  // the PIN the answer names
        uint32_t remaining;
        std::optional<PinAttempts> attempts;
    };
    const Case cases[] = {
        {"PIN1 after a wrong PIN", 1, kPin1, 2, PinAttempts{2, std::nullopt}},
        {"PIN1 blocked: its unblock key counts", 1, kPuk1, 10, PinAttempts{0, 10}},
        {"PIN1 blocked, unblock key spent", 1, kPuk1, 0, PinAttempts{0, 0}},
        {"PIN2", 2, kPin2, 3, PinAttempts{3, std::nullopt}},
        {"PIN2 blocked", 2, kPuk2, 9, PinAttempts{0, 9}},
        {"another PIN's answer", 1, kPin2, 3, std::nullopt},
        {"another unblock key", 1, kPuk2, 3, std::nullopt},
        {"not counted", 1, kPin1, 0xFFFFFFFFu, std::nullopt},
        {"a count past a byte", 1, kPin1, 300, PinAttempts{255, std::nullopt}},
        {"no such PIN", 3, kPin1, 3, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<PinAttempts> got = AttemptsFromPinAnswer(c.pinId, c.type, c.remaining);
        ASSERT_EQ(got.has_value(), c.attempts.has_value()) << c.name;
        if (!got) continue;
        EXPECT_EQ(got->verify, c.attempts->verify) << c.name;
        EXPECT_EQ(got->unblock, c.attempts->unblock) << c.name;
    }
}

}  // namespace
}  // namespace wexal::qmi
