// Test entry: a format whose conversions do not fit their arguments fails
// the test that formatted it.
#include <gtest/gtest.h>

#include "common/text/format.h"

namespace {
void FailOnFormatError(const wchar_t* format, const char* reason) {
    std::string narrow;
    if (format) {
        for (const wchar_t* p = format; *p; ++p) narrow += *p < 128 ? static_cast<char>(*p) : '?';
    }
    ADD_FAILURE() << "bad format \"" << narrow << "\": " << reason;
}
}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    wexal::text::SetFormatErrorHandler(&FailOnFormatError);
    return RUN_ALL_TESTS();
}
