#include "smbios/smbios_trace.h"

#include "common/toolbox/toolboxdebug.h"

namespace wexal::smbios {
namespace {

class ToolBoxDebugOutput : public TraceOutput {
public:
    void Write(int32_t traceClass, int32_t level, const wchar_t* format, const text::FormatArg* args,
               size_t count) override {
        TbdTraceArgs(traceClass, level, format, args, count);
    }
};

}  // namespace

TraceOutput& ProcessLog() {
    static ToolBoxDebugOutput output;
    return output;
}

}  // namespace wexal::smbios
