/*
 * Prints one load line and compares the one-minute figure with the number of cores. Uptime's text
 * is preferred for the line; the load average file always supplies the number and also the text
 * when Uptime gives none. A platform switch picks the file's path, the core count and the source
 * of the uptime text.
 */
#include "load.h"

#include <cstdio>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <stdio.h>
#include <unistd.h>
#endif

namespace bench {
namespace {

#ifdef _WIN32
// Under wine the Linux machine's files are on drive Z:.
constexpr const char* kLoadAverage = "Z:\\proc\\loadavg";

long Cores() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return static_cast<long>(info.dwNumberOfProcessors);
}

std::string Uptime() { return std::string(); }
#else
constexpr const char* kLoadAverage = "/proc/loadavg";

long Cores() { return ::sysconf(_SC_NPROCESSORS_ONLN); }

std::string Uptime() {
    char line[256] = "";
    if (FILE* uptime = ::popen("uptime", "r")) {
        if (std::fgets(line, sizeof line, uptime) == nullptr) line[0] = '\0';
        ::pclose(uptime);
    }
    // The text keeps the newline that fgets read, which is why PrintLoad adds none.
    return line;
}
#endif

}  // namespace

void PrintLoad(const char* when) {
    std::string line = Uptime();
    // A negative value means unknown and keeps the warning off.
    double load = -1;
    if (FILE* average = std::fopen(kLoadAverage, "r")) {
        char text[128] = "";
        if (std::fgets(text, sizeof text, average) != nullptr) {
            if (std::sscanf(text, "%lf", &load) != 1) load = -1;
            if (line.empty()) line = std::string("load average (1, 5, 15 minutes): ") + text;
        }
        std::fclose(average);
    }
    if (line.empty()) line = "(the load cannot be read)\n";
    const long cores = Cores();
    std::printf("load %s: %s", when, line.c_str());
    // With 8 cores a load of 4.00 passes and 4.01 warns.
    if (load >= 0 && cores > 0 && load > static_cast<double>(cores) / 2) {
        std::printf("WARNING: the 1-minute load %.2f is above half the %ld cores; the figures are unreliable\n", load,
                    cores);
    }
    std::fflush(stdout);
}

}  // namespace bench
