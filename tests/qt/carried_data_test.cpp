// What the Linux program carries: the object the program itself links, held against the
// committed files.
#include "resources/qt/carried_data_qt.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "skin/builtin_skins.h"
#include "skinlib/format/skin_format.h"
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

// What the first frame reads instead of unpacking: the applied skin's own content.
TEST(LinuxCarriedData, TheAppliedSkinIsCarriedUnpackedToo) {
  const std::span<const std::uint8_t> file = BuiltInSkinBytes(kAppliedSkinNumber);
  std::uint8_t* content = nullptr;
  std::size_t size = 0;
  ASSERT_EQ(qskin::unpack(file.data(), file.size(), &content, &size), qskin::Status::ok);
  const std::vector<std::uint8_t> unpacked(content, content + size);
  std::free(content);
  EXPECT_TRUE(Bytes(AppliedSkinContent()) == unpacked);
}

}  // namespace
}  // namespace quorvel
