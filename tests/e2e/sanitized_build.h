// Whether this test binary (and so the tool built beside it) carries a
// sanitizer. Some conditions a test sets up do not suit one: an
// address-space bound starves the sanitizers' shadow memory (their own
// allocators stop a runaway read in those builds), and LeakSanitizer refuses
// to run in a set-user-ID process.
#pragma once

namespace wexal::e2e {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kSanitizedBuild = true;
#else
constexpr bool kSanitizedBuild = false;
#endif
#else
constexpr bool kSanitizedBuild = false;
#endif

constexpr bool kMayBoundAddressSpace = !kSanitizedBuild;

}  // namespace wexal::e2e
