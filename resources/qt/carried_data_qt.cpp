// The files are assembled into the executable as they are; each build names its own
// (QUORVEL_BANNER_FILE, QUORVEL_ICON_FILE, QUORVEL_SKIN_DIR), so a test build can carry a
// broken banner or skin. QUORVEL_APPLIED_SKIN_CONTENT_FILE is the applied skin of that
// folder, unpacked by the build (tools/unpack_applied_skin.cpp).
#include "resources/qt/carried_data_qt.h"

#include <iterator>

#include "skin/builtin_skins.h"

#define QUORVEL_CARRY(symbol, file)                                      \
  asm(".section .rodata\n"                                               \
      ".balign 16\n"                                                     \
      ".type " #symbol ", @object\n" #symbol ":\n"                       \
      ".incbin \"" file "\"\n" #symbol "_end:\n"                         \
      ".previous\n");                                                    \
  extern "C" const std::uint8_t symbol[];                                \
  extern "C" const std::uint8_t symbol##_end[];

QUORVEL_CARRY(quorvel_banner, QUORVEL_BANNER_FILE)
QUORVEL_CARRY(quorvel_icon, QUORVEL_ICON_FILE)
QUORVEL_CARRY(quorvel_applied_skin_content, QUORVEL_APPLIED_SKIN_CONTENT_FILE)
#define QUORVEL_BUILTIN_SKIN(number, file, length) \
  QUORVEL_CARRY(quorvel_##file, QUORVEL_SKIN_DIR "/" #file ".she")
#include "resources/skins/builtin_skins.inc"
#undef QUORVEL_BUILTIN_SKIN

namespace quorvel {

std::span<const std::uint8_t> BannerBytes() { return {quorvel_banner, quorvel_banner_end}; }
std::span<const std::uint8_t> ProgramIconBytes() { return {quorvel_icon, quorvel_icon_end}; }
std::span<const std::uint8_t> AppliedSkinContent() {
  return {quorvel_applied_skin_content, quorvel_applied_skin_content_end};
}

std::span<const std::uint8_t> BuiltInSkinBytes(int number) {
  if (number < 1 || number > kBuiltInSkinCount) return {};
  static constexpr const std::uint8_t* kSkins[][2] = {
#define QUORVEL_BUILTIN_SKIN(number, file, length) {quorvel_##file, quorvel_##file##_end},
#include "resources/skins/builtin_skins.inc"
#undef QUORVEL_BUILTIN_SKIN
  };
  static_assert(std::size(kSkins) == kBuiltInSkinLengths.size());
  const auto& [begin, end] = kSkins[static_cast<std::size_t>(number - 1)];
  return {begin, end};
}

}  // namespace quorvel
