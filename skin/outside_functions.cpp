#include "skin/outside_functions.h"

namespace quorvel {

FunctionLookup ParseFunctionName(std::string_view function) {
  if (function.empty() || function.front() != '#') return {false, 0, function};
  std::uint16_t ordinal = 0;
  for (char c : function.substr(1)) {
    if (c < '0' || c > '9') break;
    // Unsigned arithmetic wraps modulo 2^16, which keeps exactly the low 16 bits.
    ordinal = static_cast<std::uint16_t>(ordinal * 10u + static_cast<unsigned>(c - '0'));
  }
  return {true, ordinal, function};
}

Text BindingFailedMessage(const OutsideFunctionEntry& entry) {
  if (entry.library.empty()) {
    return Concatenate({"Cannot find the output function \"", entry.function, "\"."});
  }
  return Concatenate({"In the library file \"", entry.library,
                      "\", cannot find the output function \"", entry.function, "\"."});
}

OutsideFunctionBindings::Result OutsideFunctionBindings::Resolve(
    std::size_t index, LibraryLoader& loader, std::u16string_view run_directory,
    const UserLibraryFolderQuery& user_folder) {
  Slot& slot = slots_.at(index);
  if (slot.address != nullptr) return {slot.address, {}};

  const OutsideFunctionEntry& entry = entries_[index];
  const FunctionLookup lookup = ParseFunctionName(entry.function);
  void* library = nullptr;
  void* address = nullptr;
  if (entry.library.empty()) {
    for (std::string_view system_library : kSystemLibraries) {
      library = loader.Load(Text(system_library));
      if (library == nullptr) continue;
      address = loader.Find(library, lookup);
      if (address != nullptr) break;
      loader.Release(library);
      library = nullptr;
    }
  } else {
    if (entry.library.find(':') != std::string_view::npos) {
      library = loader.Load(Text(entry.library));  // a path with a drive: no other attempt
    } else {
      library = loader.LoadFromFolder(run_directory, Text(entry.library));
      if (library == nullptr && user_folder) {
        const std::u16string folder = user_folder();
        if (!folder.empty()) library = loader.LoadFromFolder(folder, Text(entry.library));
      }
      if (library == nullptr) library = loader.Load(Text(entry.library));
    }
    if (library != nullptr) address = loader.Find(library, lookup);
  }
  if (address == nullptr) {
    if (library != nullptr) loader.Release(library);
    return {nullptr, BindingFailedMessage(entry)};
  }
  slot = {address, library};
  return {address, {}};
}

void OutsideFunctionBindings::ReleaseAll(LibraryLoader& loader) {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Slot& slot = slots_[i];
    if (slot.library != nullptr) loader.Release(slot.library);
    slot = {};
  }
}

}  // namespace quorvel
