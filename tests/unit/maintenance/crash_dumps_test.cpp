#include "maintenance/crash_dumps.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fakes/fake_console.h"
#include "fakes/fake_dump_files.h"
#include "fakes/fake_files.h"
#include "fakes/mock_modem.h"
#include "platform/dump_files.h"

namespace wexal::maintenance {
namespace {

using ::testing::_;
using ::testing::Invoke;

#ifdef _WIN32
const std::wstring kSeparator = L"\\";
#else
const std::wstring kSeparator = L"/";
#endif

struct Dump {
    uint32_t number;
    std::string text;  // copied into the 2048-byte field, cut there without a NUL
};

// Fills the library's side of VelGetCrashInfo: flag, count and records.
auto AnswerCrashInfo(uint8_t present, uint32_t count, std::vector<Dump> dumps, uint32_t rCode = 0) {
    return [=](uint8_t* flag, uint32_t* countOut, uint8_t* records, uint8_t* unused) {
        EXPECT_EQ(*countOut, 4u);
        EXPECT_EQ(*unused, 0);
        EXPECT_TRUE(std::all_of(records, records + 4 * 2311, [](uint8_t b) { return b == 0; }));
        *flag = present;
        *countOut = count;
        for (size_t index = 0; index < dumps.size() && index < 4; ++index) {
            uint8_t* record = records + index * 2311;
            for (int shift = 0; shift < 4; ++shift) record[shift] = static_cast<uint8_t>(dumps[index].number >> (8 * shift));
            std::memset(record + 4, 0xEE, 259);  // the unread middle
            std::memcpy(record + 263, dumps[index].text.data(), std::min<size_t>(dumps[index].text.size(), 2048));
        }
        return rCode;
    };
}

struct DumpRun {
    fakes::MockModem modem;
    fakes::FakeConsole console;
    fakes::FakeFiles files;
    fakes::FakeDumpFiles dumpFiles{files};
    int32_t result = 0;
    void Save(const std::wstring& folder) { result = SaveCrashDumps(folder, modem, console, dumpFiles); }
};

TEST(SaveCrashDumps, WritesEachDumpUnderItsNumberWithCrLfLineEnds) {
    DumpRun run;
    run.files.files[L"C:" + kSeparator + L"17.txt"] = "an older dump that is much longer than the new one";
    EXPECT_CALL(run.modem, VelGetCrashInfo(_, _, _, _))
        .WillOnce(Invoke(AnswerCrashInfo(1, 2, {{3, "line one\nline two\r\nend"}, {17, "x\n"}})));

    run.Save(L"C:");

    EXPECT_EQ(run.result, 1);
    const std::wstring first = L"C:" + kSeparator + L"3.txt";
    const std::wstring second = L"C:" + kSeparator + L"17.txt";
    EXPECT_EQ(run.files.files[first], "line one\r\nline two\r\r\nend");
    EXPECT_EQ(run.files.files[second], "x\r\n");
    EXPECT_TRUE(run.files.closed[first]);
    EXPECT_EQ(run.console.output, L"  Crash dump saved in \"" + first + L"\".\r\n  Crash dump saved in \"" + second +
                                      L"\".\r\n");
}

TEST(SaveCrashDumps, ReportsTheModemsFailureAndTouchesNoFile) {
    DumpRun run;
    EXPECT_CALL(run.modem, VelGetCrashInfo(_, _, _, _)).WillOnce(Invoke(AnswerCrashInfo(1, 1, {{5, "text"}}, 31)));
    run.Save(L"dumps");
    EXPECT_EQ(run.result, 2);
    EXPECT_TRUE(run.files.files.empty());
    EXPECT_EQ(run.console.output, L"  Failed to get device crash dumps (error code: 31).\r\n");
}

TEST(SaveCrashDumps, NoDumpsAndAnEmptyCount) {
    struct Case {
        uint8_t present;
        uint32_t count;
        const wchar_t* console;
    };
    for (const Case& c : {Case{0, 2, L"  No crash dumps on the device.\r\n"}, Case{1, 0, L""},
                          Case{1, 0x10000, L""}}) {
        DumpRun run;
        EXPECT_CALL(run.modem, VelGetCrashInfo(_, _, _, _))
            .WillOnce(Invoke(AnswerCrashInfo(c.present, c.count, {{5, "text"}, {6, "text"}})));
        run.Save(L"dumps");
        EXPECT_EQ(run.result, 1);
        EXPECT_TRUE(run.files.files.empty());
        EXPECT_EQ(run.console.output, c.console);
    }
}

TEST(SaveCrashDumps, AFileThatCannotBeCreatedOrFilledStopsTheRun) {
    // A file that cannot be opened, and one whose bytes do not all reach the
    // disk (full): neither is reported saved, and no later dump is written.
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "full disk" : "cannot open");
        DumpRun run;
        const std::wstring blocked = L"dumps" + kSeparator + L"2.txt";
        (full ? run.files.full : run.files.unwritable).insert(blocked);
        EXPECT_CALL(run.modem, VelGetCrashInfo(_, _, _, _))
            .WillOnce(Invoke(AnswerCrashInfo(1, 3, {{1, "a"}, {2, "b"}, {3, "c"}})));
        run.Save(L"dumps");
        EXPECT_EQ(run.result, 2);
        EXPECT_EQ(run.files.files.count(L"dumps" + kSeparator + L"3.txt"), 0u);
        EXPECT_EQ(run.files.files[L"dumps" + kSeparator + L"1.txt"], "a");
        EXPECT_EQ(run.console.output, L"  Crash dump saved in \"dumps" + kSeparator +
                                          L"1.txt\".\r\n  Could not create file \"" + blocked + L"\".\r\n");
    }
}

