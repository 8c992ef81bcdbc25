#include "maintenance/pin_change.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fakes/fake_console.h"
#include "fakes/mock_modem.h"
#include "run/switch_table.h"
#include "fakes/fake_code_pages.h"

namespace wexal::maintenance {
namespace {

using ::testing::_;
using ::testing::Invoke;
using ::testing::Return;

// The library's view of the records: fixed byte offsets, pointers one
// machine word wide, every field after a pointer moved by its growth.
constexpr size_t kGrowth = sizeof(void*) - 4;

template <class T>
T ReadPointer(const uint8_t* record, size_t offset) {
    T pointer;
    std::memcpy(&pointer, record + offset, sizeof pointer);
    return pointer;
}

struct SentChange {
    std::vector<uint8_t> session;
    std::vector<uint8_t> sessionBlock;
    std::vector<uint8_t> change;
    std::string currentPin;
    std::string newPin;
    bool resultZeroed = false;
};

run::SwitchTable ChpSwitch(const std::vector<std::wstring>& values) {
    std::vector<std::wstring> tokens = {L"-chp"};
    tokens.insert(tokens.end(), values.begin(), values.end());
    run::SwitchTable table;
    table.ParseSwitchTokens(tokens);
    return table;
}

// Answers VelUIMChangePin with a result code, an attempts byte and a block
// allocated with malloc, as the library does, and records what was sent.
auto AnswerChange(SentChange* sent, uint32_t rCode, uint8_t attempts) {
    return [=](uint8_t* session, uint8_t* change, uint8_t* result) {
        sent->session.assign(session, session + 10 + kGrowth);
        sent->sessionBlock.assign(ReadPointer<const uint8_t*>(session, 6),
                                  ReadPointer<const uint8_t*>(session, 6) + 8);
        sent->change.assign(change, change + 15 + 2 * kGrowth);
        sent->currentPin = ReadPointer<const char*>(change, 6);
        sent->newPin = ReadPointer<const char*>(change, 11 + kGrowth);
        sent->resultZeroed = std::all_of(result, result + 17 + kGrowth, [](uint8_t b) { return b == 0; });
        result[4] = attempts;
        void* block = std::malloc(32);
        std::memcpy(result + 7, &block, sizeof block);
        return rCode;
    };
}

TEST(ChangeSimPin, RecordsAreLaidOutByteForByte) {
    fakes::MockModem modem;
    fakes::FakeConsole console;
    SentChange sent;
    EXPECT_CALL(modem, VelUIMChangePin(_, _, _)).WillOnce(Invoke(AnswerChange(&sent, 0, 3)));

    EXPECT_EQ(ChangeSimPin(ChpSwitch({L"1234", L"567890", L"567890"}), modem, console), 1);

    ASSERT_EQ(sent.session.size(), 10 + kGrowth);
    EXPECT_EQ(std::vector<uint8_t>(sent.session.begin(), sent.session.begin() + 5), std::vector<uint8_t>(5, 0));
    EXPECT_EQ(sent.session[5], 8);
    EXPECT_EQ(sent.sessionBlock, (std::vector<uint8_t>{1, 1, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(sent.change.begin(), sent.change.begin() + 4), std::vector<uint8_t>(4, 0));
    EXPECT_EQ(sent.change[4], 1);
    EXPECT_EQ(sent.change[5], 4);
    EXPECT_EQ(sent.change[10 + kGrowth], 6);
    EXPECT_EQ(sent.currentPin, "1234");
    EXPECT_EQ(sent.newPin, "567890");
    EXPECT_TRUE(sent.resultZeroed);
}

struct OutcomeCase {
    const char* name;
    uint32_t changeCode;
    uint8_t attempts;
    std::optional<uint32_t> fallbackCode;  // set when UIMChangePin must be called
    const wchar_t* message;
    int32_t result;
};

class ChangeSimPinOutcome : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(ChangeSimPinOutcome, PrintsTheMessageOfTheModemsAnswer) {
    const OutcomeCase& c = GetParam();
    fakes::MockModem modem;
    fakes::FakeConsole console;
    SentChange sent;
    EXPECT_CALL(modem, VelUIMChangePin(_, _, _)).WillOnce(Invoke(AnswerChange(&sent, c.changeCode, c.attempts)));
    if (c.fallbackCode) {
        EXPECT_CALL(modem, UIMChangePin(1, ::testing::StrEq("1111"), ::testing::StrEq("2222"), _, _))
            .WillOnce(Invoke([&](uint32_t, const char*, const char*, uint32_t* verify, uint32_t* unblock) {
                *verify = 9;  // the counters never enter the message
                *unblock = 9;
                return *c.fallbackCode;
            }));
    } else {
        EXPECT_CALL(modem, UIMChangePin(_, _, _, _, _)).Times(0);
    }

    EXPECT_EQ(ChangeSimPin(ChpSwitch({L"1111", L"2222", L"2222"}), modem, console), c.result);
    EXPECT_EQ(console.output, std::wstring(c.message) + L"\r\n");
    ASSERT_EQ(console.writes.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ChangeSimPinOutcome,
    ::testing::Values(OutcomeCase{"Changed", 0, 3, std::nullopt, L"PIN Successfuly Changed", 1},
                      OutcomeCase{"Refused", 12, 2, std::nullopt, L"Incorrect PIN, 2 attempts remaining", 2},
                      OutcomeCase{"RefusedManyLeft", 12, 200, std::nullopt, L"Incorrect PIN, 200 attempts remaining", 2},
                      OutcomeCase{"OutOfAttempts", 12, 0, std::nullopt, L"Out of Attempts", 2},
                      OutcomeCase{"FallbackChanged", 1071, 0, 0u, L"PIN Successfuly Changed", 1},
                      OutcomeCase{"FallbackRefused", 1071, 1, 5u, L"Incorrect PIN, 1 attempts remaining", 2},
                      OutcomeCase{"FallbackBlocked", 1071, 0, 5u, L"0 attempts remaining, SIM card Blocked", 2}),
    [](const auto& info) { return std::string(info.param.name); });

struct ValuesCase {
    const char* name;
    std::vector<std::wstring> values;
    bool sent;
    const char* currentPin;
    const char* newPin;
};

class ChangeSimPinValues : public ::testing::TestWithParam<ValuesCase> {};

TEST_P(ChangeSimPinValues, SendsOnlyWhenNewAndVerifyPinMatch) {
    const ValuesCase& c = GetParam();
    fakes::MockModem modem;
    fakes::FakeConsole console;
    SentChange sent;
    if (c.sent) {
        EXPECT_CALL(modem, VelUIMChangePin(_, _, _)).WillOnce(Invoke(AnswerChange(&sent, 0, 3)));
    } else {
        EXPECT_CALL(modem, VelUIMChangePin(_, _, _)).Times(0);
    }

    run::SwitchTable table;
    if (c.values.empty()) {
        const wchar_t* argv[] = {L"wexal", L"-chp"};
        table.ParseCommandLine(2, argv);
    } else {
        table = ChpSwitch(c.values);
    }
    EXPECT_EQ(ChangeSimPin(table, modem, console), c.sent ? kPinChanged : kPinInputRefused);

    if (c.sent) {
        EXPECT_EQ(sent.currentPin, c.currentPin);
        EXPECT_EQ(sent.newPin, c.newPin);
        EXPECT_EQ(sent.change[5], std::strlen(c.currentPin));
        EXPECT_EQ(console.output, L"PIN Successfuly Changed\r\n");
    } else {
        EXPECT_EQ(console.output, L"New PIN and Vefify PIN do not match, PIN not changed\r\n");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Switches, ChangeSimPinValues,
    ::testing::Values(ValuesCase{"Match", {L"1234", L"5678", L"5678"}, true, "1234", "5678"},
                      ValuesCase{"Mismatch", {L"1234", L"5678", L"5679"}, false, "", ""},
                      ValuesCase{"VerifyMissing", {L"1234", L"5678"}, false, "", ""},
                      ValuesCase{"NewPinIsErrval", {L"1234", L"ERRVAL"}, true, "1234", "ERRVAL"},
                      ValuesCase{"NoValue", {}, true, "", "ERRVAL"},
                      ValuesCase{"CaseDiffers", {L"1234", L"abcd", L"ABCD"}, false, "", ""},
                      ValuesCase{"LengthDiffers", {L"1234", L"5678", L"56789"}, false, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChangeSimPin, RefusesAPinLongerThanTheBuffers) {
    const std::wstring tooLong(255, L'7');
    const std::wstring longest(254, L'7');
    for (const auto& values : std::vector<std::vector<std::wstring>>{{tooLong, L"1", L"1"}, {L"1", tooLong, tooLong}}) {
        fakes::MockModem modem;
        fakes::FakeConsole console;
        EXPECT_CALL(modem, VelUIMChangePin(_, _, _)).Times(0);
        EXPECT_CALL(modem, UIMChangePin(_, _, _, _, _)).Times(0);
        EXPECT_EQ(ChangeSimPin(ChpSwitch(values), modem, console), kPinInputRefused);
        EXPECT_EQ(console.output, L"PIN longer than 254 characters, PIN not changed\r\n");
    }

    fakes::MockModem modem;
    fakes::FakeConsole console;
    SentChange sent;
    EXPECT_CALL(modem, VelUIMChangePin(_, _, _)).WillOnce(Invoke(AnswerChange(&sent, 0, 3)));
    ChangeSimPin(ChpSwitch({longest, longest, longest}), modem, console);
    EXPECT_EQ(sent.change[5], 254);
    EXPECT_EQ(sent.change[10 + kGrowth], 254);
    EXPECT_EQ(sent.newPin, std::string(254, '7'));
}

std::string Repeat(const std::string& bytes, size_t times) {
    std::string all;
    for (size_t i = 0; i < times; ++i) all += bytes;
    return all;
}

TEST(ChangeSimPin, PinsGoToTheLibraryInTheAnsiCodePage) {
    struct Case {
        const char* name;
        std::wstring currentPin;
        std::wstring newPin;
        bool sent;
        std::string currentBytes;
        std::string newBytes;
    };
    // The buffers hold 254 bytes of text: a PIN of fewer characters may
    // still not fit once encoded.
    const Case cases[] = {
        {"Ascii", L"1234", L"5678", true, "1234", "5678"},
        {"MultiByteCharacters", L"12\u00E94", L"\u20AC99", true, "12\xC3\xA9" "4", "\xE2\x82\xAC" "99"},
        {"FillsTheBuffer", std::wstring(127, L'\u00E9'), L"1", true, Repeat("\xC3\xA9", 127), "1"},
        {"NewPinTooManyBytes", L"1234", std::wstring(128, L'\u00E9'), false, "", ""},
        {"CurrentPinTooManyBytes", std::wstring(85, L'\u20AC'), L"1", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakes::MockModem modem;
        fakes::FakeConsole console;
        fakes::Utf8CodePage codePage;
        SentChange sent;
        if (c.sent) {
            EXPECT_CALL(modem, VelUIMChangePin(_, _, _)).WillOnce(Invoke(AnswerChange(&sent, 0, 3)));
        } else {
            EXPECT_CALL(modem, VelUIMChangePin(_, _, _)).Times(0);
        }
        EXPECT_EQ(ChangeSimPin(ChpSwitch({c.currentPin, c.newPin, c.newPin}), modem, console, &codePage),
                  c.sent ? kPinChanged : kPinInputRefused);
        if (!c.sent) {
            EXPECT_EQ(console.output, L"PIN longer than 254 characters, PIN not changed\r\n");
            continue;
        }
        EXPECT_EQ(sent.change[5], c.currentBytes.size());
        EXPECT_EQ(sent.change[10 + kGrowth], c.newBytes.size());
        EXPECT_EQ(sent.currentPin, c.currentBytes);
        EXPECT_EQ(sent.newPin, c.newBytes);
        EXPECT_EQ(console.output, L"PIN Successfuly Changed\r\n");
    }
}

TEST(ChangeSimPin, NoPinReachesTheConsole) {
    for (uint32_t code : {0u, 12u, 1071u}) {
        ::testing::NiceMock<fakes::MockModem> modem;
        fakes::FakeConsole console;
        SentChange sent;
        EXPECT_CALL(modem, VelUIMChangePin(_, _, _)).WillOnce(Invoke(AnswerChange(&sent, code, 4)));
        ON_CALL(modem, UIMChangePin(_, _, _, _, _)).WillByDefault(Return(3));
        ChangeSimPin(ChpSwitch({L"918273", L"645546", L"645546"}), modem, console);
        EXPECT_EQ(console.output.find(L"918273"), std::wstring::npos);
        EXPECT_EQ(console.output.find(L"645546"), std::wstring::npos);
    }
}

}  // namespace
}  // namespace wexal::maintenance
