// The built-in skins, numbered from 1, carried as constant data; the list, their files and
// lengths are resources/skins/builtin_skins.inc.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace quorvel {

inline constexpr std::array kBuiltInSkinLengths = {
#define QUORVEL_BUILTIN_SKIN(number, file, length) std::uint32_t{length},
#include "resources/skins/builtin_skins.inc"
#undef QUORVEL_BUILTIN_SKIN
};
inline constexpr int kBuiltInSkinCount = static_cast<int>(kBuiltInSkinLengths.size());
inline constexpr int kAppliedSkinNumber = 9;

namespace builtin_skins_detail {

// Skin n is the n-th entry, and its file is "skin" and n in two digits.
constexpr bool NamedAfterItsNumber(int number, const char* file) {
  if (number < 1 || number > 99) return false;
  const char expected[] = {'s', 'k', 'i', 'n', char('0' + number / 10), char('0' + number % 10),
                           '\0'};
  for (const char c : expected) {
    if (*file++ != c) return false;
  }
  return true;
}
constexpr bool ListedInOrder() {
  int position = 0;
  bool in_order = true;
#define QUORVEL_BUILTIN_SKIN(number, file, length) \
  in_order = in_order && number == ++position && NamedAfterItsNumber(number, #file);
#include "resources/skins/builtin_skins.inc"
#undef QUORVEL_BUILTIN_SKIN
  return in_order;
}
static_assert(ListedInOrder(), "resources/skins/builtin_skins.inc: skin n must be skinNN, n-th");
static_assert(kAppliedSkinNumber >= 1 && kAppliedSkinNumber <= kBuiltInSkinCount);

}  // namespace builtin_skins_detail

// Where the carried bytes of a skin are; empty for a number without a skin.
using BuiltInSkinSource = std::span<const std::uint8_t> (*)(int number);

// A private, writable copy of the skin of that number, whole; empty for any number outside
// 1 to kBuiltInSkinCount.
std::vector<std::uint8_t> CopyBuiltInSkin(int number, BuiltInSkinSource source);

}  // namespace quorvel
