#include "run/report_sink.h"

#include "common/text/format.h"
#include "common/text/narrow_decoding.h"
#include "common/toolbox/toolboxdebug.h"

namespace wexal::run {

std::string ToReportFileBytes(std::wstring_view line) { return text::ToOneByteText(line); }

bool ReportSink::OpenFile(platform::Files& files, const std::wstring& path) {
    CloseFile();
    file_ = files.CreateOutputFile(path);
    path_ = path;
    return file_ != nullptr;
}

bool ReportSink::CloseFile() {
    if (!file_) return true;
    const bool closed = file_->Close();
    file_.reset();
    if (!closed) ReportIncompleteFile();
    return closed;
}

void ReportSink::WriteLine(std::wstring_view line) {
    WriteConsoleLine(line);
    WriteFileLine(line);
}

void ReportSink::WriteConsoleLine(std::wstring_view line) { console_.Write(line); }

void ReportSink::WriteFileLine(std::wstring_view line) {
    if (!file_) return;
    const std::string bytes = ToReportFileBytes(line);
    if (!file_->Write(bytes.data(), bytes.size())) ReportIncompleteFile();
}

void ReportSink::ReportIncompleteFile() {
    if (incompleteReported_) return;
    incompleteReported_ = true;
    TbdTrace(TBDCT_ALWAYS, TBDML_ERROR, L"Output file write failed: %s", path_);
    console_.Write(text::FormatLine(L"Unable to write %s; the file is incomplete.\r\n\r\n", path_));
}

}  // namespace wexal::run
