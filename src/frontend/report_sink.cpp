#include "frontend/report_sink.h"

#include "common/text/ansi_text.h"

namespace wexal::frontend {

std::string ToReportFileBytes(std::wstring_view line) { return text::ToByteText(line); }

bool ReportSink::OpenFile(platform::Files& files, const std::wstring& path) {
    CloseFile();
    file_ = files.CreateOutputFile(path);
    return file_ != nullptr;
}

bool ReportSink::CloseFile() {
    if (!file_) return true;
    const bool closed = file_->Close();
    file_.reset();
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
    file_->Write(bytes.data(), bytes.size());
}

}  // namespace wexal::frontend
