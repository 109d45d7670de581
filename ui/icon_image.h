// Reading the program icon's one image out of its icon file, for platforms that take
// pixels rather than an icon resource.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quorvel {

struct IconImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bgra;  // rows top-down, 4 bytes a pixel, straight alpha
};

// The largest image of an icon file (by its directory's width; the first of the largest)
// when it is an uncompressed 32-bit bitmap with alpha; nothing for anything else.
std::optional<IconImage> DecodeIconImage(std::span<const std::uint8_t> file);

// A square image boxed down to side x side (at most its own side): exact area weights in
// integer arithmetic, on premultiplied alpha so that transparent pixels lend no colour to
// the edge. The same bytes on every machine, unlike a toolkit's vectorised smooth scaling.
IconImage BoxDownIcon(const IconImage& icon, int side);

}  // namespace quorvel
