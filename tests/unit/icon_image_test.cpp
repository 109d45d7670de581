#include "ui/icon_image.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace quorvel {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ProgramIcon() {
  std::ifstream in(std::string(QUORVEL_SOURCE_DIR) + "/resources/quorvel.ico", std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(DecodeIconImage, TheProgramIconRowsTurnedTopFirst) {
  const Bytes file = ProgramIcon();
  const std::optional<IconImage> icon = DecodeIconImage(file);
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->width, 64);
  EXPECT_EQ(icon->height, 64);
  ASSERT_EQ(icon->bgra.size(), 64u * 64 * 4);
  // The file stores the bottom row first, right after the 22-byte directory and the
  // 40-byte header.
  const std::size_t first_stored = 22 + 40;
  const std::size_t row = 64 * 4;
  bool mirror_differs = false;
  for (std::size_t y = 0; y < 64; ++y) {
    const std::size_t stored = first_stored + (63 - y) * row;
    for (std::size_t i = 0; i < row; ++i) {
      ASSERT_EQ(icon->bgra[y * row + i], file[stored + i]) << "row " << y << " byte " << i;
      mirror_differs = mirror_differs || file[stored + i] != file[first_stored + y * row + i];
    }
  }
  // Else a decoder that forgot to turn the rows over would pass as well.
  EXPECT_TRUE(mirror_differs);
}

TEST(DecodeIconImage, RefusesWhatIsNotA32BitBitmapIcon) {
  const Bytes good = ProgramIcon();
  ASSERT_TRUE(DecodeIconImage(good).has_value());
  struct Case {
    const char* label;
    std::size_t at;
    std::uint8_t value;
  } cases[] = {
      {"a cursor file, not an icon", 2, 2},
      {"no image", 4, 0},
      {"image past the end", 6 + 12 + 1, 0x40},
      {"a PNG image", 22, 0x89},
      {"24 bits a pixel", 22 + 14, 24},
      {"compressed", 22 + 16, 3},
      {"odd height", 22 + 8, 127},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Bytes bad = good;
    bad[c.at] = c.value;
    EXPECT_FALSE(DecodeIconImage(bad).has_value());
  }
  EXPECT_FALSE(DecodeIconImage(Bytes(good.begin(), good.begin() + 21)).has_value());
  EXPECT_FALSE(DecodeIconImage(Bytes(good.begin(), good.end() - 600)).has_value());
}

}  // namespace
}  // namespace quorvel
