#include "frontend/run_sequence.h"

#include <memory>
#include <string>

#include "common/text/format.h"
#include "common/text/number.h"
#include "common/toolbox/toolboxdebug.h"
#include "frontend/log_settings.h"
#include "run/report_sink.h"
#include "frontend/switch_file.h"
#include "frontend/usage.h"
#include "run/switch_table.h"
#include "run/timestamp.h"
#include "modem/binder.h"
#include "platform/argument_memory.h"
#include "platform/console.h"
#include "platform/files.h"
#include "smbios/smbios_report.h"
#include "reports/device_report_factory.h"
#include "radio/antenna_selection.h"
#include "radio/ftm_sweep.h"
#include "radio/network_access.h"
#include "radio/radio_ports.h"
#include "radio/sar_backoff.h"
#include "radio/signal_sampling.h"
#include "maintenance/crash_dumps.h"
#include "maintenance/pin_change.h"
#include "maintenance/usb_composition.h"

namespace wexal::frontend {

using run::ReportSink;
using run::SwitchTable;
using run::Timestamp;

namespace {

using text::FormatLine;

bool HasAntennaOrSarSwitch(const SwitchTable& table) {
    return table.HasSwitch(L"-sarget") || table.HasSwitch(L"-sarset") || table.HasSwitch(L"-antget") ||
           table.HasSwitch(L"-antset");
}

bool HasFtmSweepSwitches(const SwitchTable& table) {
    return table.HasSwitch(L"-ant") && table.HasSwitch(L"-mod") && table.HasSwitch(L"-bnd") && table.HasSwitch(L"-cha");
}

// The sampling loop and the FTM sweep test keys; an input file may ask for them.
bool MayTestKeys(const SwitchTable& table) {
    return table.HasSwitch(L"-rs") || HasFtmSweepSwitches(table) || table.HasSwitch(L"-i:");
}

// The PINs of "-chp" are in the table now; the process's argument list, which
// every user of the machine can read, must not show them for the whole run.
void BlankPinArguments(int32_t argc, const wchar_t* const* argv, platform::ArgumentMemory* memory) {
    if (memory == nullptr) return;
    for (int32_t position : SwitchTable::ValuePositions(argc, argv, L"-chp")) memory->Blank(position);
}

// The state one run owns from its start to its shut-down.
class Run {
public:
    explicit Run(RunPorts& ports) : ports_(ports), sink_(ports.console), binder_(ports.modem, ports.clock) {}

    void Execute(int32_t argc, const wchar_t* const* argv);
    // Stops the log, then releases the reports and the binder (which unbinds).
    void ShutDown();

private:
    // False when the run ends here.
    bool ReadInputFile();
    void OpenOutputFile();
    void WriteTimestampLine();
    void RunReports();

    RunPorts& ports_;
    SwitchTable switches_;
    int32_t switchCount_ = 0;
    ReportSink sink_;
    modem::CBinder binder_;
    bool xml_ = false;
    bool timestamp_ = false;
    std::unique_ptr<reports::CDeviceConfig> deviceReport_;
    radio::RadioPorts radioPorts_{ports_.modem, ports_.console, ports_.clock};
    std::unique_ptr<radio::CNetworkAccess> signalStrength_;     // made by the "-rs" sampling
    std::unique_ptr<radio::CNetworkAccess> ftmSignalStrength_;  // made by the FTM sweep
};

void Run::Execute(int32_t argc, const wchar_t* const* argv) {
    switchCount_ = switches_.ParseCommandLine(argc, argv);
    if (switches_.HasSwitch(L"-chp")) BlankPinArguments(argc, argv, ports_.argumentMemory);

    if (switches_.HasSwitch(L"?")) {
        PrintUsage(ports_.console);
        return;
    }
    if (switches_.HasSwitch(L"-smbios")) {
        smbios::PrintSmbiosReport(ports_.console, *ports_.firmware);
        return;
    }

    // Keys typed while the device is searched for must not show either.
    if (MayTestKeys(switches_)) ports_.console.PrepareKeyTests();

    const bool quiet = HasAntennaOrSarSwitch(switches_);
    if (!quiet) sink_.WriteConsoleLine(L"  Searching for device...\r\n\r\n");
    switch (binder_.Bind()) {
        case modem::CBinder::kBound:
            break;
        case modem::CBinder::kNoDevice:
            sink_.WriteConsoleLine(L"  Unable to find a device. \r\n\r\n");
            return;
        default:
            sink_.WriteConsoleLine(L"  Unable to enumerate devices. \r\n\r\n");
            return;
    }
    if (!quiet) sink_.WriteConsoleLine(FormatLine(L"  Device interface ID: %S \r\n\r\n", binder_.szInterfaceId()));

    if (switchCount_ == 0) {
        PrintUsage(ports_.console);
        return;
    }

    if (switches_.HasSwitch(L"-chp")) {
        maintenance::ChangeSimPin(switches_, ports_.modem, ports_.console, ports_.codePage);
    }

    if (switches_.HasSwitch(L"-i:") && !ReadInputFile()) return;

    if (switches_.HasSwitch(L"-gcd:")) {
        const std::wstring folder = switches_.GetSwitchValue(L"-gcd:", 0);
        TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"Crash dumps output folder name: %s", folder);
        maintenance::SaveCrashDumps(folder, ports_.modem, ports_.console, *ports_.dumpFiles);
        return;
    }
    if (switches_.HasSwitch(L"-usbcomp:")) {
        const std::wstring value = switches_.GetSwitchValue(L"-usbcomp:", 0);
        int32_t composition = 0;
        if (!maintenance::ParseCompositionNumber(value, &composition)) {
            sink_.WriteConsoleLine(maintenance::UsbCompositionValueError(value));
            return;
        }
        maintenance::MaintenancePorts maintenancePorts{ports_.modem, ports_.console, *ports_.registry, ports_.codePage};
        maintenance::SetUsbComposition(composition, maintenancePorts);
        return;
    }

