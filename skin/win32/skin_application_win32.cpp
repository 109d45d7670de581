#include "skin/win32/skin_application_win32.h"

#include <vector>

#include "skin/builtin_skins.h"
#include "skin/win32/carried_data_win32.h"
#include "skin/win32/outside_functions_win32.h"
#include "skin/win32/skin_library_deployment_win32.h"

namespace quorvel {

namespace {
// The library takes a text here; the program always passes the empty one, not a null.
constexpr char kEmptyText[] = "";
}  // namespace

void OnMainWindowCreated() {
  ApplyBuiltInSkin(kAppliedSkinNumber);
  EnableSkinAero();
}

void ApplyBuiltInSkin(int number) {
  EnsureSkinLibrary();
  // The library works on a private, writable copy, released as soon as it has returned.
  const std::vector<std::uint8_t> copy = CopyBuiltInSkin(number, BuiltInSkinBytes);
  const void* bytes = copy.empty() ? nullptr : copy.data();
  CallOutsideFunction(kSkinAttachRes, {PointerArgument(bytes),
                                       static_cast<std::uint32_t>(copy.size()),
                                       PointerArgument(kEmptyText), 0, 0, 0});
}

void EnableSkinAero() {
  EnsureSkinLibrary();
  CallOutsideFunction(kSkinSetAero, {1});
}

}  // namespace quorvel
