// Decoding the banner's JPEG bytes into pixels ready for drawing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quorvel {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bgrx;  // rows top-down, 4 bytes a pixel: blue, green, red, 0
};

// Nothing when the bytes are not a JPEG picture that can be decoded whole.
std::optional<Picture> DecodeJpeg(std::span<const std::uint8_t> bytes);

}  // namespace quorvel
