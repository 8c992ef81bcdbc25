// Cost of the modem library's call gate in the SAR listing: the 8,190
// GetSarBackoff reads of "-sarget *", once as direct calls through a plain
// function pointer and once through ModemLibrary (the gate on the 32-bit
// Windows build), both into the simulator's __cdecl DLL; then the gated reads
// and the tool's whole listing against the __stdcall DLL, which no direct
// call of the C default could serve. Built for both targets; the figure that
// matters is the Windows one, run under wine:
//
//     wine build/<dir>/bench/sar/bench_sar_gate.exe [rounds]
//
// Each comparison takes its two listings in turns, `rounds` of each (default
// 200), and prints the min / median / max per read and the ratio of the
// medians, between the machine's load before and after.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "load.h"
#include "run/switch_table.h"
#include "turns.h"
#include "listing_ports.h"
#include "modem/call_gate.h"
#include "modem/modem_library.h"
#include "platform/dynamic_library.h"
#include "radio/radio_ports.h"
#include "radio/sar_backoff.h"

namespace {

using Clock = std::chrono::steady_clock;
using wexal::bench::CountingConsole;
using wexal::bench::ForEachListingKey;
using wexal::bench::IdleClock;
using wexal::radio::kSarListingReads;

std::wstring LibraryPath(const char* built) {
    std::wstring path(built, built + std::char_traits<char>::length(built));  // the build path is ASCII
#ifdef _WIN32
    if (!path.empty() && path[0] == L'/') path = L"Z:" + path;  // the Linux side's files under wine
#endif
    return path;
}

// Nanoseconds per read of one run of `listing`.
template <class Listing>
double PerRead(Listing& listing) {
    static volatile uint32_t sink = 0;
    const Clock::time_point start = Clock::now();
    sink = sink + listing();
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kSarListingReads;
}

// A listing as one sample of a comparison: nanoseconds per read.
template <class Listing>
bench::Measure PerReadOf(Listing listing) {
    return [listing]() mutable -> std::optional<double> { return PerRead(listing); };
}

using GetSarBackoffFunction = uint32_t (*)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t*);

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;

    std::wstring error;
    std::unique_ptr<wexal::platform::DynamicLibrary> raw =
        wexal::platform::LoadDynamicLibrary(LibraryPath(WEXAL_SIM_LIBRARY_PATH), &error);
    void* address = raw ? raw->Resolve("GetSarBackoff", 338, 24).address : nullptr;
    if (address == nullptr) {
        std::fprintf(stderr, "the simulated modem library cannot be loaded\n");
        return 1;
    }
    GetSarBackoffFunction direct = nullptr;
    static_assert(sizeof direct == sizeof address, "function and data pointers differ in size");
    std::memcpy(&direct, &address, sizeof direct);

    wexal::modem::ModemLibrary cdeclLibrary(LibraryPath(WEXAL_SIM_LIBRARY_PATH));
    wexal::modem::ModemLibrary stdcallLibrary(LibraryPath(WEXAL_SIM_STDCALL_LIBRARY_PATH));
    const bool haveStdcall = std::char_traits<char>::length(WEXAL_SIM_STDCALL_LIBRARY_PATH) != 0;

    bench::PrintLoad("before");
    std::printf("SAR listing, %u GetSarBackoff reads%s\n\n", kSarListingReads,
                WEXAL_MODEM_CALL_GATE ? "" : " (this build has no call gate: ModemLibrary calls directly)");
    bench::PrintComparison(
        {"call gate vs direct call, __cdecl DLL", "through the call gate", "direct call", "ns/read", 0},
        bench::TakeTurns(
            PerReadOf([&] { return ForEachListingKey([&](auto... key) { cdeclLibrary.GetSarBackoff(key...); }); }),
            PerReadOf([&] { return ForEachListingKey(direct); }), rounds),
        rounds);

    if (haveStdcall) {
        CountingConsole console;
        IdleClock clock;
        wexal::radio::RadioPorts ports{stdcallLibrary, console, clock};
        wexal::run::SwitchTable switches;
        switches.ParseSwitchTokens({L"-sarget", L"*"});
        bench::PrintComparison(
            {"the tool's listing vs the gated reads alone, __stdcall DLL", "the tool's -sarget * listing",
             "the gated reads alone", "ns/read", 0},
            bench::TakeTurns(PerReadOf([&] {
                                 wexal::radio::RunSarBackoffRead(switches, ports);
                                 return static_cast<uint32_t>(console.characters);
                             }),
                             PerReadOf([&] {
                                 return ForEachListingKey([&](auto... key) { stdcallLibrary.GetSarBackoff(key...); });
                             }),
                             rounds),
            rounds);
    }
    bench::PrintLoad("after");
    return 0;
}
