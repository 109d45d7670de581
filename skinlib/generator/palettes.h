// The thirty-three built-in skins and the exact length of each file.
#pragma once

#include <cstddef>
#include <vector>

#include "skin_writer.h"

namespace qskin::gen {

inline constexpr int kSkinCount = 33;

// File lengths in bytes, skin01 first; the program's resources are laid out for them.
inline constexpr std::size_t kSkinLengths[kSkinCount] = {
    15574, 9533,  19786, 19497, 17699, 41098, 12564, 18930, 13192, 24409, 30738,
    8321,  26370, 15733, 12105, 23603, 20863, 16746, 11676, 17997, 12882, 37461,
    30958, 25715, 34523, 28961, 29447, 15562, 20738, 18765, 31134, 44110, 20275};

std::vector<SkinDesign> builtin_skins();

}  // namespace qskin::gen
