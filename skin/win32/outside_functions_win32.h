// The outside-function table of the running program: bound through the system's library
// loading on first call, entered with the stack check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "skin/outside_functions.h"

namespace quorvel {

// The entry point of the function; a function that cannot be bound is fatal.
void* ResolveOutsideFunction(std::size_t index);

// Calls the function with 32-bit arguments; a stack found moved afterwards is fatal error 6.
std::uint32_t CallOutsideFunction(std::size_t index, std::initializer_list<std::uint32_t> arguments);

// Releases every library hold the binding has taken.
void ReleaseOutsideLibraries();

// The system's library loading, for the bindings above and for tests.
class Win32LibraryLoader final : public LibraryLoader {
 public:
  Library Load(const Text& file) override;
  Library LoadFromFolder(std::u16string_view folder, const Text& name) override;
  Address Find(Library library, const FunctionLookup& lookup) override;
  void Release(Library library) override;
};

// A pointer as the 32-bit argument it is on this platform.
inline std::uint32_t PointerArgument(const void* pointer) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pointer));
}

}  // namespace quorvel
