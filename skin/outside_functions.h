// The program's functions of outside libraries and the rule that binds each on its first
// call. The platform's library loading stands behind LibraryLoader.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/text.h"

namespace quorvel {

struct OutsideFunctionEntry {
  std::string_view library;   // empty: taken from the system libraries
  std::string_view function;  // "#n" stands for the export ordinal n
};

enum OutsideFunctionIndex : std::size_t {
  kOpenFileMappingA = 0,
  kMapViewOfFile = 1,
  kRtlMoveMemory = 2,
  kCloseHandle = 3,
  kSkinAttachRes = 4,
  kSkinSetAero = 5,
};

inline constexpr char kSkinLibraryFileName[] = "SkinH_EL.dll";

inline constexpr std::array<OutsideFunctionEntry, 6> kOutsideFunctionTable = {{
    {"", "OpenFileMappingA"},
    {"", "MapViewOfFile"},
    {"", "RtlMoveMemory"},
    {"", "CloseHandle"},
    {kSkinLibraryFileName, "SkinH_AttachRes"},
    {kSkinLibraryFileName, "SkinH_SetAero"},
}};

// Tried in this order for a function with an empty library name.
inline constexpr std::array<std::string_view, 6> kSystemLibraries = {
    "Kernel32.dll", "Gdi32.dll", "User32.dll", "Advapi32.dll", "Mpr.dll", "Shell32.dll"};

// How a function is looked up: by ordinal (low 16 bits of the number after "#") or by name.
struct FunctionLookup {
  bool by_ordinal = false;
  std::uint16_t ordinal = 0;
  std::string_view name;
};
FunctionLookup ParseFunctionName(std::string_view function);

// The user's own folder for the skin library, where the program keeps its copy when the
// executable's folder takes none; asked of the system only on the way that needs it, empty
// when there is none.
using UserLibraryFolderQuery = std::function<std::u16string()>;

class LibraryLoader {
 public:
  using Library = void*;
  using Address = void*;
  virtual ~LibraryLoader() = default;
  // Each is null when the library cannot be loaded. By the name alone: a bare name goes
  // through the system's standard library search.
  virtual Library Load(const Text& file) = 0;
  // The file of that name in the folder: the name joined onto the folder's exact path.
  virtual Library LoadFromFolder(std::u16string_view folder, const Text& name) = 0;
  virtual Address Find(Library library, const FunctionLookup& lookup) = 0;
  virtual void Release(Library library) = 0;
};

// The message of the fatal error for a function that cannot be bound.
Text BindingFailedMessage(const OutsideFunctionEntry& entry);

// The table's run-time half: each entry's address and library hold once bound.
class OutsideFunctionBindings {
 public:
  explicit OutsideFunctionBindings(std::span<const OutsideFunctionEntry> entries)
      : entries_(entries), slots_(entries.size()) {}

  struct Result {
    void* address = nullptr;  // null when the function cannot be bound
    Text failure;             // the fatal message then
  };

  // Binds the entry on its first call; later calls return the stored address. The run
  // directory is the exact one, in which a named library is looked for first; then in the
  // user's folder of the program's own copy (asked for only then; empty: none), and last
  // through the standard search.
  Result Resolve(std::size_t index, LibraryLoader& loader, std::u16string_view run_directory,
                 const UserLibraryFolderQuery& user_folder = {});

  // Releases every hold taken, one release for each binding that took one.
  void ReleaseAll(LibraryLoader& loader);

  bool IsBound(std::size_t index) const { return slots_.at(index).address != nullptr; }

 private:
  struct Slot {
    void* address = nullptr;
    void* library = nullptr;
  };
  std::span<const OutsideFunctionEntry> entries_;
  std::vector<Slot> slots_;
};

}  // namespace quorvel
