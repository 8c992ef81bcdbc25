// What the QMI library makes of the modem's answers before the tool sees
// them: ICCID digits, the composition record, the firmware numbers, the
// signal values, text for the caller's buffers and the timeout setting.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "caller_text.h"
#include "composition_record.h"
#include "firmware_info.h"
#include "iccid_bcd.h"
#include "qmi_settings.h"
#include "signal_values.h"

namespace wexal::qmi {
namespace {

struct IccidCase {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string digits;
};

TEST(IccidFromBcd, ReadsSwappedDigitsAndDropsPadding) {
    const IccidCase cases[] = {
        {"twenty digits", {0x98, 0x10, 0x14, 0x30, 0x12, 0x11, 0x81, 0x15, 0x70, 0x02}, "89014103211118510720"},
        {"nineteen digits, F-padded", {0x98, 0x44, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF1}, "8944000000000000001"},
        {"padding bytes after the digits", {0x21, 0x43, 0xFF, 0xFF}, "1234"},
        {"a damaged nibble stays visible", {0xA1, 0x3E}, "1AE3"},
        {"no bytes", {}, ""},
    };
    for (const IccidCase& c : cases) {
        EXPECT_EQ(IccidFromBcd(c.bytes), c.digits) << c.name;
    }
}

uint32_t WordAt(const std::array<uint8_t, 1024>& record, size_t offset) {
    uint32_t value;
    std::memcpy(&value, record.data() + offset, sizeof value);
    return value;
}

TEST(CompositionRecord, UsbModemIsKindTwoWithItsComposition) {
    std::array<uint8_t, 1024> record{};
    WriteUsbComposition(record.data(), 9);
    EXPECT_EQ(WordAt(record, 0), 2u);
    EXPECT_EQ(record[8], 9);
    // Nothing else: the tool reads the host interface only for kind 1.
    for (size_t i = 0; i < record.size(); ++i) {
        if (i >= 4 && i != 8) {
            EXPECT_EQ(record[i], 0) << "byte " << i;
        }
    }
}

TEST(CompositionRecord, PcieModemIsKindOneWithInterfaceFive) {
    std::array<uint8_t, 1024> record{};
    WritePcieAttachment(record.data());
    EXPECT_EQ(WordAt(record, 0), 1u);
    EXPECT_EQ(WordAt(record, 12), 5u);
    EXPECT_EQ(WordAt(record, 16), 0u);
    EXPECT_EQ(record[8], 0);
}

TEST(FirmwareInfo, TechnologyIsTheNewestRadioFamily) {
    struct Case {
        std::vector<int> interfaces;
        uint32_t technology;
    };
    const Case cases[] = {
        {{4, 5, 8}, 3},   // GSM, UMTS, LTE
        {{12}, 3},        // 5G NR alone
        {{4, 5}, 2},      // GSM, UMTS
        {{9}, 2},         // TD-SCDMA
        {{1, 2}, 1},      // CDMA 1x, EV-DO
        {{1, 5}, 2},      // UMTS outranks CDMA
        {{}, 4},          // none reported
        {{99}, 4},        // none known
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TechnologyFromRadioInterfaces(c.interfaces), c.technology) << c.interfaces.size();
    }
}

TEST(FirmwareInfo, CarrierNamesMatchWithoutCaseOrPunctuation) {
    struct Case {
        const char* name;
        uint32_t id;
    };
    const Case cases[] = {
        {"ATT", 201}, {"AT&T", 201}, {"att", 201}, {"GENERIC", 1}, {"Verizon", 101}, {"T-Mobile", 203},
        {"SPRINT", 102}, {"DOCOMO", 216}, {"", 0}, {"ACME", 0}, {"GENERICX", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(CarrierIdFromName(c.name), c.id) << c.name;
}

TEST(FirmwareInfo, FirmwareIdIsANumericSku) {
    EXPECT_EQ(FirmwareIdFromSku("1104405"), 1104405u);
    EXPECT_EQ(FirmwareIdFromSku("4294967295"), 4294967295u);
    EXPECT_EQ(FirmwareIdFromSku("4294967296"), 0u);  // does not fit 32 bits
    EXPECT_EQ(FirmwareIdFromSku("99999999999"), 0u);
    EXPECT_EQ(FirmwareIdFromSku("11044O5"), 0u);
    EXPECT_EQ(FirmwareIdFromSku(""), 0u);
}

TEST(FirmwareInfo, GpsCapabilityFollowsALocationService) {
    EXPECT_EQ(GpsCapabilityFromServices(std::vector<int>{0, 2, 3, 11}), 0u);
    EXPECT_EQ(GpsCapabilityFromServices(std::vector<int>{0, 2, 16}), 1u);  // LOC
    EXPECT_EQ(GpsCapabilityFromServices(std::vector<int>{6}), 1u);         // PDS
    EXPECT_EQ(GpsCapabilityFromServices(std::vector<int>{}), 0u);
}

struct SignalSlots {
    int8_t cdmaRssi = 99, gsmRssi = 99, hdrRssi = 99, wcdmaRssi = 99, lteRssi = 99, lteRsrq = 99;
    int32_t cdmaEcio = 99, hdrEcio = 99, hdrSinr = 99, hdrIo = 99, wcdmaEcio = 99, lteRsrp = 99, lteSnr = 99;
    SignalOutputs Outputs() {
        return {&cdmaRssi, &cdmaEcio, &hdrRssi, &hdrEcio, &hdrSinr, &hdrIo, &gsmRssi,
                &wcdmaRssi, &wcdmaEcio, &lteRssi, &lteRsrq, &lteRsrp, &lteSnr};
    }
};

TEST(SignalValues, AbsentTechnologiesReadZeroAndPresentOnesPassInQmiUnits) {
    SignalReadings readings;
    readings.lte = LteReading{-62, -9, -93, 120};
    readings.wcdma = WcdmaReading{-72, 8};
    SignalSlots slots;
    WriteSignalValues(readings, slots.Outputs());
    EXPECT_EQ(slots.lteRssi, -62);
    EXPECT_EQ(slots.lteRsrq, -9);
    EXPECT_EQ(slots.lteRsrp, -93);
    EXPECT_EQ(slots.lteSnr, 120);
    EXPECT_EQ(slots.wcdmaRssi, -72);
    EXPECT_EQ(slots.wcdmaEcio, 8);
    for (int32_t value : {int32_t{slots.cdmaRssi}, slots.cdmaEcio, int32_t{slots.hdrRssi}, slots.hdrEcio,
                          slots.hdrSinr, slots.hdrIo, int32_t{slots.gsmRssi}}) {
        EXPECT_EQ(value, 0);
    }
}

TEST(SignalValues, SixteenBitValuesKeepTheirSignInTheWideSlot) {
    SignalReadings readings;
    readings.lte = LteReading{-50, -20, -140, -32768};
    readings.hdr = HdrReading{-80, -1, 8, -120};
    SignalSlots slots;
    WriteSignalValues(readings, slots.Outputs());
    EXPECT_EQ(slots.lteRsrp, -140);
    EXPECT_EQ(static_cast<uint32_t>(slots.lteRsrp) & 0xFFFF, 0xFF74u);
    EXPECT_EQ(slots.lteSnr, -32768);
    EXPECT_EQ(slots.hdrEcio, -1);
    EXPECT_EQ(slots.hdrSinr, 8);
    EXPECT_EQ(slots.hdrIo, -120);
}

TEST(SignalValues, NullPointersAreSkipped) {
    SignalReadings readings;
    readings.gsm = GsmReading{-70};
    int8_t gsm = 0;
    SignalOutputs outputs{};
    outputs.gsmRssi = &gsm;
    WriteSignalValues(readings, outputs);
    EXPECT_EQ(gsm, -70);
}

TEST(CallerText, CutsToTheBufferAndAlwaysTerminates) {
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    CopyToCaller(buffer, 6, "359072061234567");
    EXPECT_STREQ(buffer, "35907");
    EXPECT_EQ(buffer[6], 'x');  // past the given size nothing is touched

    CopyToCaller(buffer, sizeof buffer, std::string_view("ab\0cd", 5));
    EXPECT_STREQ(buffer, "ab");

    std::memset(buffer, 'x', sizeof buffer);
    CopyToCaller(buffer, 0, "abc");
    EXPECT_EQ(buffer[0], 'x');
    CopyToCaller(nullptr, 8, "abc");  // no buffer: nothing written, no crash
}

TEST(Settings, TimeoutIsAPositiveNumberOfMilliseconds) {
    struct Case {
        const char* text;
        uint32_t ms;
    };
    const Case cases[] = {
        {"", 10000},   {"250", 250},      {"0", 10000},         {"-5", 10000},
        {"12ms", 10000}, {" 250", 10000}, {"86400000", 86400000}, {"86400001", 10000},
        {"99999999999", 10000},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseTimeoutMs(c.text), c.ms) << '"' << c.text << '"';
}

}  // namespace
}  // namespace wexal::qmi
