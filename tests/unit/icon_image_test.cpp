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

TEST(DecodeIconImage, TheProgramIconTopRowFirst) {
  const Bytes file = ProgramIcon();
  const std::optional<IconImage> icon = DecodeIconImage(file);
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->width, 64);
  EXPECT_EQ(icon->height, 64);
  ASSERT_EQ(icon->bgra.size(), 64u * 64 * 4);
  // The file stores the bottom row first, right after the 22-byte directory and the
  // 40-byte header: the image's last row is the file's first.
  const std::size_t first_stored = 22 + 40;
  const std::size_t last_row = 63 * 64 * 4;
  for (std::size_t i = 0; i < 64 * 4; ++i) {
    ASSERT_EQ(icon->bgra[last_row + i], file[first_stored + i]) << i;
    ASSERT_EQ(icon->bgra[i], file[first_stored + last_row + i]) << i;
  }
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
