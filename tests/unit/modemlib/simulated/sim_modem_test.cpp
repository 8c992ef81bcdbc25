/*
 * Runs the simulated modem through its calls and checks three things: the result code, the bytes
 * left in the caller's buffers and the line the call adds to the journal. The fixture's helper
 * parses a scenario text, builds a modem from it and hooks it to a journal that stays for the
 * whole test. Scenario keys override built-in values, by index, by `*` or as a sequence, and
 * `keep` leaves the caller's memory as it was. A modem remembers what was set through it, so the
 * order of calls inside a test matters, as do the indexes into the journal. PIN and antenna calls
 * take raw byte records, which helpers here lay out by offset.
 */
#include "sim_modem.h"

#include <gtest/gtest.h>

#include "simulated_schema.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "journal.h"
#include "pin_records.h"

namespace wexal::sim {
namespace {

class LinesJournal : public Journal {
public:
    // Stores a copy of the text, because a string_view does not keep the characters it points at
    // alive.
    void Write(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

class SimModemTest : public ::testing::Test {
protected:
    // A second call within one test destroys the first modem and everything set through it, while
    // the journal keeps its earlier lines. An empty scenario gives the built-in values.
    SimModem& Modem(const std::string& scenarioText = "") {
        std::vector<std::string> errors;
        modem_.emplace(Scenario::Parse(scenarioText, SimulatedModemSchema(), &errors), &journal_);
        // The message after `<<` is evaluated only when the check fails, so `front()` is not
        // reached on an empty list.
        EXPECT_TRUE(errors.empty()) << errors.front();
        return *modem_;
    }
    // Needs at least one journalled call before it, since `back()` of an empty vector is
    // undefined.
    const std::string& LastLine() const { return journal_.lines.back(); }

    // Declared before the modem, which is given its address: members are destroyed in reverse
    // order, so the journal outlives the modem.
    LinesJournal journal_;
    std::optional<SimModem> modem_;
};

// Reads four bytes, lowest first, whatever the alignment: 0D 10 00 00 gives 0x100D. The top byte
// is widened to unsigned before the shift, as 128 or more shifted by 24 does not fit an int.
uint32_t U32At(const uint8_t* at) { return at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24; }

TEST_F(SimModemTest, HealthyModemBindsOnTheFirstAttempt) {
    SimModem& modem = Modem();
    // Goes in as the number of entries the buffer may take and comes back as the number of
    // devices, here 3 in and 1 out.
    uint8_t count = 3;
    uint8_t entries[modem::kDeviceListEntries * modem::kDeviceEntrySize] = {};
    ASSERT_EQ(modem.QCWWAN2kEnumerateDevices(&count, entries), 0u);
    EXPECT_EQ(count, 1);
    std::string path(reinterpret_cast<char*>(entries));
    EXPECT_EQ(path.substr(path.rfind('\\') + 1), "QCQMI0008");
    EXPECT_STREQ(reinterpret_cast<char*>(entries + modem::kDevicePathSize), "QMI0008");
    EXPECT_EQ(entries[modem::kDeviceEntrySize], 0) << "only the one device is written";

    uint32_t mask = 0;
    EXPECT_EQ(modem.VelWWANConnect(0xFFFFFFFF, &mask), 0u);
    EXPECT_EQ(mask, 3u);
    char key[16] = {};
    modem.QCWWANGetConnectedDeviceID(sizeof key, key);
    EXPECT_EQ(std::strlen(key), 15u) << "cut to the buffer, terminated";

    ASSERT_EQ(journal_.lines.size(), 3u);
    // The journal shows the arguments as they were before the call, with the result after the
    // arrow: count is 3 here though the call changed it to 1, and mask is 0 below though it came
    // back as 3.
    EXPECT_EQ(journal_.lines[0], "QCWWAN2kEnumerateDevices count=3 entries=zero -> 0");
    EXPECT_EQ(journal_.lines[1], "VelWWANConnect param=4294967295 mask=0 -> 0");
    EXPECT_EQ(journal_.lines[2], "QCWWANGetConnectedDeviceID size=16 buffer=zero -> 0");
}

TEST_F(SimModemTest, EnumerationNeverWritesBeyondTheCapacityPassedIn) {
    // Escaped twice: the C++ literal leaves two backslashes in the scenario text, and the scenario
    // parser turns those into the single one expected below.
    SimModem& modem = Modem("QCWWAN2kEnumerateDevices.count = 3\nQCWWAN2kEnumerateDevices.path[1] = \"A\\\\B\"\n");
    uint8_t count = 2;
    uint8_t entries[modem::kDeviceListEntries * modem::kDeviceEntrySize] = {};
    modem.QCWWAN2kEnumerateDevices(&count, entries);
    // The count tells how many devices there are, not how many were written: 3 come back although
    // there was room for 2, and the third entry stays zero.
    EXPECT_EQ(count, 3);
    EXPECT_STREQ(reinterpret_cast<char*>(entries + modem::kDeviceEntrySize), "A\\B");
    EXPECT_EQ(entries[2 * modem::kDeviceEntrySize], 0);
}

TEST_F(SimModemTest, StringsAreCutToTheSizeGivenAndKeepLeavesTheBuffer) {
    // Both keys are sequences that move on one step per call and then stay at their last item: the
    // first call writes the model and returns 0, later ones leave the buffer alone and return 5.
    SimModem& modem = Modem("GetModelID.model = \"QW7411\", keep\nGetModelID.result = 0, 5\n");
    char buffer[8];
    std::memset(buffer, 'z', sizeof buffer);
    EXPECT_EQ(modem.GetModelID(4, buffer), 0u);
    // Size 4 leaves room for three characters and the terminator, and the fifth byte must still be
    // the filler. The explicit length 5 is needed because the expected text has a zero inside it.
    EXPECT_EQ(std::string(buffer, 5), std::string("QW7\0z", 5));
    std::memset(buffer, 'z', sizeof buffer);
    EXPECT_EQ(modem.GetModelID(sizeof buffer, buffer), 5u);
    EXPECT_EQ(buffer[0], 'z');
    EXPECT_EQ(modem.GetModelID(0, buffer), 5u);  // size 0: nothing written, no crash
    EXPECT_EQ(journal_.lines[1], "GetModelID size=8 buffer=nonzero -> 5");
}

TEST_F(SimModemTest, PowerModeFollowsSetPowerAndResultSequences) {
    SimModem& modem = Modem("GetPower.result = 0, 8, 8, 0\n");
    // Starts at a value no step expects, so that a mode of 0 proves the call wrote it.
    uint32_t mode = 99;
    EXPECT_EQ(modem.GetPower(&mode), 0u);
    EXPECT_EQ(mode, 0u);
    EXPECT_EQ(modem.SetPower(2), 0u);
    // The rest of the sequence after the first 0. The mode is written on the calls that return 8
    // as well, so a failing result does not hold back the output.
    const uint32_t results[] = {8, 8, 0};
    for (uint32_t expected : results) {
        EXPECT_EQ(modem.GetPower(&mode), expected);
        EXPECT_EQ(mode, 2u);
    }
    EXPECT_EQ(modem.ResetDevice(), 0u);
    modem.GetPower(&mode);
    EXPECT_EQ(mode, 0u);
    EXPECT_EQ(journal_.lines[1], "SetPower mode=2 -> 0");
}

TEST_F(SimModemTest, FailedSetPowerKeepsTheMode) {
    SimModem& modem = Modem("SetPower.result = 1\n");
    // Starts at 7 so that the 0 read back shows the mode in force, neither the refused 2 nor an
    // untouched variable.
    uint32_t mode = 7;
    modem.SetPower(2);
    modem.GetPower(&mode);
    EXPECT_EQ(mode, 0u);
}

TEST_F(SimModemTest, SignalValuesAreStoredInTheWidthOfEachSlot) {
    // 65456 fits a 32-bit slot and must arrive unchanged, not turned negative as it would be in 16
    // bits. 200 does not fit a signed byte and arrives as 200 - 256 = -56. The third key leaves
    // its slot at the 41 set below.
    SimModem& modem =
        Modem("VelGetSignalStrengthInfo.lteRsrp = 65456\nVelGetSignalStrengthInfo.gsmRssi = 200\n"
              "VelGetSignalStrengthInfo.wcdmaEcio = keep\n");
    int8_t cdmaRssi = 0, hdrRssi = 0, gsmRssi = 0, wcdmaRssi = 0, lteRssi = 0, lteRsrq = 0;
    int32_t cdmaEcio = 0, hdrEcio = 0, hdrSinr = 0, hdrIo = 0, wcdmaEcio = 41, lteRsrp = 0, lteSnr = 0;
    ASSERT_EQ(modem.VelGetSignalStrengthInfo(&cdmaRssi, &cdmaEcio, &hdrRssi, &hdrEcio, &hdrSinr, &hdrIo, &gsmRssi,
                                             &wcdmaRssi, &wcdmaEcio, &lteRssi, &lteRsrq, &lteRsrp, &lteSnr),
              0u);
    EXPECT_EQ(lteRsrp, 65456);
    EXPECT_EQ(gsmRssi, -56);
    EXPECT_EQ(wcdmaEcio, 41);
    // No key sets this one, so -62 is the built-in value.
    EXPECT_EQ(lteRssi, -62);
    EXPECT_EQ(cdmaRssi, 0);
    // Null slots are skipped, not written.
    EXPECT_EQ(modem.VelGetSignalStrengthInfo(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                             nullptr, nullptr, nullptr, nullptr, nullptr),
              0u);
    EXPECT_NE(LastLine().find("cdmaRssi=null"), std::string::npos);
}

TEST_F(SimModemTest, FtmLevelsComeFromKeysOrTheDefaultFormula) {
    // The indexes are antenna, mode, band, channel and bandwidth, in the order of the call's
    // arguments. The second key matches whatever has antenna 0 and mode 0, which is the last case
    // below; that case gets its level as well as result 5.
    SimModem& modem = Modem("VelNasGetRssiFtm.rssi[1,3,2,850,4] = -655\nVelNasGetRssiFtm.result[0,0,*,*,*] = 5\n");
    struct Case {
        uint32_t antenna, mode, band;
        int32_t channel;
        uint32_t bandwidth;
        uint32_t result;
        int32_t rssi;
    } cases[] = {
        {1, 3, 2, 850, 4, 0, -655},
        {0, 3, 2, 850, 4, 0, -532},
        {1, 1, 17, -3, 0, 0, -617},
        {0, 0, 1, 10, 0, 5, -501},
    };
    for (const Case& c : cases) {
        uint32_t rssi = 0;
        EXPECT_EQ(modem.VelNasGetRssiFtm(c.antenna, c.mode, c.band, c.channel, c.bandwidth, &rssi), c.result);
        // The level comes back through an unsigned slot, so it is cast before the comparison: -655
        // is held as 0xFFFFFD71.
        EXPECT_EQ(static_cast<int32_t>(rssi), c.rssi) << c.antenna << "," << c.mode << "," << c.band;
    }
    EXPECT_EQ(journal_.lines[2], "VelNasGetRssiFtm antenna=1 mode=1 band=17 channel=-3 bandwidth=0 rssi=0 -> 0");
}

// The tool's record initialisation: header 1, count 0; every entry word 1, band 255.
std::vector<uint8_t> InitialisedAntennaTable() {
    // A five-byte header, with a word and the entry count at byte 4, is followed by ten-byte
    // entries: a word, the band at +4, the GPIO count at +5 and four GPIO values from +6. Setting
    // the lowest byte of a word to 1 is enough, because the remaining bytes are already zero.
    std::vector<uint8_t> table(modem::kAntennaSelectionTableSize, 0);
    table[0] = 1;
    for (size_t k = 0; k < 70; ++k) {
        table[5 + 10 * k] = 1;
        table[5 + 10 * k + 4] = 255;
    }
    return table;
}

TEST_F(SimModemTest, AntennaTableReadsOneBandOrAllAndKeepsWhatIsSet) {
    SimModem& modem = Modem("VelNasGetAntennaSelection.present[4] = 0\nVelNasGetAntennaSelection.gpiocount[5] = 3\n"
                            "VelNasGetAntennaSelection.gpio[5,3] = 1\n");
    std::vector<uint8_t> table = InitialisedAntennaTable();
    // Taken before the call, which writes its answer into the same bytes, while the journal shows
    // what was sent.
    const std::string sent = HexOf(table.data(), table.size());
    modem.VelNasGetAntennaSelection(table.data(), 5);
    EXPECT_EQ(LastLine(), "VelNasGetAntennaSelection table=" + sent + " band=5 -> 0");
    EXPECT_EQ(table[4], 1);
    // The entry carries four GPIO values although its count is 3.
    EXPECT_EQ(std::vector<uint8_t>(table.begin() + 5, table.begin() + 15),
              (std::vector<uint8_t>{1, 0, 0, 0, 5, 3, 1, 0, 1, 1}));

    std::vector<uint8_t> absent = InitialisedAntennaTable();
    modem.VelNasGetAntennaSelection(absent.data(), 4);
    EXPECT_EQ(absent, InitialisedAntennaTable()) << "a band not in the table leaves the record as sent";

    std::vector<uint8_t> all = InitialisedAntennaTable();
    // Band 255 asks for the whole table. Bands 0 to 69 without band 4 make 69 entries, and they
    // close up: slot 4 holds band 5, slot 68 holds band 69 and slot 69 keeps its initial 255.
    modem.VelNasGetAntennaSelection(all.data(), 255);
    EXPECT_EQ(all[4], 69);
    EXPECT_EQ(all[5 + 4], 0);
    EXPECT_EQ(all[5 + 10 * 4 + 4], 5) << "band 4 is skipped";
    EXPECT_EQ(all[5 + 10 * 68 + 4], 69);
    EXPECT_EQ(all[5 + 10 * 69 + 4], 255);

    std::vector<uint8_t> write = InitialisedAntennaTable();
    write[4] = 1;
    // Writes band 4, which the scenario marks as absent. The read further down must find it, so a
    // successful write also makes a band present.
    const uint8_t entry[] = {1, 0, 0, 0, 4, 4, 0, 1, 0, 1};
    std::memcpy(write.data() + 5, entry, sizeof entry);
    uint8_t result1 = 255, result2 = 255;
    EXPECT_EQ(modem.VelNasSetAntennaSelection(write.data(), &result1, &result2), 0u);
    // The result bytes keep the 255 they came with, as no scenario key sets them.
    EXPECT_EQ(result1, 255);
    EXPECT_EQ(result2, 255);
    EXPECT_EQ(LastLine(), "VelNasSetAntennaSelection table=" + HexOf(write.data(), write.size()) +
                              " result1=255 result2=255 -> 0");
    std::vector<uint8_t> reread = InitialisedAntennaTable();
    modem.VelNasGetAntennaSelection(reread.data(), 4);
    EXPECT_EQ(std::vector<uint8_t>(reread.begin() + 5, reread.begin() + 15), std::vector<uint8_t>(entry, entry + 10));
}

TEST_F(SimModemTest, AntennaWriteThatFailsChangesNothingAndCanSetTheResultBytes) {
    // The two keys are independent: the call fails with 3 and still stores 0 in the second result
    // byte, while the first byte, which has no key, stays 255.
    SimModem& modem = Modem("VelNasSetAntennaSelection.result = 3\nVelNasSetAntennaSelection.result2 = 0\n");
    std::vector<uint8_t> write = InitialisedAntennaTable();
    write[4] = 1;
    write[5 + 4] = 6;
    write[5 + 5] = 3;
    uint8_t result1 = 255, result2 = 255;
    EXPECT_EQ(modem.VelNasSetAntennaSelection(write.data(), &result1, &result2), 3u);
    EXPECT_EQ(result1, 255);
    EXPECT_EQ(result2, 0);
    std::vector<uint8_t> reread = InitialisedAntennaTable();
    modem.VelNasGetAntennaSelection(reread.data(), 6);
    EXPECT_EQ(reread[5 + 5], 4) << "band 6 still has its original GPIO count";
}

TEST_F(SimModemTest, SarListingFindsTheBuiltInEntriesAndWritesAreReadBack) {
    SimModem& modem = Modem("GetSarBackoff.backoff[2,*,8,*,*] = 9\nSetSarBackoff.result[3,*,*,*,*] = 1\n");
    modem.SarAccessBegin();
    int reads = 0, nonZero = 0;
    for (uint32_t tech = 0; tech <= 3; ++tech) {
        for (uint32_t band = 0; band < 70; ++band) {
            for (uint32_t state = 0; state <= 8; ++state) {
                for (uint32_t modulation = 0; modulation <= (tech == 3 ? 1u : 0u); ++modulation) {
                    for (uint32_t slot = 1; slot <= (tech == 3 ? 5u : 1u); ++slot) {
                        // Starts non-zero, so a call that left its output alone would be counted
                        // as an entry and upset the total.
                        uint32_t backoff = 0xFFFFFFFF;
                        EXPECT_EQ(modem.GetSarBackoff(tech, band, state, modulation, slot, &backoff), 0u);
                        ++reads;
                        if (backoff != 0) ++nonZero;
                    }
                }
            }
        }
    }
    modem.SarAccessEnd();
    // Techs 0 to 2 give 3 x 70 bands x 9 states = 1890 reads. Tech 3 adds two modulations and five
    // slots, 70 x 9 x 2 x 5 = 6300. The journal has two lines more, for the begin and end calls.
    EXPECT_EQ(reads, 8190);
    EXPECT_EQ(nonZero, 6 + 70) << "six built-in entries and state 8 of every LTE band";
    EXPECT_EQ(journal_.lines.size(), 8192u);

    uint32_t backoff = 0;
    EXPECT_EQ(modem.SetSarBackoff(0, 1, 1, 0, 1, 10), 0u);
    EXPECT_EQ(LastLine(), "SetSarBackoff tech=0 band=1 state=1 modulation=0 slot=1 backoff=10 -> 0");
    modem.GetSarBackoff(0, 1, 1, 0, 1, &backoff);
    EXPECT_EQ(backoff, 10u);
    // Tech 3 is the one the scenario refuses. The variable still holds 10 from the read before, so
    // the 5 expected next can be neither that nor the refused 20.
    EXPECT_EQ(modem.SetSarBackoff(3, 2, 1, 1, 3, 20), 1u);
    modem.GetSarBackoff(3, 2, 1, 1, 3, &backoff);
    EXPECT_EQ(backoff, 5u) << "a refused write keeps the old value";
}

// PIN records laid out as the tool builds them: pointer fields of the
// platform's width, later offsets moving with them.
struct PinRecords {
    // With 4-byte pointers the session, change and result records take 10, 15 and 17 bytes; with
    // 8-byte pointers 14, 23 and 21.
    static constexpr size_t P = sizeof(void*);
    uint8_t sessionBlock[8] = {1, 1, 1, 1, 0, 0, 0, 0};
    std::string oldPin, newPin;
    std::vector<uint8_t> session = std::vector<uint8_t>(6 + P, 0);
    std::vector<uint8_t> change = std::vector<uint8_t>(7 + 2 * P, 0);
    std::vector<uint8_t> result = std::vector<uint8_t>(13 + P, 0);

    // The records hold the addresses of this object's own block and strings, so it must stay alive
    // and in place until the call is over; a copy's records would still point into the object it
    // was copied from. The addresses are taken from the members, as the parameters have been moved
    // from.
    PinRecords(std::string current, std::string next) : oldPin(std::move(current)), newPin(std::move(next)) {
        session[5] = 8;
        Put(session.data() + 6, sessionBlock);
        change[4] = 1;
        change[5] = static_cast<uint8_t>(oldPin.size());
        Put(change.data() + 6, oldPin.c_str());
        change[6 + P] = static_cast<uint8_t>(newPin.size());
        Put(change.data() + 7 + P, newPin.c_str());
    }
    // Stores the address itself, not the bytes behind it. A memcpy is used because these offsets
    // are not aligned for a pointer.
    static void Put(uint8_t* at, const void* pointer) { std::memcpy(at, &pointer, P); }
    uint32_t Send(SimModem& modem) { return modem.VelUIMChangePin(session.data(), change.data(), result.data()); }
    uint8_t Attempts() const { return result[4]; }
    // The caller owns the block and releases it with `std::free`. The record is not cleared, so
    // taking it twice and freeing both would free the same memory twice.
    void* TakeBlock() {
        void* block;
        std::memcpy(&block, result.data() + 7, P);
        return block;
    }
};

TEST_F(SimModemTest, PinRecordSizesMatchTheVendorLayoutOnThirtyTwoBit) {
    if (sizeof(void*) != 4) GTEST_SKIP() << "the 32-bit layout applies to the 32-bit library only";
    EXPECT_EQ(kPinSessionSize, 10u);
    EXPECT_EQ(kPinChangeSize, 15u);
    EXPECT_EQ(kPinResultSize, 17u);
}

TEST_F(SimModemTest, PinChangeChecksTheSimsPinAndCountsAttempts) {
    // The retry counter lives in the modem, so the steps below depend on their order: a wrong PIN
    // takes one attempt, the right one puts the count back to 3, and at 0 even the right PIN is
    // refused. New records are built for each step.
    SimModem& modem = Modem("VelUIMChangePin.pin = \"1234\"\n");
    struct Step {
        const char* current;
        const char* next;
        uint32_t result;
        uint8_t attempts;
    } steps[] = {
        {"0000", "5678", SimModem::kIncorrectPin, 2},
        {"1234", "5678", 0, 3},
        {"1234", "9999", SimModem::kIncorrectPin, 2},  // the PIN is 5678 now
        {"1", "9999", SimModem::kIncorrectPin, 1},
        {"2", "9999", SimModem::kIncorrectPin, 0},
        {"5678", "9999", SimModem::kIncorrectPin, 0},  // blocked
    };
    for (const Step& step : steps) {
        PinRecords records(step.current, step.next);
        EXPECT_EQ(records.Send(modem), step.result) << step.current;
        EXPECT_EQ(records.Attempts(), step.attempts) << step.current;
        void* block = records.TakeBlock();
        EXPECT_NE(block, nullptr);
        std::free(block);
    }
    // Compares the start of the line only. A pointer field is shown as the bytes it points at, in
    // braces, and the PIN characters appear as 2a, the code of an asterisk, so the line gives away
    // no more than their length.
    EXPECT_EQ(journal_.lines[0].rfind("VelUIMChangePin session=000000000008{0101010100000000} "
                                      "change=000000000104{2a2a2a2a}04{2a2a2a2a} result=",
                                      0),
              0u)
        << journal_.lines[0];
}

TEST_F(SimModemTest, MalformedPinRecordsAreRefused) {
    SimModem& modem = Modem();
    struct Case {
        const char* what;
        size_t offset;  // into the change record unless in the session
        bool inSession;
        uint8_t value;
    } cases[] = {
        {"session length", 5, true, 7},
        {"session byte 0", 0, true, 1},
        {"PIN id", 4, false, 2},
        {"current PIN length", 5, false, 3},
        {"new PIN length", 6 + sizeof(void*), false, 5},
    };
    // Each case spoils one byte of an otherwise valid pair of records. The wrong lengths are 3 and
    // 5 for four-character PINs; a read of five still ends at the string's terminator.
    for (const Case& c : cases) {
        PinRecords records("1234", "5678");
        (c.inSession ? records.session : records.change)[c.offset] = c.value;
        EXPECT_EQ(records.Send(modem), SimModem::kBadRecord) << c.what;
        std::free(records.TakeBlock());
    }
    PinRecords wrongBlock("1234", "5678");
    // Changing the block after construction works because the session record holds its address,
    // not a copy.
    wrongBlock.sessionBlock[4] = 1;
    EXPECT_EQ(wrongBlock.Send(modem), SimModem::kBadRecord);
    std::free(wrongBlock.TakeBlock());
}

TEST_F(SimModemTest, ForcedPinResultAndTheFallbackOperation) {
    SimModem& modem = Modem("VelUIMChangePin.result = 1071\nVelUIMChangePin.attempts = 2\nVelUIMChangePin.block = 0\n");
    PinRecords records("", "ERRVAL");
    EXPECT_EQ(records.Send(modem), 1071u);
    EXPECT_EQ(records.Attempts(), 2);
    // `block = 0` in the scenario yields a null pointer, so there is nothing to free here.
    EXPECT_EQ(records.TakeBlock(), nullptr);
    uint32_t verifyLeft = 0, unblockLeft = 0;
    EXPECT_EQ(modem.UIMChangePin(1, "", "ERRVAL", &verifyLeft, &unblockLeft), 0u);
    EXPECT_EQ(verifyLeft, 2u);
    EXPECT_EQ(unblockLeft, 10u);
    // The journal tells the PINs' lengths, never their characters.
    EXPECT_EQ(LastLine(), "UIMChangePin pinId=1 oldPin=\"\" newPin=\"******\" verifyLeft=0 unblockLeft=0 -> 0");
    EXPECT_EQ(modem.UIMChangePin(2, "", "x", &verifyLeft, &unblockLeft), SimModem::kBadRecord);
}

TEST_F(SimModemTest, CompositionFollowsASuccessfulSet) {
    SimModem& modem = Modem();
    uint8_t record[modem::kCompositionRecordSize] = {};
    modem.GetCompositionInfo(record);
    EXPECT_EQ(U32At(record), 2u);
    EXPECT_EQ(record[8], 6);
    // 264 is 0x108, so its lowest byte, the one looked at here, is 8.
    EXPECT_EQ(modem.VelSetUsbCompExt(264), 0u);
    modem.GetCompositionInfo(record);
    EXPECT_EQ(record[8], 8);
    EXPECT_EQ(LastLine(), "GetCompositionInfo record=nonzero -> 0");

    // Replaces the modem above, so the composition set there is gone and `modem` must not be
    // relied on from here.
    SimModem& pcie = Modem("GetCompositionInfo.kind = 1\nGetCompositionInfo.interface = 5\n"
                           "GetCompositionInfo.config = 0x100D\n");
    uint8_t fresh[modem::kCompositionRecordSize] = {};
    pcie.GetCompositionInfo(fresh);
    EXPECT_EQ(U32At(fresh), 1u);
    EXPECT_EQ(U32At(fresh + 12), 5u);
    EXPECT_EQ(U32At(fresh + 16), 0x100Du);
}

TEST_F(SimModemTest, CrashRecordsAreWrittenWithinTheCountAndTheRecord) {
    const size_t kText = 263;
    std::vector<uint8_t> records(modem::kCrashRecordCount * modem::kCrashRecordSize, 0);
    uint8_t present = 0;
    uint32_t count = 4;
    uint8_t unused = 0;
    SimModem& modem = Modem();
    EXPECT_EQ(modem.VelGetCrashInfo(&present, &count, records.data(), &unused), 0u);
    EXPECT_EQ(present, 1);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(U32At(records.data()), 3u);
    EXPECT_EQ(U32At(records.data() + modem::kCrashRecordSize), 17u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(records.data() + kText)).find("Crash dump 3\n"), 0u);
    EXPECT_EQ(journal_.lines[0], "VelGetCrashInfo present=0 count=4 records=zero unused=0 -> 0");

    // A text that fills its 2048 bytes has no terminator and stops at the record's end.
    std::fill(records.begin(), records.end(), 0);
    // Text 2 is longer than its field, and the count promises more records than the buffer is
    // offered for.
    SimModem& full = Modem("VelGetCrashInfo.text[2] = \"" + std::string(3000, 'x') + "\"\nVelGetCrashInfo.count = 6\n");
    count = 2;
    full.VelGetCrashInfo(&present, &count, records.data(), &unused);
    EXPECT_EQ(count, 6u);
    EXPECT_EQ(U32At(records.data()), 1u) << "an undefined number is i + 1";
    EXPECT_EQ(U32At(records.data() + 2 * modem::kCrashRecordSize), 0u) << "capacity was 2 records";

    // Has to be set again: the call before left 6 in it, and the next call reads it as the
    // capacity.
    count = 4;
    full.VelGetCrashInfo(&present, &count, records.data(), &unused);
    const uint8_t* third = records.data() + 2 * modem::kCrashRecordSize;
    EXPECT_EQ(U32At(third), 3u);
    EXPECT_EQ(third[kText + 2047], 'x');
    EXPECT_EQ(third[modem::kCrashRecordSize], 0) << "nothing spilled into the fourth record";

    // Giving a number for index 9 alone leaves no record to report. The buffer still holds the
    // earlier records, so the flag and the count are what tells.
    SimModem& none = Modem("VelGetCrashInfo.number[9] = 1\n");
    count = 4;
    none.VelGetCrashInfo(&present, &count, records.data(), &unused);
    EXPECT_EQ(present, 0);
    EXPECT_EQ(count, 0u);
}

}  // namespace
}  // namespace wexal::sim
