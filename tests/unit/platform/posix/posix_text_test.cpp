// Linux names keep their bytes through the program's wide text, in every
// locale; text for people keeps its own rule.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "platform/posix/posix_text.h"

namespace wexal::platform {
namespace {

class LocaleScope {
public:
    explicit LocaleScope(const char* name) : previous_(std::setlocale(LC_CTYPE, nullptr)) {
        active_ = std::setlocale(LC_CTYPE, name) != nullptr;
    }
    ~LocaleScope() { std::setlocale(LC_CTYPE, previous_.c_str()); }
    bool active() const { return active_; }

private:
    std::string previous_;
    bool active_ = false;
};

TEST(PosixText, NamesRoundTripByteForByteInEveryLocale) {
    const std::string names[] = {
        "plain/ascii.txt",
        "caf\xe9.txt",              // Latin-1 byte, not UTF-8
        "caf\xc3\xa9.txt",          // valid UTF-8
        "\xff\xfe\x80",             // never valid UTF-8
        "\xed\xb2\x80",             // the UTF-8 form of a surrogate, which is not valid text
        "cut\xc3",                  // a sequence cut short at the end
        std::string("a\0b", 3),
    };
    for (const char* locale : {"C.UTF-8", "C"}) {
        LocaleScope scope(locale);
        if (!scope.active()) continue;
        for (const std::string& name : names) {
            EXPECT_EQ(ToNativePath(FromNativeName(name)), name) << locale << " " << name;
        }
    }
}

TEST(PosixText, UndecodableBytesBecomeEscapesInNamesAndLatin1InText) {
    LocaleScope scope("C.UTF-8");
    if (!scope.active()) GTEST_SKIP() << "no C.UTF-8 locale";
    EXPECT_EQ(FromNativeName("caf\xe9"), std::wstring(L"caf") + static_cast<wchar_t>(0xDCE9));
    EXPECT_EQ(FromNativeName("caf\xc3\xa9"), L"caf\u00e9");
    EXPECT_EQ(FromNativeBytes("caf\xe9"), L"caf\u00e9");

    // Text for people: escapes give their byte back, what cannot be encoded is '?'.
    std::string shown;
    AppendNativeText(std::wstring(L"x") + static_cast<wchar_t>(0xDCE9) + L"\u20ac", Unencodable::kQuestionMark, &shown);
    EXPECT_EQ(shown, "x\xe9\xe2\x82\xac");
}

TEST(PosixText, CharactersTheLocaleCannotEncode) {
    LocaleScope scope("C");
    std::string text;
    AppendNativeText(L"\u00e9\u20ac", Unencodable::kQuestionMark, &text);
    EXPECT_EQ(text, "??");
    std::string name;
    AppendNativeText(L"\u00e9\u20ac", Unencodable::kByteBelow256, &name);
    EXPECT_EQ(name, "\xe9?");
}

}  // namespace
}  // namespace wexal::platform

#endif  // _WIN32
