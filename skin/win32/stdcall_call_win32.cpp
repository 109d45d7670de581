#include "skin/win32/stdcall_call_win32.h"

// Written in assembly because only there the stack position around the call can be
// seen: the callee, not the caller, removes stdcall arguments. A callee that removes more
// than it was given owns the words above the arguments and may write them, so the position
// is not kept there: it is a fixed distance below ebp, which the callee must preserve. The
// pad between the saved registers and the arguments is what such a callee takes instead of
// the caller's own words (up to sixteen of them).
extern "C" std::uint32_t quorvel_call_stdcall(const void* function, const std::uint32_t* arguments,
                                              std::uint32_t count, std::int32_t* stack_moved);

asm(R"(
    .text
    .globl _quorvel_call_stdcall
    .def _quorvel_call_stdcall; .scl 2; .type 32; .endef
_quorvel_call_stdcall:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    subl $64, %esp             # the pad
    movl 12(%ebp), %esi        # arguments
    movl 16(%ebp), %ecx        # count
    testl %ecx, %ecx
    jz 2f
1:  pushl -4(%esi,%ecx,4)      # last argument first
    decl %ecx
    jnz 1b
2:  call *8(%ebp)
    leal -76(%ebp), %ecx       # the stack position before the arguments
    subl %esp, %ecx            # bytes the callee left on the stack, negative when it took more
    leal -76(%ebp), %esp       # put the stack back whatever the callee did
    movl 20(%ebp), %edx
    movl %ecx, (%edx)
    addl $64, %esp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret
)");

namespace quorvel {

StdcallOutcome CallStdcall(const void* function, const std::uint32_t* arguments,
                           std::uint32_t count) {
  StdcallOutcome outcome = {0, 0};
  outcome.result = quorvel_call_stdcall(function, arguments, count, &outcome.stack_moved);
  return outcome;
}

}  // namespace quorvel
