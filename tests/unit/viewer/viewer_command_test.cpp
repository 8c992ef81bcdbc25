// wexal-report's run over real files: every report named is read or named
// with its fault, a folder stands for its reports, the page appears whole
// or not at all, and the exit status says which.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fakes/scratch_folder.h"
#include "viewer/viewer_command.h"

namespace wexal::viewer {
namespace {

namespace fs = std::filesystem;

// Stands in for the real console by collecting both streams in strings. Out reports success every
// time, so a failing standard output is not exercised here. The strings keep growing over several
// runs in one test, which is why some tests clear out between runs.
class CapturingConsole : public ViewerConsole {
public:
    bool Out(std::string_view bytes) override {
        out.append(bytes);
        return true;
    }
    void Err(std::string_view text) override { err.append(text); }
    std::string out;
    std::string err;
};

const std::string kGoodReport =
    "<?xml version=\"1.0\"?>\r\n<WWANDevice>\r\n\t<IMEI>359072061234567</IMEI>\r\n"
    "\t<SingnalStrengthFTM Antenna=\"0\" Mode=\"3\" Band=\"2\" Channel=\"850\" "
    "Bandwidth=\"4\">-65</SingnalStrengthFTM>\r\n"
    "</WWANDevice>";

class ViewerCommand : public ::testing::Test {
protected:
    // Makes the parent folders first, so names such as "shift/sub/c.xml" work. Binary mode keeps
    // the \r\n pairs as given. The stream is a temporary that closes at the end of its statement,
    // so the bytes are in the file before a run opens it.
    fs::path Write(const std::string& name, const std::string& bytes) {
        const fs::path path = folder_ / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Keeps the path next to its text, because the messages the tests expect quote that text. A
    // string literal picks the const char* overload below, since that needs no user-defined
    // conversion.
    static ReportInput Arg(const fs::path& path) { return {path, path.string()}; }
    static ReportInput Arg(const char* text) { return {fs::path(text), text}; }

    // A file that cannot be opened reads as an empty string, so a comparison with expected content
    // then fails instead of stopping the test program.
    std::string ReadBack(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    int Run(const std::vector<ReportInput>& arguments) { return RunViewer(arguments, console_); }

    fakes::ScratchFolder scratch_{"viewer"};
    // Initialised from scratch_, so it must stay declared after it: members are initialised in
    // declaration order.
    fs::path folder_ = scratch_.path();
    CapturingConsole console_;
};

TEST_F(ViewerCommand, AllReportsReadGiveStatusZeroAndThePage) {
    const fs::path page = folder_ / "page.html";
    EXPECT_EQ(Run({Arg(Write("a.xml", kGoodReport)), Arg("-o"), Arg(page)}), 0);
    EXPECT_EQ(console_.err, "");
    const std::string html = ReadBack(page);
    // With start position 0, rfind can match at index 0 alone, so this checks that the page begins
    // with the doctype.
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(html.find("359072061234567"), std::string::npos);
    // The page's name with ".partial" added must be gone once the run has succeeded.
    EXPECT_FALSE(fs::exists(folder_ / "page.html.partial"));
}

// Status 1 lies between success and refusal: some reports had faults, yet the page was still
// produced. The four bad files cover a cut document, foreign text, no bytes at all and a path that
// does not exist.
TEST_F(ViewerCommand, EachBadFileIsNamedOnceAndTheRestStillRenders) {
    const fs::path good = Write("good.xml", kGoodReport);
    const fs::path cut = Write("cut.xml", kGoodReport.substr(0, 60));
    const fs::path foreign = Write("notes.xml", "Shift notes: all fine\n");
    const fs::path empty = Write("empty.xml", "");
    const fs::path missing = folder_ / "missing.xml";
    EXPECT_EQ(Run({Arg(good), Arg(cut), Arg(foreign), Arg(empty), Arg(missing)}), 1);
    const std::string& err = console_.err;
    EXPECT_NE(err.find("wexal-report: " + cut.string() + ":3: "), std::string::npos) << err;
    EXPECT_NE(err.find("wexal-report: " + foreign.string() + ": not a WEXAL report"), std::string::npos) << err;
    EXPECT_NE(err.find("wexal-report: " + empty.string() + ": the file is empty"), std::string::npos) << err;
    EXPECT_NE(err.find("wexal-report: " + missing.string() + ": cannot be read: "), std::string::npos) << err;
    // Counting line feeds shows that the four bad files give exactly one line apiece and that the
    // good one adds nothing.
    size_t lines = 0;
    for (char c : err) lines += c == '\n';
    EXPECT_EQ(lines, 4u) << err;
    // Without -o the page goes to standard output, every report in it.
    const std::string& html = console_.out;
    // Five arguments must give five numbered sections, so a report that could not be read still
    // has its place in the page.
    for (int i = 1; i <= 5; ++i) {
        const std::string id = "report-" + std::to_string(i);
        EXPECT_NE(html.find("id=\"" + id + "\""), std::string::npos) << id;
    }
    EXPECT_NE(html.find("359072061234567"), std::string::npos);
}

// The files are written as b, then a, so the order in the page cannot simply be that of creation.
// The ending matches whatever its case, as a.XML shows, other endings are passed over, and
// sub-folders are not entered.
TEST_F(ViewerCommand, AFolderStandsForItsReportsInNameOrder) {
    Write("shift/b.xml", kGoodReport);
    Write("shift/a.XML", kGoodReport);
    Write("shift/readme.txt", "not a report");
    Write("shift/sub/c.xml", kGoodReport);
    EXPECT_EQ(Run({Arg(folder_ / "shift")}), 0) << console_.err;
    const std::string& html = console_.out;
    // The closing </a> ties the match to a file name that ends a link's text, so a name elsewhere
    // in the page does not count.
    const size_t a = html.find("a.XML</a>"), b = html.find("b.xml</a>");
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    EXPECT_LT(a, b);
    EXPECT_EQ(html.find("readme.txt"), std::string::npos);
    EXPECT_EQ(html.find("c.xml"), std::string::npos);
}

// The report's level is -65. Against -70 it lies above the threshold and is marked as a fail;
// against -60 it lies below and is marked as a pass. The two runs also cover both spellings of the
// option, and show that a separate value starting with '-' is not taken for another option.
TEST_F(ViewerCommand, AThresholdJudgesLevelsOfReportsWithoutOne) {
    EXPECT_EQ(Run({Arg("--threshold"), Arg("-70"), Arg(Write("a.xml", kGoodReport))}), 0) << console_.err;
    EXPECT_NE(console_.out.find("class=\"mark fail\""), std::string::npos);
    EXPECT_NE(console_.out.find("Threshold -70 dBm (given to wexal-report)"), std::string::npos);
    // Without this the second search would also run over the first page.
    console_.out.clear();
    EXPECT_EQ(Run({Arg("--threshold=-60"), Arg(folder_ / "a.xml")}), 0);
    EXPECT_NE(console_.out.find("class=\"mark pass\""), std::string::npos);
}

struct CommandLineCase {
    // Becomes the last part of the test's name, so it must be unique among the cases and hold just
    // letters, digits or underscores.
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::string err;  // a part of it
};

// Adds WithParamInterface rather than TestWithParam, because ViewerCommand already brings in
// ::testing::Test and a second copy of that base would make the class ambiguous.
class ViewerCommandLine : public ViewerCommand, public ::testing::WithParamInterface<CommandLineCase> {};

TEST_P(ViewerCommandLine, WrongCommandLinesWriteNoPage) {
    std::vector<ReportInput> arguments;
    // c_str() selects the same Arg overload that the literals in the other tests use.
    for (const std::string& text : GetParam().arguments) arguments.push_back(Arg(text.c_str()));
    EXPECT_EQ(Run(arguments), GetParam().status);
    EXPECT_NE(console_.err.find(GetParam().err), std::string::npos) << console_.err;
    EXPECT_EQ(console_.out, "");
}

// x.xml is not created for these cases; the expected messages concern the command line itself. In
// OutputWithoutName the option comes last, so nothing is left to serve as its value.
INSTANTIATE_TEST_SUITE_P(Cases, ViewerCommandLine,
                         ::testing::Values(CommandLineCase{"NoReport", {}, 2, "wexal-report: no report named"},
                                           CommandLineCase{
                                               "UnknownOption", {"--colour", "x.xml"}, 2, "unknown option --colour"},
                                           CommandLineCase{"OutputWithoutName", {"x.xml", "-o"}, 2, "-o needs a value"},
                                           CommandLineCase{"ThresholdNotANumber",
                                                           {"--threshold", "low", "x.xml"},
                                                           2,
                                                           "--threshold takes a whole number of dBm, not \"low\""}),
                         [](const auto& info) { return std::string(info.param.name); });

// The report itself is fine, so status 2 comes from the page alone. The missing folder must not be
// created on the way.
TEST_F(ViewerCommand, APageThatCannotBeWrittenLeavesNothingBehind) {
    const fs::path page = folder_ / "no-such-folder" / "page.html";
    EXPECT_EQ(Run({Arg(Write("a.xml", kGoodReport)), Arg("-o"), Arg(page)}), 2);
    EXPECT_NE(console_.err.find(page.string() + ": cannot be written"), std::string::npos) << console_.err;
    EXPECT_FALSE(fs::exists(page.parent_path()));
}

TEST_F(ViewerCommand, ThePageNeverReplacesAReport) {
    const fs::path report = Write("shift/a.xml", kGoodReport);
    // The output path takes a detour through "..", so it differs in text from the report's path
    // although both name one file. The report is also reached through its folder, which comes
    // after -o, so the clash shows only once the folder has been expanded.
    EXPECT_EQ(Run({Arg("-o"), Arg(folder_ / "shift" / ".." / "shift" / "a.xml"), Arg(folder_ / "shift")}), 2);
    EXPECT_NE(console_.err.find("is one of the reports; the page would replace it"), std::string::npos) << console_.err;
    EXPECT_EQ(ReadBack(report), kGoodReport);
}

TEST_F(ViewerCommand, VersionAndHelpNeedNoReport) {
    EXPECT_EQ(Run({Arg("--version")}), 0);
    EXPECT_EQ(console_.out.rfind("wexal-report ", 0), 0u);
    // The next check is anchored at the start of the output, so the version text has to go first.
    console_.out.clear();
    EXPECT_EQ(Run({Arg("--help")}), 0);
    EXPECT_EQ(console_.out.rfind("usage: wexal-report", 0), 0u);
}

}  // namespace
}  // namespace wexal::viewer
