// Entry point: builds the platform's ports and hands them to the run sequence.
#include <clocale>
#include <memory>
#include <string>
#include <vector>

#include "common/text/narrow_decoding.h"
#include "common/toolbox/tbd_platform.h"
#include "frontend/pin_arguments.h"
#include "frontend/run_sequence.h"
#include "modem/modem_library.h"
#include "smbios/assembled_firmware_table.h"
#include "platform/firmware_table.h"
#include "platform/host_identity.h"
#include "platform/log_ports.h"
#include "platform/dump_files.h"
#include "platform/registry.h"
#include "platform/system_ports.h"
#include "platform/termination.h"
#include "platform/usb_host.h"

#ifndef _WIN32
#include "platform/posix/argument_memory_posix.h"
#include "platform/posix/posix_text.h"
#include "platform/posix/process_start.h"
#endif

namespace {

int RunWithPorts(int argc, const wchar_t* const* argv, wexal::platform::Termination& termination) {
    wexal::platform::SystemConsole console;
    wexal::platform::SystemClock clock;
    wexal::platform::SystemFiles files;
    wexal::modem::ModemLibrary modem;
    wexal::frontend::RunPorts ports{console, clock, files, modem};
    ports.modemLibrary = &modem;
    ports.termination = &termination;
    std::unique_ptr<wexal::platform::FirmwareTable> firmware =
        wexal::smbios::AssembledFirmwareTable(wexal::platform::CreateFirmwareTable());
    ports.firmware = firmware.get();
    std::unique_ptr<wexal::platform::HostIdentity> host = wexal::platform::CreateHostIdentity();
    ports.host = host.get();
    std::unique_ptr<wexal::platform::UsbHost> usb = wexal::platform::CreateUsbHost();
    ports.usb = usb.get();
    std::unique_ptr<wexal::platform::Registry> registry = wexal::platform::CreateRegistry();
    ports.registry = registry.get();
    wexal::platform::SystemDumpFiles dumpFiles;
    ports.dumpFiles = &dumpFiles;
    // The log's ports live until after the run has stopped the log.
    wexal::platform::LogPorts logPorts = wexal::platform::CreateLogPorts();
    TbdSetPlatform(TbdPlatformFrom(logPorts, &clock, registry.get()));
    ports.codePage = logPorts.codePage.get();
    // Every 8-bit string of the modem library reads through this code page.
    wexal::text::SetNarrowCodePage(ports.codePage);
    const int status = wexal::frontend::RunWexal(argc, argv, ports);
    wexal::text::SetNarrowCodePage(nullptr);
    return status;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    wexal::platform::SystemTermination termination;
    const int status = RunWithPorts(argc, argv, termination);
    // Interrupted: the run has closed everything; it ends as the request would have.
    termination.EndIfRequested();
    return status;
}
#else
int main(int argc, char** argv) {
    // Arguments arrive in the locale's encoding; the program works in wide
    // text, and bytes the locale cannot decode still name the same files.
    std::setlocale(LC_CTYPE, "");
    std::vector<std::wstring> wide;
    std::vector<const wchar_t*> pointers;
    wide.reserve(argc);
    for (int i = 0; i < argc; ++i) wide.push_back(wexal::platform::FromNativeName(argv[i]));
    for (const auto& arg : wide) pointers.push_back(arg.c_str());
    // The PINs leave the argument list before the run does anything that
    // takes time: the log's start alone may take a good part of a second.
    wexal::frontend::BlankPinArguments(argc, pointers.data(), *wexal::platform::CreateArgumentMemory(argc, argv));
    wexal::platform::PrepareProcessStart();
    wexal::platform::SystemTermination termination;
    const int status = RunWithPorts(argc, pointers.data(), termination);
    // Interrupted: the run has closed everything; it ends as the request would have.
    termination.EndIfRequested();
    return status;
}
#endif
