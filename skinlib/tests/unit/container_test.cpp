// The .she container: header checks, LZMA decoding, trailing bytes, damaged input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <string>

#include "test_support.h"

namespace qskin {
namespace {

using test::load_exact;
using test::OwnedTheme;

// Builds one small valid file, then loads it whole, damaged, cut short or extended, and checks the
// returned status and the theme. Most tests go through load_exact; those about null input, memory
// ownership or the raw content call load or unpack directly. Each test starts from a fresh copy of
// the fixture, so no damage carries over to another.
TEST(Container, SmallFileLoads) {
  const auto file = test::small_file();
  ASSERT_GT(file.size(), kHeaderSize);
  OwnedTheme t;
  ASSERT_EQ(load_exact(file, t), Status::ok);
  EXPECT_STREQ(t.name, "Fixture");
  EXPECT_EQ(t.colour[caption_active_top], (Rgb{1, 2, 3}));
  EXPECT_EQ(t.colour[aero_glow], (Rgb{250, 251, 252}));
  EXPECT_EQ(t.metric[corner_radius], 9);
  EXPECT_EQ(t.texture_width, 4);
  EXPECT_EQ(t.texture_height, 3);
}

// The size sits at offset 6, low byte first: 300, or 0x12C, would be stored as 2C 01 00 00. The
// top byte is cast before its shift because it would otherwise be promoted to a signed int, where
// a value of 0x80 or more reaches the sign bit.
TEST(Container, WriterProducesTheHeaderShape) {
  const auto file = test::small_file();
  const std::uint8_t expected[] = {0x2E, 0x53, 0x48, 0x45, 0x00, 0x03};
  EXPECT_TRUE(std::equal(expected, expected + 6, file.begin()));
  const std::uint32_t size = file[6] | (file[7] << 8) | (file[8] << 16) | (std::uint32_t(file[9]) << 24);
  EXPECT_EQ(size, test::small_content().size());
  const std::uint8_t props[] = {0x5D, 0x00, 0x00, 0x80, 0x00};
  EXPECT_TRUE(std::equal(props, props + 5, file.begin() + 10));
}

// damage edits a valid file in place, so a case states only how it differs from a good one. what
// serves as both the failure message and the source of the test's name.
struct HeaderCase {
  const char* what;
  std::function<void(std::vector<std::uint8_t>&)> damage;
  Status expected;
};

class HeaderRejection : public testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderRejection, IsRejectedWithItsReason) {
  auto file = test::small_file();
  GetParam().damage(file);
  OwnedTheme t;
  EXPECT_EQ(load_exact(file, t), GetParam().expected) << GetParam().what;
  EXPECT_STREQ(t.name, "") << "a rejected skin must not touch the theme";
}

// Each case breaks one thing, so the status shows which check caught it. Cutting to kHeaderSize -
// 1 is too_short, while exactly kHeaderSize passes the header checks and fails as truncated. An
// LZMA stream starts with a zero byte, which is why 0x80 there is an lzma_error.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderRejection,
    testing::Values(
        HeaderCase{"empty", [](auto& f) { f.clear(); }, Status::too_short},
        HeaderCase{"header only minus one", [](auto& f) { f.resize(kHeaderSize - 1); }, Status::too_short},
        HeaderCase{"magic dot", [](auto& f) { f[0] = 'X'; }, Status::bad_magic},
        HeaderCase{"magic last", [](auto& f) { f[3] = 'e'; }, Status::bad_magic},
        HeaderCase{"version major", [](auto& f) { f[4] = 0x01; }, Status::bad_version},
        HeaderCase{"version minor", [](auto& f) { f[5] = 0x02; }, Status::bad_version},
        HeaderCase{"lzma properties", [](auto& f) { f[10] = 0x5E; }, Status::bad_properties},
        HeaderCase{"dictionary size", [](auto& f) { f[13] = 0x40; }, Status::bad_properties},
        HeaderCase{"dictionary high byte", [](auto& f) { f[14] = 0x01; }, Status::bad_properties},
        HeaderCase{"size zero", [](auto& f) { test::put32(f, 6, 0); }, Status::bad_size},
        HeaderCase{"size over the cap", [](auto& f) { test::put32(f, 6, kMaxContentSize + 1); }, Status::bad_size},
        HeaderCase{"size huge", [](auto& f) { test::put32(f, 6, 0xFFFFFFFFu); }, Status::bad_size},
        HeaderCase{"stream start", [](auto& f) { f[kHeaderSize] = 0x80; }, Status::lzma_error},
        HeaderCase{"no stream", [](auto& f) { f.resize(kHeaderSize); }, Status::truncated}),
    [](const testing::TestParamInfo<HeaderCase>& i) {
      // Test names may hold only letters, digits and underscores: "magic dot" becomes "magic_dot".
      // Two labels that differ only in punctuation would end up with the same name, which the test
      // library refuses.
      std::string n = i.param.what;
      for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

TEST(Container, NullPointerIsRejected) {
  OwnedTheme t;
  EXPECT_EQ(load(nullptr, 100, t), Status::null_input);
  // Both outputs start with junk, so the checks below prove that unpack resets them on failure.
  // The address 1 is only compared, never read or freed.
  std::uint8_t* out = reinterpret_cast<std::uint8_t*>(1);
  std::size_t n = 7;
  EXPECT_EQ(unpack(nullptr, 100, &out, &n), Status::null_input);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(n, 0u);
}

// A size one too small, one too large and far too large must all fail. Which status comes back is
// left open.
TEST(Container, AnnouncedSizeMustMatchTheStream) {
  const auto content_size = std::uint32_t(test::small_content().size());
  for (std::uint32_t announced : {content_size - 1, content_size + 1, content_size + 1000}) {
    auto file = test::small_file();
    test::put32(file, 6, announced);
    OwnedTheme t;
    EXPECT_NE(load_exact(file, t), Status::ok) << "announced " << announced;
  }
}

TEST(Container, BytesAfterTheStreamAreIgnored) {
  const auto clean = test::small_file();
  std::uint32_t seed = 99;
  for (std::size_t extra : {1u, 7u, 300u, 5000u}) {
    // A fill of -1 stands for pseudo-random bytes; 0x00 and 0xFF repeat one value.
    for (int fill : {0x00, 0xFF, -1}) {
      auto file = clean;
      for (std::size_t i = 0; i < extra; ++i) {
        // The seed is fixed and runs on through all the combinations, so every run of the test
        // sees the same bytes. Bits 16 to 23 are used because the low bits of such a generator
        // repeat after short cycles.
        seed = seed * 1103515245u + 12345u;
        file.push_back(fill >= 0 ? std::uint8_t(fill) : std::uint8_t(seed >> 16));
      }
      OwnedTheme t;
      ASSERT_EQ(load_exact(file, t), Status::ok) << extra << " bytes of " << fill;
      EXPECT_STREQ(t.name, "Fixture");
    }
  }
}

// Covers each length from 0 to one byte short of the whole file, so cuts fall in the header as
// well as in the stream.
TEST(Container, EveryTruncationIsRejected) {
  const auto file = test::small_file();
  for (std::size_t n = 0; n < file.size(); ++n) {
    std::vector<std::uint8_t> cut(file.begin(), file.begin() + long(n));
    OwnedTheme t;
    EXPECT_NE(load_exact(cut, t), Status::ok) << "cut to " << n << " of " << file.size();
  }
}

TEST(Container, CorruptStreamNeverReadsOutOfBounds) {
  // Flip bits all over the stream; the reader may accept a lucky change, but every
  // run must stay inside the buffer (checked by the sanitizer build) and must not hang.
  const auto file = test::small_file();
  int rejected = 0;
  for (std::size_t i = kHeaderSize; i < file.size(); ++i) {
    // No mask is zero, so the byte changes each time: its lowest bit, its highest bit, or all
    // eight.
    for (std::uint8_t mask : {std::uint8_t(0x01), std::uint8_t(0x80), std::uint8_t(0xFF)}) {
      auto bad = file;
      bad[i] ^= mask;
      OwnedTheme t;
      if (load_exact(bad, t) != Status::ok) ++rejected;
    }
  }
  // Guards against a loader that accepts everything, which would make the loop prove nothing.
  EXPECT_GT(rejected, 0);
}

// The theme must survive the loss of its input. The 12 saved bytes are the fixture's 4 x 3
// texture, one byte a pixel. Overwriting the file with 0xCC comes before releasing it, because
// shrink_to_fit is only a request and the old bytes could otherwise stay in place and hide a
// borrowed pointer.
TEST(Container, ResultOwnsItsMemory) {
  auto file = test::small_file();
  OwnedTheme t;
  ASSERT_EQ(load(file.data(), file.size(), t), Status::ok);
  ASSERT_NE(t.texture, nullptr);
  const auto* lo = file.data();
  const auto* hi = file.data() + file.size();
  EXPECT_FALSE(t.texture >= lo && t.texture < hi);
  std::vector<std::uint8_t> texture(t.texture, t.texture + 12);
  std::fill(file.begin(), file.end(), 0xCC);
  file.clear();
  file.shrink_to_fit();
  EXPECT_TRUE(std::equal(texture.begin(), texture.end(), t.texture));
  EXPECT_STREQ(t.name, "Fixture");
}

// The buffer from unpack belongs to the caller and is released with std::free, not delete.
TEST(Container, UnpackReturnsExactlyTheContent) {
  const auto content = test::small_content();
  const auto file = test::small_file();
  std::uint8_t* out = nullptr;
  std::size_t n = 0;
  ASSERT_EQ(unpack(file.data(), file.size(), &out, &n), Status::ok);
  ASSERT_EQ(n, content.size());
  EXPECT_EQ(std::vector<std::uint8_t>(out, out + n), content);
  std::free(out);
}

}  // namespace
}  // namespace qskin
