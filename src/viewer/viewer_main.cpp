// wexal-report: the process entry. Arguments become paths in the
// platform's own form (wide on Windows, bytes on Linux) and UTF-8 text.
#include <cstdio>
#include <vector>

#include "viewer/report_files.h"
#include "viewer/viewer_command.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

class StandardConsole : public wexal::viewer::ViewerConsole {
public:
    bool Out(std::string_view bytes) override {
        return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0;
    }
    void Err(std::string_view text) override {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
    }
};

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    // The page's bytes unchanged through a pipe or a redirection.
    _setmode(_fileno(stdout), _O_BINARY);
#else
int main(int argc, char** argv) {
#endif
    std::vector<wexal::viewer::ReportInput> arguments;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path path(argv[i]);
        arguments.push_back({path, wexal::viewer::ShownPath(path)});
    }
    StandardConsole console;
    return wexal::viewer::RunViewer(arguments, console);
}
