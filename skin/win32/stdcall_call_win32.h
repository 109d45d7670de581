// Entering an outside function with the standard Windows calling convention and checking
// afterwards that it removed exactly the arguments it was given.
#pragma once

#include <cstdint>

namespace quorvel {

struct StdcallOutcome {
  std::uint32_t result;
  // Bytes of arguments the callee left on the stack (negative when it removed more than it
  // was given); 0 when balanced.
  std::int32_t stack_moved;
};

// Pushes the arguments from last to first, calls, and compares the stack position.
StdcallOutcome CallStdcall(const void* function, const std::uint32_t* arguments,
                           std::uint32_t count);

}  // namespace quorvel
