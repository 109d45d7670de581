/*
 * Turns icon file bytes into top-down pixels and shrinks a square image by area averaging.
 * Decoding picks a directory entry, follows its offset and size to the bitmap, validates the
 * header, then copies the colour rows in reverse. Ranges are checked before they are read, since
 * the byte reader itself checks nothing. Shrinking takes an image and returns a new one, leaving
 * its input untouched.
 */
#include "ui/icon_image.h"

#include <algorithm>
#include <cstddef>

namespace quorvel {

namespace {

// Little-endian: the loop starts at the last byte, so 0x20 0x01 gives 0x0120, or 288. The caller
// must have checked that the range lies inside the bytes.
std::uint32_t Read(std::span<const std::uint8_t> bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

constexpr std::size_t kDirectoryBytes = 6;
constexpr std::size_t kEntryBytes = 16;
constexpr std::size_t kInfoHeaderBytes = 40;
constexpr int kLargestSide = 256;

}  // namespace

std::optional<IconImage> DecodeIconImage(std::span<const std::uint8_t> file) {
  if (file.size() < kDirectoryBytes + kEntryBytes) return std::nullopt;
  const std::size_t count = Read(file, 4, 2);
  if (Read(file, 0, 2) != 0 || Read(file, 2, 2) != 1 || count == 0 ||
      file.size() < kDirectoryBytes + count * kEntryBytes) {
    return std::nullopt;
  }
  // The largest image, the first of those as large: the others are made from it.
  std::size_t entry = kDirectoryBytes;
  std::uint32_t largest = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = kDirectoryBytes + i * kEntryBytes;
    // One byte cannot hold 256, so the format writes that width as 0.
    const std::uint32_t side = Read(file, at, 1) == 0 ? kLargestSide : Read(file, at, 1);
    if (side > largest) {
      largest = side;
      entry = at;
    }
  }
  const std::size_t size = Read(file, entry + 8, 4);
  const std::size_t offset = Read(file, entry + 12, 4);
  // The offset is tested first so that the subtraction cannot wrap.
  if (offset > file.size() || size > file.size() - offset || size < kInfoHeaderBytes) {
    return std::nullopt;
  }
  const std::span<const std::uint8_t> image = file.subspan(offset, size);
  if (Read(image, 0, 4) != kInfoHeaderBytes) return std::nullopt;  // a PNG image, say
  const auto width = static_cast<std::int32_t>(Read(image, 4, 4));
  const auto doubled_height = static_cast<std::int32_t>(Read(image, 8, 4));
  // The height counts the colour rows and the mask rows together.
  if (width <= 0 || width > kLargestSide || doubled_height <= 0 || doubled_height % 2 != 0 ||
      doubled_height / 2 > kLargestSide || Read(image, 14, 2) != 32 || Read(image, 16, 4) != 0) {
    return std::nullopt;
  }
  IconImage icon;
  icon.width = width;
  icon.height = doubled_height / 2;
  const std::size_t row_bytes = static_cast<std::size_t>(icon.width) * 4;
  const std::size_t pixel_bytes = row_bytes * static_cast<std::size_t>(icon.height);
  // Only the colour rows must be present; the mask rows behind them are not read.
  if (image.size() - kInfoHeaderBytes < pixel_bytes) return std::nullopt;
  icon.bgra.resize(pixel_bytes);
  // Stored bottom-up.
  for (int y = 0; y < icon.height; ++y) {
    // With 32 rows, target row 0 takes stored row 31. Four-byte pixels leave the rows without
    // padding.
    const auto from = image.subspan(
        kInfoHeaderBytes + static_cast<std::size_t>(icon.height - 1 - y) * row_bytes, row_bytes);
    std::copy(from.begin(), from.end(), icon.bgra.begin() + static_cast<std::ptrdiff_t>(y * row_bytes));
  }
  return icon;
}

namespace {

// Adding half the denominator rounds to nearest: 7 / 2 becomes (7 + 1) / 2 = 4. The denominator
// must not be zero.
std::uint64_t RoundedQuotient(std::uint64_t numerator, std::uint64_t denominator) {
  return (numerator + denominator / 2) / denominator;
}

}  // namespace

// Along each axis a target pixel covers `from` units and a source pixel `to` units, so the
// weights of one target pixel add up to from * from.
IconImage BoxDownIcon(const IconImage& icon, int side) {
  const int from = icon.width;
  const int to = side;
  const auto area = static_cast<std::uint64_t>(from) * static_cast<std::uint64_t>(from);
  IconImage out;
  out.width = to;
  out.height = to;
  out.bgra.resize(static_cast<std::size_t>(to) * static_cast<std::size_t>(to) * 4);
  // Shrinking 3 pixels to 2, target 0 covers units 0 to 3 while sources 0 and 1 cover 0 to 2 and 2
  // to 4, so their weights are 2 and 1.
  auto overlap = [&](int target, int source) {
    const int start = std::max(target * from, source * to);
    const int end = std::min((target + 1) * from, (source + 1) * to);
    return end > start ? static_cast<std::uint64_t>(end - start) : 0;
  };
  for (int y = 0; y < to; ++y) {
    for (int x = 0; x < to; ++x) {
      std::uint64_t colour[3] = {0, 0, 0};
      std::uint64_t alpha = 0;
      // Starts at the first source row that touches the target: from 3 to 2, target row 1 starts
      // at 1 * 3 / 2 = 1.
      for (int sy = y * from / to; sy < from && sy * to < (y + 1) * from; ++sy) {
        const std::uint64_t wy = overlap(y, sy);
        for (int sx = x * from / to; sx < from && sx * to < (x + 1) * from; ++sx) {
          const std::uint64_t w = wy * overlap(x, sx);
          const std::uint8_t* p =
              &icon.bgra[(static_cast<std::size_t>(sy) * static_cast<std::size_t>(from) +
                          static_cast<std::size_t>(sx)) * 4];
          const std::uint64_t wa = w * p[3];
          for (int c = 0; c < 3; ++c) colour[c] += wa * p[c];
          alpha += wa;
        }
      }
      std::uint8_t* q = &out.bgra[(static_cast<std::size_t>(y) * static_cast<std::size_t>(to) +
                                   static_cast<std::size_t>(x)) * 4];
      for (int c = 0; c < 3; ++c) {
        // Dividing by the summed alpha undoes the premultiplication; a wholly transparent pixel
        // has no sum to divide by and becomes zero.
        q[c] = alpha == 0 ? 0 : static_cast<std::uint8_t>(RoundedQuotient(colour[c], alpha));
      }
      q[3] = static_cast<std::uint8_t>(RoundedQuotient(alpha, area));
    }
  }
  return out;
}

}  // namespace quorvel
