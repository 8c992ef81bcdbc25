/*
 * Checks which of ReportSink's two outputs each write reaches and what happens when the file
 * fails. WriteLine goes to both, WriteConsoleLine and WriteFileLine to one each. File text is kept
 * only between OpenFile and CloseFile.
 */
#include <gtest/gtest.h>

#include "fakes/fake_console.h"
#include "fakes/fake_files.h"
#include "run/report_sink.h"

namespace wexal::run {
namespace {

TEST(ReportSink, FileGetsOneBytePerCharacterAndConsoleTheTextUnchanged) {
    fakes::FakeConsole console;
    fakes::FakeFiles files;
    ReportSink sink(console);
    sink.WriteFileLine(L"dropped while closed");
    EXPECT_FALSE(sink.IsFileOpen());
    ASSERT_TRUE(sink.OpenFile(files, L"out.txt"));
    sink.WriteLine(L"100% \u00e9\r\n");
    sink.WriteConsoleLine(L"console only");
    sink.WriteFileLine(L"file \u20ac");  // above 255: stored as '?'
    EXPECT_TRUE(sink.CloseFile());
    EXPECT_FALSE(sink.IsFileOpen());
    EXPECT_TRUE(files.closed[L"out.txt"]);
    EXPECT_EQ(console.output, L"100% \u00e9\r\nconsole only");
    EXPECT_EQ(files.files[L"out.txt"], std::string("100% \xE9\r\nfile ?"));
}

TEST(ReportSink, FileThatCannotBeWrittenIsNamedOnceAndTheConsoleGoesOn) {
    fakes::FakeConsole console;
    fakes::FakeFiles files;
    files.full.insert(L"full.txt");
    ReportSink sink(console);
    ASSERT_TRUE(sink.OpenFile(files, L"full.txt"));
    // The failure shows at this first write, since opening succeeded: the notice follows the
    // line's own console text, ahead of the second line. The later writes add no notice, and
    // CloseFile still returns true.
    sink.WriteLine(L"one\r\n");
    sink.WriteLine(L"two\r\n");
    sink.WriteFileLine(L"three");
    EXPECT_TRUE(sink.CloseFile());
    EXPECT_EQ(console.output, L"one\r\nUnable to write full.txt; the file is incomplete.\r\n\r\ntwo\r\n");
}

}  // namespace
}  // namespace wexal::run
