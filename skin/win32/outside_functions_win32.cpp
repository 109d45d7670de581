#include "skin/win32/outside_functions_win32.h"

#include <windows.h>

#include <vector>

#include "shell/fatal_error_text.h"
#include "shell/path_split.h"
#include "shell/win32/program_win32.h"
#include "shell/win32/wide_text_win32.h"
#include "skin/win32/skin_library_deployment_win32.h"
#include "skin/win32/stdcall_call_win32.h"

namespace quorvel {

namespace {

// Set once the table exists. The fatal-error path releases through it and can start
// inside the table's own construction, when the heap refused it; asking for the table
// then would wait for that construction for ever.
bool g_bindings_made = false;

OutsideFunctionBindings& Bindings() {
  static OutsideFunctionBindings bindings(kOutsideFunctionTable);
  g_bindings_made = true;
  return bindings;
}

Win32LibraryLoader& Loader() {
  static Win32LibraryLoader loader;
  return loader;
}

}  // namespace

LibraryLoader::Library Win32LibraryLoader::Load(const Text& file) {
  return LoadLibraryA(file.c_str());
}

LibraryLoader::Library Win32LibraryLoader::LoadFromFolder(std::u16string_view folder,
                                                         const Text& name) {
  const std::u16string path = PathInDirectory(folder, Utf16FromAnsi(name));
  return LoadLibraryW(WidePointer(path));
}

LibraryLoader::Address Win32LibraryLoader::Find(Library library, const FunctionLookup& lookup) {
  const HMODULE module = static_cast<HMODULE>(library);
  if (lookup.by_ordinal) {
    if (lookup.ordinal == 0) return nullptr;  // not an ordinal, and a null name to the system
    return reinterpret_cast<Address>(GetProcAddress(module, MAKEINTRESOURCEA(lookup.ordinal)));
  }
  const Text name(lookup.name);
  return reinterpret_cast<Address>(GetProcAddress(module, name.c_str()));
}

void Win32LibraryLoader::Release(Library library) { FreeLibrary(static_cast<HMODULE>(library)); }

void* ResolveOutsideFunction(std::size_t index) {
  OutsideFunctionBindings::Result bound =
      Bindings().Resolve(index, Loader(), GetExactRunDirectory(), UserSkinLibraryFolder);
  if (bound.address == nullptr) ReportFatalError(bound.failure, 0);
  return bound.address;
}

std::uint32_t CallOutsideFunction(std::size_t index,
                                  std::initializer_list<std::uint32_t> arguments) {
  const void* function = ResolveOutsideFunction(index);
  const StdcallOutcome outcome =
      CallStdcall(function, arguments.begin(), static_cast<std::uint32_t>(arguments.size()));
  if (outcome.stack_moved != 0) ReportFatalError(kStackErrorMessage, kStackErrorCode);
  return outcome.result;
}

void ReleaseOutsideLibraries() {
  if (g_bindings_made) Bindings().ReleaseAll(Loader());
}

}  // namespace quorvel
