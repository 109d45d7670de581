#include "skin/win32/carried_data_win32.h"

#include <windows.h>

#include "resources/resource_ids.h"
#include "skin/builtin_skins.h"

namespace quorvel {

namespace {

std::span<const std::uint8_t> CarriedBytes(int id) {
  const HMODULE module = GetModuleHandleA(nullptr);
  const HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), RT_RCDATA);
  const HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
  const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (bytes == nullptr) return {};
  return {static_cast<const std::uint8_t*>(bytes), SizeofResource(module, found)};
}

}  // namespace

std::span<const std::uint8_t> SkinLibraryImage() { return CarriedBytes(QUORVEL_SKIN_LIBRARY_ID); }

std::span<const std::uint8_t> BuiltInSkinBytes(int number) {
  if (number < 1 || number > kBuiltInSkinCount) return {};
  return CarriedBytes(QUORVEL_FIRST_SKIN_ID + number - 1);
}

}  // namespace quorvel
