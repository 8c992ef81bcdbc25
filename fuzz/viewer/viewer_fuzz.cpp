// Feeds arbitrary bytes to wexal-report as one report file and renders the
// page. Reading must end with a report or a fault that names a line; the
// page must be UTF-8 and hold no element the file could have smuggled in
// (the page itself writes none of <script>, <img>, <iframe>, <object>,
// <embed>, <link>).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "viewer/report_page.h"
#include "viewer/report_reading.h"
#include "viewer/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    wexal::viewer::Report report = wexal::viewer::ReadReport("fuzz.xml", bytes);
    if (!report.recognised && !report.problem) std::abort();  // neither a report nor a reason
    wexal::viewer::ApplyThreshold(-60, &report);
    const std::string page = wexal::viewer::RenderPage({report, report}, {});
    for (std::string_view smuggled : {"<script", "<img", "<iframe", "<object", "<embed", "<link"}) {
        if (page.find(smuggled) != std::string::npos) std::abort();
    }
    size_t at = 0;
    while (at < page.size()) {
        char32_t c = 0;
        if (!wexal::viewer::NextUtf8(page, &at, &c)) std::abort();
    }
    return 0;
}
