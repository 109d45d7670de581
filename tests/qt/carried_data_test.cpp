// What the Linux program carries: the object the program itself links, held against the
// committed files.
#include "resources/qt/carried_data_qt.h"

#include <gtest/gtest.h>

#include "tests/committed_skins.h"

namespace quorvel {
namespace {

std::vector<std::uint8_t> Bytes(std::span<const std::uint8_t> span) {
  return {span.begin(), span.end()};
}

std::vector<std::uint8_t> ReadSourceFile(const char* path) {
  std::ifstream file(std::string(QUORVEL_SOURCE_DIR) + path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(LinuxCarriedData, EveryCommittedSkinIsCarriedByteForByte) {
  test::ExpectEveryCommittedSkinCarried(BuiltInSkinBytes);
}

TEST(LinuxCarriedData, TheBannerAndTheIconAreTheCommittedFiles) {
  EXPECT_FALSE(BannerBytes().empty());
  EXPECT_TRUE(Bytes(BannerBytes()) == ReadSourceFile("/resources/banner.jpg"));
  EXPECT_TRUE(Bytes(ProgramIconBytes()) == ReadSourceFile("/resources/quorvel.ico"));
}

}  // namespace
}  // namespace quorvel
