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
  // Every byte, in the pixels' order (FNV-1a of the picture as the decoder first gave it).
  std::uint32_t hash = 2166136261u;
  for (const std::uint8_t byte : picture->bgrx) hash = (hash ^ byte) * 16777619u;
  EXPECT_EQ(hash, 0xfa12887au) << std::hex << hash;
}

// Asked for opaque pixels, the picture is the same but for its fourth bytes.
TEST(DecodeJpeg, TheFourthByteIsTheOneAskedFor) {
  const std::vector<std::uint8_t> bytes = ReadBanner();
  const std::optional<Picture> zero = DecodeJpeg(bytes);
  const std::optional<Picture> opaque = DecodeJpeg(bytes, 0xFF);
  ASSERT_TRUE(zero.has_value());
  ASSERT_TRUE(opaque.has_value());
  ASSERT_EQ(opaque->bgrx.size(), zero->bgrx.size());
  for (std::size_t i = 0; i < zero->bgrx.size(); ++i) {
    ASSERT_EQ(opaque->bgrx[i], i % 4 == 3 ? 0xFF : zero->bgrx[i]) << "byte " << i;
  }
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
