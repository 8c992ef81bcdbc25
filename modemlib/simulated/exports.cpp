// The library's C entry points. One simulated modem serves the whole
// process; it reads its scenario and opens its journal on the first call.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "journal.h"
#include "named_file.h"
#include "scenario.h"
#include "simulated_schema.h"
#include "sim_modem.h"

#if defined(_WIN32)
#define WEXAL_SIM_EXPORT extern "C"  // the .def file lists the exports
#else
#define WEXAL_SIM_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// The vendor's DLL may clean its own arguments off the stack (__stdcall) or
// leave that to the caller (the C default); the Windows build makes one DLL
// of each kind so the tool is proven against both.
#if defined(WEXAL_SIM_STDCALL)
#define WEXAL_SIM_CONVENTION __stdcall
#else
#define WEXAL_SIM_CONVENTION
#endif

namespace wexal::sim {
namespace {

// Problems go to stderr: the tool's own output stays untouched.
void Complain(const std::string& message) { std::fprintf(stderr, "wexal-simmodem: %s\n", message.c_str()); }

Scenario LoadScenario() {
    std::string path;
    std::FILE* file = OpenNamedFile("WEXAL_SIM_SCENARIO", "rb", &path);
    if (path.empty()) return Scenario();
    if (!file) {
        Complain("cannot read the scenario " + path + "; answering as a healthy modem");
        return Scenario();
    }
    std::string text;
    char chunk[4096];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, got);
    std::fclose(file);
    std::vector<std::string> errors;
    Scenario scenario = Scenario::Parse(text, SimulatedModemSchema(), &errors);
    for (const std::string& error : errors) Complain(path + ": " + error);
    return scenario;
}

std::unique_ptr<Journal> OpenJournal() {
    std::string path;
    std::FILE* file = OpenNamedFile("WEXAL_SIM_JOURNAL", "ab", &path);
    if (path.empty()) return nullptr;
    if (!file) Complain("cannot open the journal " + path);
    return std::unique_ptr<Journal>(file ? FileJournal::Adopt(file) : nullptr);
}

struct Library {
    std::mutex mutex;
    std::unique_ptr<Journal> journal = OpenJournal();
    SimModem modem{LoadScenario(), journal.get()};
};

// Made on the first call and kept until the library itself is unloaded, not
// destroyed with the static objects: the tool may still call in while its own
// static objects are being destroyed (the library's finalizer runs after
// them), and the journal is flushed per line.
Library* gLibrary = nullptr;

Library& Instance() {
    static Library* library = gLibrary = new Library;
    return *library;
}

__attribute__((destructor)) void ReleaseLibrary() {
    delete gLibrary;
    gLibrary = nullptr;
}

}  // namespace
}  // namespace wexal::sim

// Each entry point locks the one modem and forwards.
#define WEXAL_MODEM_OPERATION(name, ordinal, parameters, arguments)  \
    WEXAL_SIM_EXPORT uint32_t WEXAL_SIM_CONVENTION name parameters { \
        wexal::sim::Library& library = wexal::sim::Instance();       \
        std::lock_guard<std::mutex> lock(library.mutex);             \
        return library.modem.name arguments;                         \
    }
#include "abi/modem_operations.def"
