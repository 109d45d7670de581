// The data the exe carries as resources: the skin library image and the built-in skins.
#pragma once

#include <cstdint>
#include <span>

namespace quorvel {

std::span<const std::uint8_t> SkinLibraryImage();
std::span<const std::uint8_t> BuiltInSkinBytes(int number);  // empty outside 1 to kBuiltInSkinCount

}  // namespace quorvel
