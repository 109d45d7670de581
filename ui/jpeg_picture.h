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
  std::vector<std::uint8_t> bgrx;  // rows top-down, 4 bytes a pixel: blue, green, red, fourth
};

// Nothing when the bytes are not a JPEG picture that can be decoded whole. The fourth byte
// of every pixel is the one given: 0 for a device-independent bitmap, 255 where it is read
// as opacity (a toolkit's opaque 0xffRRGGBB pixels, which can then be drawn as they are).
std::optional<Picture> DecodeJpeg(std::span<const std::uint8_t> bytes, std::uint8_t fourth = 0);

}  // namespace quorvel
