// The pictures and skins the Linux program carries inside its executable.
#pragma once

#include <cstdint>
#include <span>

namespace quorvel {

std::span<const std::uint8_t> BannerBytes();
std::span<const std::uint8_t> ProgramIconBytes();
// The built-in skin of that number, 1 to kBuiltInSkinCount, as carried; empty for any
// other number.
std::span<const std::uint8_t> BuiltInSkinBytes(int number);

}  // namespace quorvel
