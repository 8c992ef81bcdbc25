// Feeds arbitrary bytes to the SMBIOS reader as raw firmware data: the walk,
// the eleven questions with exact and short buffers, the free questions on
// any type, offset and radix, and the report. The reader's buffer is exactly
// as long as the data, so any read past a structure's end reaches ASan.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fakes/fake_firmware_table.h"
#include "platform/console.h"
#include "smbios/dmi_id_table.h"
#include "smbios/raw_smbios.h"
#include "smbios/smbios_report.h"
#include "smbios/vel_smbios.h"

namespace {

using wexal::smbios::CVelSmbios;

class FormattingTrace : public wexal::smbios::TraceOutput {
public:
    void Write(int32_t, int32_t, const wchar_t* format, const wexal::text::FormatArg* args, size_t count) override {
        sink += wexal::text::FormatToString(format, args, count).size();
    }
    size_t sink = 0;
};

class DiscardingConsole : public wexal::platform::Console {
public:
    void Write(std::wstring_view text) override { written += text.size(); }
    bool KeyPending() override { return false; }
    size_t written = 0;
};

using QuestionFn = bool (CVelSmbios::*)(wchar_t*, uint32_t*);
constexpr QuestionFn kQuestions[] = {
    &CVelSmbios::GetSystemManufacturer, &CVelSmbios::GetSystemFamily,      &CVelSmbios::GetSystemProductName,
    &CVelSmbios::GetSystemSkuNumber,    &CVelSmbios::GetBiosVendor,        &CVelSmbios::GetBiosVersion,
    &CVelSmbios::GetBiosMajorRelease,   &CVelSmbios::GetBiosMinorRelease,  &CVelSmbios::GetEnclosureType,
    &CVelSmbios::GetBaseboardManufacturer, &CVelSmbios::GetBaseboardProduct,
};

void AskEverything(CVelSmbios& reader, uint8_t shortCapacity, uint8_t type, uint8_t offset, uint8_t radix) {
    for (QuestionFn question : kQuestions) {
        uint32_t length = 0;
        if (!(reader.*question)(nullptr, &length)) continue;
        // Exactly length + 1 characters, as the report allocates.
        std::vector<wchar_t> exact(static_cast<size_t>(length) + 1);
        uint32_t capacity = length + 1;
        (reader.*question)(exact.data(), &capacity);
        // A buffer shorter than the answer is filled to its end, never past it.
        const uint32_t small = shortCapacity % (length + 1);
        std::vector<wchar_t> shortBuffer(small == 0 ? 1 : small);
        capacity = small;
        (reader.*question)(shortBuffer.data(), &capacity);
    }
    uint32_t length = 0;
    if (reader.GetSmbiosString(type, offset, nullptr, &length)) {
        std::vector<wchar_t> text(static_cast<size_t>(length) + 1);
        length += 1;
        reader.GetSmbiosString(type, offset, text.data(), &length);
    }
    length = 0;
    if (reader.GetSmbiosValue(type, offset, nullptr, &length, radix % 40)) {
        std::vector<wchar_t> text(static_cast<size_t>(length) + 1);
        length += 1;
        reader.GetSmbiosValue(type, offset, text.data(), &length, radix % 40);
    }
}

void ReadRaw(std::vector<uint8_t> raw, const uint8_t* params) {
    wexal::fakes::FakeFirmwareTable firmware(std::move(raw));
    FormattingTrace trace;
    CVelSmbios reader(firmware, trace);
    if (reader.Init()) AskEverything(reader, params[0], params[1], params[2], params[3]);
    DiscardingConsole console;
    wexal::smbios::PrintSmbiosReport(console, firmware, trace);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    const uint8_t mode = data[0];
    const uint8_t* params = data + 1;
    const uint8_t* body = data + 5;
    const size_t bodySize = size - 5;

    switch (mode % 3) {
        case 0:  // the bytes as the firmware's raw data, header and all
            ReadRaw(std::vector<uint8_t>(body, body + bodySize), params);
            break;
        case 1:  // the bytes as a structure table behind a correct header
            ReadRaw(wexal::smbios::MakeRawSmbiosData({3, 0, 0}, body, bodySize), params);
            break;
        default: {  // the bytes as identity strings, one per attribute, split at '\n'
            std::map<std::string, std::string> attributes;
            const auto& fields = wexal::smbios::DmiIdFields();
            size_t field = 0;
            std::string current;
            for (size_t i = 0; i < bodySize && field < fields.size(); ++i) {
                if (body[i] == '\n') {
                    attributes[fields[field++].attribute] = current;
                    current.clear();
                } else {
                    current.push_back(static_cast<char>(body[i]));
                }
            }
            if (field < fields.size()) attributes[fields[field].attribute] = current;
            const std::vector<uint8_t> table = wexal::smbios::BuildTableFromDmiId(attributes);
            ReadRaw(wexal::smbios::MakeRawSmbiosData(wexal::smbios::kDmiIdTableVersion, table.data(), table.size()),
                    params);
            wexal::smbios::EntryPoint entry;
            wexal::smbios::ParseEntryPoint(body, bodySize, &entry);
            break;
        }
    }
    return 0;
}
