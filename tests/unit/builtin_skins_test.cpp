#include "skin/builtin_skins.h"

#include <gtest/gtest.h>

#include <numeric>

#include "tests/committed_skins.h"

namespace quorvel {
namespace {

std::vector<std::uint8_t> g_files[test::kCommittedSkins + 2];

std::span<const std::uint8_t> CommittedSkin(int number) {
  if (number < 1 || number > test::kCommittedSkins + 1) return {};
  std::vector<std::uint8_t>& bytes = g_files[number];
  if (bytes.empty()) bytes = test::ReadCommittedSkin(number);
  return bytes;
}

TEST(BuiltInSkins, TheTableListsEveryCommittedFileWithItsLength) {
  test::ExpectEveryCommittedSkinCarried(CommittedSkin);
  EXPECT_EQ(std::accumulate(kBuiltInSkinLengths.begin(), kBuiltInSkinLengths.end(), 0u),
            726965u);
  EXPECT_EQ(kBuiltInSkinLengths[kAppliedSkinNumber - 1], 13192u);
}

TEST(BuiltInSkins, EveryNumberCopiesItsWholeSkinWithTheHeaderShape) {
  const std::uint8_t magic[] = {0x2E, 0x53, 0x48, 0x45, 0x00, 0x03};
  const std::uint8_t properties[] = {0x5D, 0x00, 0x00, 0x80, 0x00};
  for (int number = 1; number <= test::kCommittedSkins; ++number) {
    SCOPED_TRACE(number);
    const std::span<const std::uint8_t> committed = CommittedSkin(number);
    const std::vector<std::uint8_t> copy = CopyBuiltInSkin(number, CommittedSkin);
    ASSERT_FALSE(committed.empty());
    EXPECT_TRUE(std::equal(copy.begin(), copy.end(), committed.begin(), committed.end()));
    ASSERT_GT(copy.size(), 16u);
    EXPECT_TRUE(std::equal(std::begin(magic), std::end(magic), copy.begin()));
    EXPECT_TRUE(std::equal(std::begin(properties), std::end(properties), copy.begin() + 10));
  }
}

TEST(BuiltInSkins, OtherNumbersGiveNoBuffer) {
  // A source with bytes for any number: the copy itself must refuse.
  const BuiltInSkinSource any = [](int) { return CommittedSkin(1); };
  for (int number : {0, test::kCommittedSkins + 1, -1, -2147483647 - 1, 2147483647}) {
    SCOPED_TRACE(number);
    EXPECT_TRUE(CopyBuiltInSkin(number, any).empty());
  }
}

}  // namespace
}  // namespace quorvel
