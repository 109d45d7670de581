#include "ui/icon_image.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The program icon's 64 x 64 image with a 16 x 16 one before or after it in the file.
Bytes WithASmallImage(bool small_first) {
  const Bytes program = ProgramIcon();
  const Bytes large(program.begin() + 22, program.end());
  Bytes small(40 + 16 * 16 * 4 + 16 * 4, 0);
  const std::uint8_t header[] = {40, 0, 0, 0, 16, 0, 0, 0, 32, 0, 0, 0, 1, 0, 32, 0};
  std::copy(std::begin(header), std::end(header), small.begin());
  for (std::size_t i = 40; i < 40 + 16 * 16 * 4; ++i) small[i] = 0x7F;
  const Bytes* images[2] = {small_first ? &small : &large, small_first ? &large : &small};
  Bytes file = {0, 0, 1, 0, 2, 0};
  std::size_t offset = 6 + 2 * 16;
  for (const Bytes* image : images) {
    const std::uint8_t side = image == &small ? 16 : 64;
    const std::size_t n = image->size();
    const std::uint8_t entry[16] = {side, side, 0, 0, 1, 0, 32, 0,
                                    std::uint8_t(n), std::uint8_t(n >> 8), std::uint8_t(n >> 16), 0,
                                    std::uint8_t(offset), std::uint8_t(offset >> 8), 0, 0};
    file.insert(file.end(), std::begin(entry), std::end(entry));
    offset += n;
  }
  for (const Bytes* image : images) file.insert(file.end(), image->begin(), image->end());
  return file;
}

TEST(DecodeIconImage, TakesTheLargestImage) {
  const std::optional<IconImage> alone = DecodeIconImage(ProgramIcon());
  ASSERT_TRUE(alone.has_value());
  for (const bool small_first : {true, false}) {
    SCOPED_TRACE(small_first ? "small first" : "small last");
    const Bytes file = WithASmallImage(small_first);
    const std::optional<IconImage> icon = DecodeIconImage(file);
    ASSERT_TRUE(icon.has_value());
    EXPECT_EQ(icon->width, 64);
    EXPECT_EQ(icon->bgra, alone->bgra);
  }
  // A directory that says more images than the file can hold is refused.
  Bytes cut = ProgramIcon();
  cut[4] = 0xFF;
  cut[5] = 0xFF;
  EXPECT_FALSE(DecodeIconImage(cut).has_value());
}

IconImage Square(int side, std::vector<std::uint8_t> bgra) {
  IconImage icon;
  icon.width = icon.height = side;
  icon.bgra = std::move(bgra);
  return icon;
}

TEST(BoxDownIcon, WeighsByAreaOnPremultipliedAlpha) {
  struct Case {
    const char* label;
    IconImage from;
    int side;
    std::vector<std::uint8_t> want;
  } cases[] = {
      // Blue, green, red, alpha: a 2 x 2 block becomes one pixel.
      {"opaque colours are averaged, rounded",
       Square(2, {10, 20, 30, 255, 20, 30, 40, 255, 30, 40, 50, 255, 41, 50, 60, 255}), 1,
       {25, 35, 45, 255}},
      {"a transparent pixel lends no colour, only its alpha",
       Square(2, {200, 100, 50, 255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0}), 1,
       {200, 100, 50, 64}},
      {"colours weigh by their alpha",
       Square(2, {0, 0, 0, 255, 255, 255, 255, 85, 0, 0, 0, 0, 0, 0, 0, 0}), 1,
       {64, 64, 64, 85}},
      // Three pixels into two: each target takes one and a half source pixels.
      {"a ratio that is no whole number splits the middle pixel",
       Square(3, {0, 0, 0, 255, 90, 90, 90, 255, 180, 180, 180, 255,
                  0, 0, 0, 255, 90, 90, 90, 255, 180, 180, 180, 255,
                  0, 0, 0, 255, 90, 90, 90, 255, 180, 180, 180, 255}),
       2, {30, 30, 30, 255, 150, 150, 150, 255, 30, 30, 30, 255, 150, 150, 150, 255}},
      {"the same side is the same image",
       Square(1, {1, 2, 3, 4}), 1, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const IconImage out = BoxDownIcon(c.from, c.side);
    EXPECT_EQ(out.width, c.side);
    EXPECT_EQ(out.height, c.side);
    EXPECT_EQ(out.bgra, c.want);
  }
}

TEST(BoxDownIcon, TheProgramIconAtTheCaptionsSize) {
  const std::optional<IconImage> icon = DecodeIconImage(ProgramIcon());
  ASSERT_TRUE(icon.has_value());
  const IconImage small = BoxDownIcon(*icon, 16);
  ASSERT_EQ(small.bgra.size(), 16u * 16 * 4);
  // Each pixel's alpha is the mean of its 4 x 4 block's.
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      int sum = 0;
      for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) sum += icon->bgra[((y * 4 + j) * 64 + x * 4 + i) * 4 + 3];
      }
      ASSERT_EQ(small.bgra[(y * 16 + x) * 4 + 3], (sum + 8) / 16) << x << ", " << y;
    }
  }
}

}  // namespace
}  // namespace quorvel
