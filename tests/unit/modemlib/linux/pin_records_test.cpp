// The vendor PIN operation's records as the tool lays them out, at this
// build's pointer width.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pin_records.h"

namespace wexal::qmi {
namespace {

constexpr size_t kPointer = sizeof(void*);

void PutPin(uint8_t* record, size_t lengthAt, const char* pin) {
    record[lengthAt] = static_cast<uint8_t>(pin ? std::strlen(pin) : 0);
    std::memcpy(record + lengthAt + 1, &pin, kPointer);
}

TEST(PinRecordsTest, TheChangeRecordGivesThePinIdAndBothPins) {
    uint8_t record[32] = {};
    record[4] = 1;
    PutPin(record, 5, "1234");
    PutPin(record, 6 + kPointer, "87654321");
    const std::optional<PinChange> change = ReadPinChangeRecord(record);
    ASSERT_TRUE(change);
    EXPECT_EQ(change->pinId, 1u);
    EXPECT_EQ(change->current, "1234");
    EXPECT_EQ(change->replacement, "87654321");
    // A length past the terminator takes nothing after it.
    record[5] = 20;
    EXPECT_EQ(ReadPinChangeRecord(record)->current, "1234");
    PutPin(record, 6 + kPointer, nullptr);
    EXPECT_FALSE(ReadPinChangeRecord(record));
    EXPECT_FALSE(ReadPinChangeRecord(nullptr));
}

TEST(PinRecordsTest, TheResultRecordCarriesBothCountersAndNoAllocation) {
    uint8_t record[17 + 4] = {};
    std::memset(record, 0xAA, sizeof record);
    WritePinResultRecord(record, 2, 10);
    EXPECT_EQ(record[4], 2);
    EXPECT_EQ(record[5], 10);
    void* allocated = &record;
    std::memcpy(&allocated, record + 7, kPointer);
    EXPECT_EQ(allocated, nullptr);
    EXPECT_EQ(record[0], 0xAA);  // the bytes the caller does not read stay
    // A modem that does not count the unblock key leaves its byte alone.
    WritePinResultRecord(record, 1, std::nullopt);
    EXPECT_EQ(record[4], 1);
    EXPECT_EQ(record[5], 10);
}

}  // namespace
}  // namespace wexal::qmi
