// The call gate of the 32-bit Windows build (see call_gate.h), in assembly
// because no compiler attribute says "either convention": a __cdecl callee
// leaves its arguments on the stack, a __stdcall one pops them with
// `ret 4*n`. The gate never relies on either: it keeps the caller's stack
// pointer in EBP, which both conventions preserve, and restores ESP from it.
//
// uint32_t wexal_modem_call_gate(const void* function, const uint32_t* words,
//                                uint32_t count);   (__cdecl)
#include "modem/call_gate.h"

#if WEXAL_MODEM_CALL_GATE

asm(R"(
    .text
    .globl _wexal_modem_call_gate
    .p2align 4
_wexal_modem_call_gate:
    .cfi_startproc                  # frame notes, so a debugger can walk
    pushl   %ebp                    # out of a crash inside the library
    .cfi_def_cfa_offset 8
    .cfi_offset %ebp, -8
    movl    %esp, %ebp              # the frame the stack pointer returns to
    .cfi_def_cfa_register %ebp
    movl    16(%ebp), %ecx          # count
    movl    12(%ebp), %edx          # words
    leal    (,%ecx,4), %eax
    subl    %eax, %esp
    andl    $-16, %esp              # aligned at the call, as newer compilers assume
    jmp     2f
1:  movl    (%edx,%ecx,4), %eax     # words[i] goes to the i-th argument slot
    movl    %eax, (%esp,%ecx,4)
2:  subl    $1, %ecx
    jns     1b
    call    *8(%ebp)
    movl    %ebp, %esp              # whatever the callee popped
    popl    %ebp
    .cfi_def_cfa %esp, 4
    ret
    .cfi_endproc
)");

#endif
