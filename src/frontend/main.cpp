// Entry point: wires the platform's ports to the run sequence.
#include "frontend/switch_table.h"
#include "platform/posix/posix_ports.h"

int main(int argc, char** argv) {
    wexal::platform::PosixConsole console;
    wexal::frontend::PrintUsage(console);
    return 0;
}
