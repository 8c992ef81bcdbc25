#include "smbios/smbios_report.h"

#include <memory>
#include <new>
#include <vector>

#include "common/text/format.h"
#include "common/toolbox/toolboxdebug.h"
#include "smbios/vel_smbios.h"

namespace wexal::smbios {
namespace {

struct ReportRow {
    bool (CVelSmbios::*question)(wchar_t* text, uint32_t* length);
    const wchar_t* consoleLine;
    const wchar_t* failureLine;
};

constexpr ReportRow kRows[] = {
    {&CVelSmbios::GetSystemManufacturer, L"PC Manufacturer: %s\r\n", L"Failed to get platform manufacturer string"},
    {&CVelSmbios::GetSystemFamily, L"Family: %s\r\n", L"Failed to get platform family string"},
    {&CVelSmbios::GetSystemProductName, L"Product Name: %s\r\n", L"Failed to get platform product name string"},
    {&CVelSmbios::GetSystemSkuNumber, L"SKU Number: %s\r\n", L"Failed to get platform SKU number string"},
    {&CVelSmbios::GetBiosVendor, L"BIOS Vendor: %s\r\n", L"Failed to get platform BIOS vendor string"},
    {&CVelSmbios::GetBiosVersion, L"BIOS Version: %s\r\n", L"Failed to get platform BIOS version string"},
    {&CVelSmbios::GetBiosMajorRelease, L"BIOS Major Release: %s\r\n",
     L"Failed to get platform BIOS major release string"},
    {&CVelSmbios::GetBiosMinorRelease, L"BIOS Minor Release: %s\r\n",
     L"Failed to get platform BIOS minor release string"},
    {&CVelSmbios::GetEnclosureType, L"Enclosure Type: %s\r\n", L"Failed to get platform enclosure type"},
    {&CVelSmbios::GetBaseboardManufacturer, L"Baseboard Manufacturer: %s\r\n",
     L"Failed to get platform baseboard manufacturer string"},
    {&CVelSmbios::GetBaseboardProduct, L"Baseboard Product Name: %s\r\n",
     L"Failed to get platform baseboard product name string"},
};

}  // namespace

int32_t PrintSmbiosReport(platform::Console& console, platform::FirmwareTable& firmware, TraceOutput& trace) {
    CVelSmbios reader(firmware, trace);
    if (!reader.Init()) return 0;
    console.Write(L"PC SMBIOS information: \r\n\r\n");

    // The texts live until the report is done, and go on every way out.
    std::vector<std::unique_ptr<wchar_t[]>> texts;
    texts.reserve(std::size(kRows));
    for (const ReportRow& row : kRows) {
        uint32_t length = 0;
        if (!(reader.*row.question)(nullptr, &length)) continue;
        if (length == UINT32_MAX) continue;  // no room for the terminator
        const uint32_t capacity = length + 1;
        std::unique_ptr<wchar_t[]> text(new (std::nothrow) wchar_t[capacity]());
        if (!text) continue;
        length = capacity;
        if ((reader.*row.question)(text.get(), &length)) {
            console.Write(text::Format(row.consoleLine, static_cast<const wchar_t*>(text.get())));
        } else {
            trace(TBCT_INFO, TBDML_ERROR, row.failureLine);
        }
        texts.push_back(std::move(text));
    }
    reader.Release();
    return 1;
}

}  // namespace wexal::smbios
