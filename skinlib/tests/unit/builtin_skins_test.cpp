// The committed skins in resources/skins: lengths, readability, and that the
// generator still makes exactly these files.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <numeric>
#include <set>
#include <string>

#include "generator/palettes.h"
#include "test_support.h"

namespace qskin {
namespace {

// Holds the skin files on disk against both the loader and the generator. The parameterized tests
// take a skin number that starts at 1, turn it into a file name and use it less one as the index
// into the generator's lengths and designs, so those lists must stay in file-number order. The
// remaining tests look at the set as a whole or at the generator alone.
std::string skin_path(int n) {
  char name[32];
  std::snprintf(name, sizeof name, "/skin%02d.she", n);
  return std::string(SKINLIB_SKIN_DIR) + name;
}

// A file that cannot be opened gives an empty vector, so a missing skin shows up as a length of 0.
std::vector<std::uint8_t> read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

class BuiltinSkin : public testing::TestWithParam<int> {};

TEST_P(BuiltinSkin, HasItsExactLengthAndReads) {
  const int n = GetParam();
  const auto file = read_file(skin_path(n));
  ASSERT_EQ(file.size(), gen::kSkinLengths[n - 1]) << skin_path(n);
  test::OwnedTheme t;
  ASSERT_EQ(test::load_exact(file, t), Status::ok);
  EXPECT_GT(std::strlen(t.name), 2u);
  EXPECT_GT(t.texture_width, 0);
}

// unpack does not report where the stream ends, so the test compresses the content again and takes
// the length of that. This works only while the generator's compressor gives the very bytes in the
// file, which is checked before the padding is.
TEST_P(BuiltinSkin, StreamEndsBeforeThePaddingAndPaddingIsZero) {
  const int n = GetParam();
  const auto file = read_file(skin_path(n));
  std::uint8_t* content = nullptr;
  std::size_t size = 0;
  ASSERT_EQ(unpack(file.data(), file.size(), &content, &size), Status::ok);
  const auto stream = gen::compress(std::vector<std::uint8_t>(content, content + size));
  // Freed before the next assertion, which would leave the test at once on failure.
  std::free(content);
  ASSERT_FALSE(stream.empty());
  const std::size_t end = kHeaderSize + stream.size();
  ASSERT_LE(end, file.size());
  EXPECT_TRUE(std::equal(stream.begin(), stream.end(), file.begin() + kHeaderSize));
  for (std::size_t i = end; i < file.size(); ++i) ASSERT_EQ(file[i], 0) << "at " << i;
  // The texture fills the file: padding is what a taller texture could not fit into.
  EXPECT_LT(file.size() - end, 2048u);
}

TEST_P(BuiltinSkin, GeneratorReproducesTheCommittedFile) {
  const int n = GetParam();
  const auto skins = gen::builtin_skins();
  const auto made = gen::make_skin_file(skins[n - 1], gen::kSkinLengths[n - 1]);
  EXPECT_TRUE(made == read_file(skin_path(n)))
      << "resources/skins is stale: build the regenerate_skins target";
}

INSTANTIATE_TEST_SUITE_P(All, BuiltinSkin, testing::Range(1, gen::kSkinCount + 1));

TEST(BuiltinSkins, LengthsAddUp) {
  EXPECT_EQ(std::accumulate(std::begin(gen::kSkinLengths), std::end(gen::kSkinLengths), std::size_t(0)),
            726965u);
}

// A set drops duplicates, so two skins sharing a name or a caption colour leave it smaller than
// kSkinCount.
TEST(BuiltinSkins, AreDistinct) {
  std::set<std::string> names;
  std::set<std::uint32_t> captions;
  for (int n = 1; n <= gen::kSkinCount; ++n) {
    test::OwnedTheme t;
    ASSERT_EQ(test::load_exact(read_file(skin_path(n)), t), Status::ok);
    names.insert(t.name);
    const Rgb c = t.colour[caption_active_top];
    captions.insert((std::uint32_t(c.r) << 16) | (c.g << 8) | c.b);
  }
  EXPECT_EQ(names.size(), std::size_t(gen::kSkinCount));
  EXPECT_EQ(captions.size(), std::size_t(gen::kSkinCount));
}

TEST(BuiltinSkins, NoMoreThanThirtyThree) {
  EXPECT_FALSE(std::ifstream(skin_path(gen::kSkinCount + 1)).good());
}

// The same design must give the same bytes twice, or comparing with the committed files would mean
// nothing. A length too small for the content gives an empty result, not a cut file.
TEST(BuiltinSkins, WriterIsDeterministic) {
  const auto design = gen::builtin_skins()[8];
  EXPECT_EQ(gen::make_skin_file(design, 13192), gen::make_skin_file(design, 13192));
  EXPECT_TRUE(gen::make_skin_file(design, 60).empty()) << "a length the content cannot fit";
}

}  // namespace
}  // namespace qskin
