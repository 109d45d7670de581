#include "skin/builtin_skins.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <numeric>
#include <string>

namespace quorvel {
namespace {

std::vector<std::uint8_t> g_files[kBuiltInSkinCount + 1];

std::span<const std::uint8_t> CommittedSkin(int number) {
  std::vector<std::uint8_t>& bytes = g_files[number];
  if (bytes.empty()) {
    char name[32];
    std::snprintf(name, sizeof name, "/resources/skins/skin%02d.she", number);
    std::ifstream file(std::string(QUORVEL_SOURCE_DIR) + name, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  return bytes;
}

TEST(BuiltInSkins, LengthsTotal) {
  EXPECT_EQ(std::accumulate(kBuiltInSkinLengths.begin(), kBuiltInSkinLengths.end(), 0u),
            726965u);
}

TEST(BuiltInSkins, EveryNumberCopiesItsWholeSkinWithTheHeaderShape) {
  const std::uint8_t magic[] = {0x2E, 0x53, 0x48, 0x45, 0x00, 0x03};
  const std::uint8_t properties[] = {0x5D, 0x00, 0x00, 0x80, 0x00};
  for (int number = 1; number <= kBuiltInSkinCount; ++number) {
    SCOPED_TRACE(number);
    const std::vector<std::uint8_t> copy = CopyBuiltInSkin(number, CommittedSkin);
    ASSERT_EQ(copy.size(), kBuiltInSkinLengths[number - 1]);
    EXPECT_TRUE(std::equal(copy.begin(), copy.end(), CommittedSkin(number).begin()));
    EXPECT_TRUE(std::equal(std::begin(magic), std::end(magic), copy.begin()));
    EXPECT_TRUE(std::equal(std::begin(properties), std::end(properties), copy.begin() + 10));
  }
  EXPECT_EQ(kBuiltInSkinLengths[kAppliedSkinNumber - 1], 13192u);
}

TEST(BuiltInSkins, OtherNumbersGiveNoBuffer) {
  for (int number : {0, 34, -1, -2147483647 - 1, 2147483647}) {
    SCOPED_TRACE(number);
    EXPECT_TRUE(CopyBuiltInSkin(number, CommittedSkin).empty());
  }
}

}  // namespace
}  // namespace quorvel
