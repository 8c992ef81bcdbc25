// tbdunscramble: support engineers receive scrambled logs from stations
// (written while "enable encrypt" is 1). Scrambling XORs every byte with one
// fixed key, so applying it again gives the plain log back.
//
//   tbdunscramble <scrambled log> [<plain output>]
//
// Without an output name the plain text goes to standard output. The input
// is never changed: an output that is the input under another name is
// refused, and the output appears under its name only once it is complete.
#include <cstdio>
#include <cstring>

#include "common/toolbox/tbd_scramble.h"
#include "output_file.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

int Usage() {
    std::fputs("usage: tbdunscramble <scrambled log> [<plain output>]\n", stderr);
    return 2;
}

bool Unscramble(std::FILE* in, std::FILE* out) {
    unsigned char buffer[65536];
    for (;;) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, in);
        for (size_t i = 0; i < n; ++i) buffer[i] ^= kTbdScrambleKey;
        if (n > 0 && std::fwrite(buffer, 1, n, out) != n) return false;
        if (n < sizeof buffer) return !std::ferror(in);
    }
}

int Failed() {
    std::fputs("tbdunscramble: reading or writing failed; the output is incomplete\n", stderr);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0) {
        return Usage();
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    if (in == nullptr) {
        std::fprintf(stderr, "tbdunscramble: cannot open \"%s\" for reading\n", argv[1]);
        return 1;
    }
    if (argc == 2) {
#ifdef _WIN32
        // Plain bytes to the console or a pipe, without CR translation.
        _setmode(_fileno(stdout), _O_BINARY);
#endif
        const bool ok = Unscramble(in, stdout);
        std::fclose(in);
        return ok && std::fflush(stdout) == 0 ? 0 : Failed();
    }
    if (tbdunscramble::SameFile(argv[1], argv[2])) {
        std::fputs("tbdunscramble: the output must not replace the scrambled log\n", stderr);
        std::fclose(in);
        return 2;
    }
    tbdunscramble::OutputFile out;
    if (!out.Create(argv[2])) {
        std::fprintf(stderr, "tbdunscramble: cannot create \"%s\"\n", argv[2]);
        std::fclose(in);
        return 1;
    }
    const bool ok = Unscramble(in, out.stream());
    std::fclose(in);
    return ok && out.Commit() ? 0 : Failed();
}
