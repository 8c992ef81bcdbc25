// Whether this test binary (and so the tool built beside it) carries a
// sanitizer: an address-space bound would starve the sanitizers' shadow
// memory, and their own allocators stop a runaway read in those builds.
#pragma once

namespace wexal::e2e {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kMayBoundAddressSpace = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kMayBoundAddressSpace = false;
#else
constexpr bool kMayBoundAddressSpace = true;
#endif
#else
constexpr bool kMayBoundAddressSpace = true;
#endif

}  // namespace wexal::e2e
