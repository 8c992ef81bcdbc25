// The report's destinations: the console and the optional output file, and
// the record of the report's values (for the JSON report) that the
// operations fill beside the lines they write.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/files.h"
#include "run/report_record.h"

namespace wexal::run {

class ReportSink {
public:
    explicit ReportSink(platform::Console& console) : console_(console) {}

    // Creates or truncates the file; false when it cannot be opened.
    bool OpenFile(platform::Files& files, const std::wstring& path);
    // Closes the file (flushing it); false when closing failed, which the
    // console is told as a failed write is.
    bool CloseFile();

    // Console, then the file when it is open.
    void WriteLine(std::wstring_view line);
    void WriteConsoleLine(std::wstring_view line);
    // File only; nothing when it is closed. When the file cannot take the
    // line (full disk, I/O error) the console says once per run that the
    // file is incomplete, and the run goes on.
    void WriteFileLine(std::wstring_view line);
    bool IsFileOpen() const { return file_ != nullptr; }
    // True once a write or the close of the file failed.
    bool IsFileIncomplete() const { return incompleteReported_; }

    platform::Console& console() { return console_; }

    ReportRecord& record() { return record_; }
    const ReportRecord& record() const { return record_; }

private:
    void ReportIncompleteFile();

    platform::Console& console_;
    std::unique_ptr<platform::OutputFile> file_;
    std::wstring path_;
    bool incompleteReported_ = false;
    ReportRecord record_;
};

// Stores each wide character as one byte of the same value. A character
// above 255 is stored as its byte in the code page modem strings are read
// with (text::ToOneByteText), '?' when that has none.
std::string ToReportFileBytes(std::wstring_view line);

}  // namespace wexal::run
