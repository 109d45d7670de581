#include "ui/jpeg_picture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace quorvel {
namespace {

std::vector<std::uint8_t> ReadBanner() {
  std::ifstream file(QUORVEL_SOURCE_DIR "/resources/banner.jpg", std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(DecodeJpeg, TheBannerDecodesToItsSize) {
  const std::vector<std::uint8_t> bytes = ReadBanner();
  ASSERT_FALSE(bytes.empty());
  const std::optional<Picture> picture = DecodeJpeg(bytes);
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(picture->width, 627);
  EXPECT_EQ(picture->height, 80);
  ASSERT_EQ(picture->bgrx.size(), 627u * 80u * 4u);
  for (std::size_t i = 3; i < picture->bgrx.size(); i += 4) ASSERT_EQ(picture->bgrx[i], 0);
}

TEST(DecodeJpeg, BadBytesGiveNothing) {
  const std::vector<std::uint8_t> banner = ReadBanner();
  ASSERT_GT(banner.size(), 2000u);
  struct Case { const char* label; std::vector<std::uint8_t> bytes; } cases[] = {
      {"empty", {}},
      {"not a JPEG", {'G', 'I', 'F', '8', '9', 'a', 0, 0}},
      {"start marker only", {0xFF, 0xD8}},
      {"cut in the middle", std::vector<std::uint8_t>(banner.begin(), banner.begin() + 2000)},
      {"header only", std::vector<std::uint8_t>(banner.begin(), banner.begin() + 300)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_FALSE(DecodeJpeg(c.bytes).has_value());
  }
}

}  // namespace
}  // namespace quorvel
