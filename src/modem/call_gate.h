// The one way into the modem library's functions.
//
// On 32-bit Windows nothing we can read says whether the vendor's DLL cleans
// its own arguments off the stack (__stdcall) or leaves that to the caller
// (__cdecl). Called with the wrong guess, every call would shift the stack by
// its arguments' size. So every call there goes through a small assembly gate
// (call_gate_i386.cpp) that pushes the arguments, calls, and then puts the
// stack pointer back from its own frame: whatever the callee popped, the
// caller's stack is as it was. Elsewhere the one calling convention of the
// platform applies and the call is a plain one.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(_WIN32) && defined(__i386__)
#define WEXAL_MODEM_CALL_GATE 1
#else
#define WEXAL_MODEM_CALL_GATE 0
#endif

namespace wexal::modem {

#if WEXAL_MODEM_CALL_GATE
// Calls `function` with `count` 32-bit arguments, words[0] first, and returns
// what it left in EAX.
extern "C" uint32_t wexal_modem_call_gate(const void* function, const uint32_t* words, uint32_t count);
#endif

namespace call_gate_detail {

// Every argument of the library's operations is one machine word: a pointer
// or a 32-bit number.
template <class T>
constexpr bool kOneWord = std::is_pointer_v<T> || (std::is_integral_v<T> && sizeof(T) == 4);

template <class T>
uint32_t ToWord(T value) {
    if constexpr (std::is_pointer_v<T>) {
        return static_cast<uint32_t>(reinterpret_cast<std::uintptr_t>(value));
    } else {
        return static_cast<uint32_t>(value);
    }
}

template <class F>
F As(const void* address) {
    F function;
    static_assert(sizeof function == sizeof address, "function and data pointers differ in size");
    std::memcpy(&function, &address, sizeof function);
    return function;
}

}  // namespace call_gate_detail

// Calls the library function at `address` with `args`; its result is a uint32.
template <class... Args>
uint32_t CallModemFunction(const void* address, Args... args) {
    static_assert((call_gate_detail::kOneWord<Args> && ...), "modem operations take one machine word per argument");
#if WEXAL_MODEM_CALL_GATE
    // The extra slot keeps the array valid for operations without arguments.
    const uint32_t words[sizeof...(Args) + 1] = {call_gate_detail::ToWord(args)..., 0};
    return wexal_modem_call_gate(address, words, sizeof...(Args));
#else
    return call_gate_detail::As<uint32_t (*)(Args...)>(address)(args...);
#endif
}

}  // namespace wexal::modem
