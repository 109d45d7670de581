// Writes the program icon as a PNG of the given size, for the icon theme of the Linux
// package: make_icon_png_qt <icon.ico> <side> <out.png>
//
// The icon's one image is boxed down by BoxDownIcon rather than QImage::scaled, whose smooth
// path depends on the CPU's vector units; the package must come out byte for byte the same
// on every machine.

#include <QImage>
#include <QImageWriter>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "ui/icon_image.h"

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
      side == icon->width ? icon->bgra : BoxDownIcon(*icon, side).bgra;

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
