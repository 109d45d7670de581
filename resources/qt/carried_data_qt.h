// The pictures the Linux program carries inside its executable.
#pragma once

#include <cstdint>
#include <span>

namespace quorvel {

std::span<const std::uint8_t> BannerBytes();
std::span<const std::uint8_t> ProgramIconBytes();

}  // namespace quorvel
