// Writes the program icon as a PNG of the given size, for the icon theme of the Linux
// package: make_icon_png_qt <icon.ico> <side> <out.png>
//
// The icon's one image is boxed down by exact area weights in integer arithmetic, on
// premultiplied alpha so that transparent pixels lend no colour to the edge. The scaling
// is done here rather than by QImage::scaled, whose smooth path depends on the CPU's
// vector units; the package must come out byte for byte the same on every machine.

#include <QImage>
#include <QImageWriter>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "ui/icon_image.h"

namespace {

std::uint64_t RoundedQuotient(std::uint64_t numerator, std::uint64_t denominator) {
  return (numerator + denominator / 2) / denominator;
}

// Straight-alpha BGRA in and out. Along each axis a target pixel covers `from` units and a
// source pixel `to` units, so the weights of one target pixel add up to from * from.
std::vector<std::uint8_t> BoxDown(const quorvel::IconImage& icon, int to) {
  const int from = icon.width;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(to) * to * 4);
  auto overlap = [&](int target, int source) {
    const int start = std::max(target * from, source * to);
    const int end = std::min((target + 1) * from, (source + 1) * to);
    return end > start ? static_cast<std::uint64_t>(end - start) : 0;
  };
  for (int y = 0; y < to; ++y) {
    for (int x = 0; x < to; ++x) {
      std::uint64_t colour[3] = {0, 0, 0};
      std::uint64_t alpha = 0;
      for (int sy = y * from / to; sy < from && sy * to < (y + 1) * from; ++sy) {
        const std::uint64_t wy = overlap(y, sy);
        for (int sx = x * from / to; sx < from && sx * to < (x + 1) * from; ++sx) {
          const std::uint64_t w = wy * overlap(x, sx);
          const std::uint8_t* p = &icon.bgra[(static_cast<std::size_t>(sy) * from + sx) * 4];
          const std::uint64_t wa = w * p[3];
          for (int c = 0; c < 3; ++c) colour[c] += wa * p[c];
          alpha += wa;
        }
      }
      std::uint8_t* q = &out[(static_cast<std::size_t>(y) * to + x) * 4];
      for (int c = 0; c < 3; ++c) {
        q[c] = alpha == 0 ? 0 : static_cast<std::uint8_t>(RoundedQuotient(colour[c], alpha));
      }
      q[3] = static_cast<std::uint8_t>(
          RoundedQuotient(alpha, static_cast<std::uint64_t>(from) * from));
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_icon_png_qt <icon.ico> <side> <out.png>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in),
                                       std::istreambuf_iterator<char>()};
  const std::optional<quorvel::IconImage> icon = quorvel::DecodeIconImage(file);
  if (!icon || icon->width != icon->height) {
    std::fprintf(stderr, "%s: no square 32-bit image\n", argv[1]);
    return 1;
  }
  const int side = std::stoi(argv[2]);
  if (side < 1 || side > icon->width) {
    std::fprintf(stderr, "side %d: between 1 and %d\n", side, icon->width);
    return 1;
  }
  const std::vector<std::uint8_t> pixels =
      side == icon->width ? icon->bgra : BoxDown(*icon, side);

  // Format_ARGB32 holds B, G, R, A in memory on a little-endian machine: the icon's order.
  static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
  QImage image(side, side, QImage::Format_ARGB32);
  for (int y = 0; y < side; ++y) {
    std::memcpy(image.scanLine(y), &pixels[static_cast<std::size_t>(y) * side * 4],
                static_cast<std::size_t>(side) * 4);
  }
  QImageWriter writer(QString::fromLocal8Bit(argv[3]), "png");
  if (!writer.write(image)) {
    std::fprintf(stderr, "%s: %s\n", argv[3], writer.errorString().toLocal8Bit().constData());
    return 1;
  }
  return 0;
}
