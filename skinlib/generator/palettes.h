// The built-in skins' designs and the exact length of each file.
#pragma once

#include <cstddef>
#include <iterator>
#include <vector>

#include "skin_writer.h"

namespace qskin::gen {

// File lengths in bytes, skin01 first, as resources/skins/builtin_skins.inc lists them: the
// program's resources are laid out for them.
inline constexpr std::size_t kSkinLengths[] = {
#define QUORVEL_BUILTIN_SKIN(number, file, length) length,
#include "builtin_skins.inc"
#undef QUORVEL_BUILTIN_SKIN
};
inline constexpr int kSkinCount = static_cast<int>(std::size(kSkinLengths));

// One design for each entry of the list.
std::vector<SkinDesign> builtin_skins();

}  // namespace qskin::gen
