// The thirty-three built-in skins, numbered 1 to 33, carried as constant data.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace quorvel {

inline constexpr int kBuiltInSkinCount = 33;
inline constexpr int kAppliedSkinNumber = 9;

inline constexpr std::array<std::uint32_t, kBuiltInSkinCount> kBuiltInSkinLengths = {
    15574, 9533,  19786, 19497, 17699, 41098, 12564, 18930, 13192, 24409, 30738,
    8321,  26370, 15733, 12105, 23603, 20863, 16746, 11676, 17997, 12882, 37461,
    30958, 25715, 34523, 28961, 29447, 15562, 20738, 18765, 31134, 44110, 20275};

// Where the carried bytes of a skin are; empty for a number without a skin.
using BuiltInSkinSource = std::span<const std::uint8_t> (*)(int number);

// A private, writable copy of the skin of that number, whole; empty outside 1 to 33.
std::vector<std::uint8_t> CopyBuiltInSkin(int number, BuiltInSkinSource source);

}  // namespace quorvel