    timestamp_ = switches_.HasSwitch(L"-ts");
    xml_ = switches_.HasSwitch(L"-xml");
    if (switches_.HasSwitch(L"-o:")) OpenOutputFile();
    if (timestamp_) WriteTimestampLine();
    RunReports();

    if (xml_) {
        sink_.WriteConsoleLine(L"</WWANDevice>");
        sink_.WriteFileLine(L"</WWANDevice>");
    }
    sink_.CloseFile();  // a failed close is not reported; the run goes on
    sink_.WriteConsoleLine(L"\r\n");
}

bool Run::ReadInputFile() {
    const std::wstring name = switches_.GetSwitchValue(L"-i:", 0);
    std::unique_ptr<platform::InputFile> file = ports_.files.OpenInputFile(name);
    std::vector<std::wstring> tokens;
    if (!file || !ReadSwitchTokens(*file, &tokens)) {
        sink_.WriteConsoleLine(FormatLine(L"Unable to open %s\r\n\r\n", name));
        return false;
    }
    switches_.ParseSwitchTokens(tokens);
    return true;
}

void Run::OpenOutputFile() {
    std::wstring name = switches_.GetSwitchValue(L"-o:", 0);
    TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"Output file name: %s", name);
    name += xml_ ? L".xml" : L".txt";
    const bool opened = sink_.OpenFile(ports_.files, name);
    const wchar_t* opening = xml_ ? L"<?xml version=\"1.0\"?>\r\n<WWANDevice>\r\n" : L"\r\n";
    sink_.WriteConsoleLine(opening);
    if (opened) {
        sink_.WriteFileLine(opening);
    } else {
        sink_.WriteConsoleLine(FormatLine(L"Unable to open %s\r\n\r\n", name));
    }
}

void Run::WriteTimestampLine() {
    Timestamp now(ports_.clock);
    now.SetNow();
    const wchar_t* format = xml_ ? L"\t<DataTime>%d/%d/%d %d:%d:%d</DataTime>\r\n" : L"  %d/%d/%d %d:%d:%d\r\n";
    sink_.WriteLine(FormatLine(format, now.Year(), now.Month(), now.Day(), now.Hour(), now.Minute(), now.Second()));
}

void Run::RunReports() {
    deviceReport_ = reports::CreateDeviceReport(xml_, ports_.modem, ports_.clock, ports_.host, ports_.usb);
    if (!HasAntennaOrSarSwitch(switches_)) deviceReport_->GetComputerManufacturerAndModel(sink_);
    if (switches_.HasSwitch(L"-conf")) deviceReport_->GetDeviceConfig(sink_);
    if (switches_.HasSwitch(L"-im")) deviceReport_->GetImei(sink_);
    if (switches_.HasSwitch(L"-ic")) deviceReport_->GetIccid(sink_);
    if (switches_.HasSwitch(L"-rs")) {
        radio::RunSignalStrengthSampling(switches_, sink_, xml_, timestamp_, signalStrength_, radioPorts_);
    }
    if (HasFtmSweepSwitches(switches_)) {
        radio::RunFtmSweep(switches_, sink_, xml_, timestamp_, *deviceReport_, ftmSignalStrength_, radioPorts_);
    }
    if (switches_.HasSwitch(L"-antget")) radio::RunAntennaSelectionRead(switches_, radioPorts_);
    if (switches_.HasSwitch(L"-antset")) radio::RunAntennaSelectionWrite(switches_, radioPorts_);
    if (switches_.HasSwitch(L"-sarget")) radio::RunSarBackoffRead(switches_, radioPorts_);
    if (switches_.HasSwitch(L"-sarset")) radio::RunSarBackoffWrite(switches_, radioPorts_);
}

void Run::ShutDown() {
    TbdStop();
    deviceReport_.reset();
    signalStrength_.reset();
    ftmSignalStrength_.reset();
}

}  // namespace

int32_t RunWexal(int32_t argc, const wchar_t* const* argv, RunPorts& ports) {
    const TbdSettings settings = WexalLogSettings();
    TbdStart(L"WEXAL.txt", L"WEXAL", true, &settings, nullptr);
    {
        Run run(ports);
        run.Execute(argc, argv);
        run.ShutDown();
    }  // the binder goes last: it unbinds here, after the log has stopped
    return 0;
}

}  // namespace wexal::frontend
