#include "maintenance/crash_dumps.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/text/format.h"
#include "common/toolbox/toolboxdebug.h"
#include "abi/modem_api.h"
#include "platform/console.h"
#include "platform/dump_files.h"

namespace wexal::maintenance {
namespace {

constexpr size_t kDumpNumberOffset = 0;
constexpr size_t kDumpTextOffset = 263;
constexpr size_t kDumpTextSize = 2048;
static_assert(kDumpTextOffset + kDumpTextSize == modem::kCrashRecordSize);

// A file name fills a 260-character path buffer with its terminator.
constexpr size_t kMaxFileNameLength = 259;

#ifdef _WIN32
constexpr const wchar_t* kDumpFileFormat = L"%s\\%u.txt";
#else
constexpr const wchar_t* kDumpFileFormat = L"%s/%u.txt";
#endif

uint32_t ReadDumpNumber(const uint8_t* record) {
    const uint8_t* field = record + kDumpNumberOffset;
    return static_cast<uint32_t>(field[0]) | (static_cast<uint32_t>(field[1]) << 8) |
           (static_cast<uint32_t>(field[2]) << 16) | (static_cast<uint32_t>(field[3]) << 24);
}

// The dump text up to its NUL, or all 2048 bytes when it has none, with each
// line feed stored as CR LF, as a text-mode file stores it.
std::string DumpFileBytes(const uint8_t* record) {
    const char* text = reinterpret_cast<const char*>(record + kDumpTextOffset);
    const void* end = std::memchr(text, '\0', kDumpTextSize);
    const size_t length = end ? static_cast<size_t>(static_cast<const char*>(end) - text) : kDumpTextSize;
    std::string bytes;
    bytes.reserve(length + length / 8);
    for (size_t index = 0; index < length; ++index) {
        if (text[index] == '\n') bytes.push_back('\r');
        bytes.push_back(text[index]);
    }
    return bytes;
}

void ReportFailure(platform::Console& console, const wchar_t* traceFormat, const wchar_t* consoleFormat,
                   const std::wstring& fileName) {
    TbdTrace(TBDCT_ALWAYS, TBDML_ERROR, traceFormat, fileName);
    // Written whole: a long file name must not lose the end of the line.
    console.Write(text::Format(consoleFormat, fileName));
}

}  // namespace

int32_t SaveCrashDumps(const std::wstring& folder, modem::ModemApi& modem, platform::Console& console,
                       platform::DumpFiles& files) {
    uint8_t present = 0;
    uint32_t count = modem::kCrashRecordCount;
    std::vector<uint8_t> records(modem::kCrashRecordCount * modem::kCrashRecordSize, 0);
    uint8_t unused = 0;
    const uint32_t rCode = modem.VelGetCrashInfo(&present, &count, records.data(), &unused);
    if (rCode != 0) {
        TbdTrace(TBDCT_ALWAYS, TBDML_ERROR, L"VelGetCrashInfo failed, rCode: %i", static_cast<int32_t>(rCode));
        console.Write(text::FormatLine(L"  Failed to get device crash dumps (error code: %i).\r\n",
                                       static_cast<int32_t>(rCode)));
        return 2;
    }
    if (present == 0) {
        console.Write(L"  No crash dumps on the device.\r\n");
        return 1;
    }

    uint32_t dumps = count & 0xFFFF;
    if (dumps > modem::kCrashRecordCount) {
        // The buffer holds four records; anything the count claims beyond
        // them was never received.
        TbdTrace(TBDCT_ALWAYS, TBDML_ERROR, L"VelGetCrashInfo reported %u crash dumps, the buffer holds %u", dumps,
                 modem::kCrashRecordCount);
        dumps = modem::kCrashRecordCount;
    }

    for (uint32_t index = 0; index < dumps; ++index) {
        const uint8_t* record = records.data() + index * modem::kCrashRecordSize;
        const std::wstring fileName = text::Format(kDumpFileFormat, folder, ReadDumpNumber(record));
        if (fileName.size() > kMaxFileNameLength) {
            // A cut name would write the dump somewhere the user did not ask for.
            ReportFailure(console, L"Crash dump file name too long (%s).",
                          L"  Could not create a crash dump file: the name \"%s\" is longer than 259 characters.\r\n",
                          fileName);
            return 2;
        }
        std::unique_ptr<platform::OutputFile> file = files.CreateDumpFile(fileName);
        const std::string bytes = DumpFileBytes(record);
        // A dump cut short (a full disk) is as lost as one never written;
        // the operator must not read "saved" for it.
        const bool written = file && file->Write(bytes.data(), bytes.size()) && file->Close();
        if (!written) {
            ReportFailure(console, L"Could not create file \"%s\".", L"  Could not create file \"%s\".\r\n", fileName);
            return 2;
        }
        console.Write(text::Format(L"  Crash dump saved in \"%s\".\r\n", fileName));
    }
    return 1;
}

}  // namespace wexal::maintenance