TEST(SaveCrashDumps, ReadingStaysInsideTheBufferAndTheRecord) {
    DumpRun run;
    // A count above the four records the buffer holds, and a text with no NUL
    // in its 2048 bytes: the text ends at the record's end, not in the next record.
    EXPECT_CALL(run.modem, VelGetCrashInfo(_, _, _, _))
        .WillOnce(Invoke(AnswerCrashInfo(1, 9, {{1, std::string(2048, 'q')}, {2, "b"}, {3, "c"}, {4, "d"}})));
    run.Save(L"f");
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.files.files.size(), 4u);
    EXPECT_EQ(run.files.files[L"f" + kSeparator + L"1.txt"], std::string(2048, 'q'));
    EXPECT_EQ(run.files.files[L"f" + kSeparator + L"4.txt"], "d");
}

TEST(SaveCrashDumps, AnOverLongFolderNameIsRefusedNotCut) {
    // 250 + separator + "4294967295.txt" is longer than 259 characters;
    // 244 + separator + "7.txt" fits exactly.
    DumpRun run;
    const std::wstring longFolder(250, L'd');
    EXPECT_CALL(run.modem, VelGetCrashInfo(_, _, _, _)).WillOnce(Invoke(AnswerCrashInfo(1, 1, {{4294967295u, "t"}})));
    run.Save(longFolder);
    EXPECT_EQ(run.result, 2);
    EXPECT_TRUE(run.files.files.empty());
    EXPECT_NE(run.console.output.find(L"longer than 259 characters"), std::wstring::npos);

    DumpRun fits;
    const std::wstring folder(253, L'd');
    EXPECT_CALL(fits.modem, VelGetCrashInfo(_, _, _, _)).WillOnce(Invoke(AnswerCrashInfo(1, 1, {{7, "t"}})));
    fits.Save(folder);
    const std::wstring name = folder + kSeparator + L"7.txt";
    ASSERT_EQ(name.size(), 259u);
    EXPECT_EQ(fits.result, 1);
    EXPECT_EQ(fits.files.files[name], "t");
    // The whole name reaches the console, the line end included.
    EXPECT_EQ(fits.console.output, L"  Crash dump saved in \"" + name + L"\".\r\n");
}

}  // namespace
}  // namespace wexal::maintenance
