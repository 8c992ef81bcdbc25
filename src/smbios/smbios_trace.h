// Where the SMBIOS reader and report send their trace lines: the process
// log in the tool, a recorder in tests (the lines are part of what the
// reader promises, so tests check them one by one).
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/text/format.h"

namespace wexal::smbios {

class TraceOutput {
public:
    virtual ~TraceOutput() = default;
    virtual void Write(int32_t traceClass, int32_t level, const wchar_t* format, const text::FormatArg* args,
                       size_t count) = 0;

    template <class... A>
    void operator()(int32_t traceClass, int32_t level, const wchar_t* format, const A&... args) {
        if constexpr (sizeof...(A) == 0) {
            Write(traceClass, level, format, nullptr, 0);
        } else {
            const text::FormatArg list[] = {text::FormatArg(args)...};
            Write(traceClass, level, format, list, sizeof...(A));
        }
    }
};

// Hands every line to TbdTrace unchanged.
TraceOutput& ProcessLog();

}  // namespace wexal::smbios
