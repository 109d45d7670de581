#include "skin/builtin_skins.h"

namespace quorvel {

std::vector<std::uint8_t> CopyBuiltInSkin(int number, BuiltInSkinSource source) {
  if (number < 1 || number > kBuiltInSkinCount) return {};
  const std::span<const std::uint8_t> bytes = source(number);
  return {bytes.begin(), bytes.end()};
}

}  // namespace quorvel
