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
// The applied built-in skin's content, unpacked from its file when the program was built;
// empty when that skin could not be read.
std::span<const std::uint8_t> AppliedSkinContent();

}  // namespace quorvel
