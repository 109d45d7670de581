// The decoded content: records, slots, ranges and damaged framing.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "test_support.h"

namespace qskin {
namespace {

using test::bytes_of;
using test::content_of;
using test::OwnedTheme;
using test::parse_exact;
using test::Rec;

// Assembles decoded content record by record and parses it directly, without the compressed
// container around it. Small helpers make record bodies or spoil finished content, and the tests
// check that good values reach their slots and that bad ones are refused with the theme left as it
// was. The last test feeds randomly edited content to the parser.
std::vector<std::uint8_t> metric_body(std::uint8_t slot, std::int16_t value) {
  return {slot, 0, std::uint8_t(value & 0xFF), std::uint8_t((value >> 8) & 0xFF)};
}

// The six header bytes are width and height, low byte first, then the kind and a zero. The pixel
// count is separate from w and h so that a case can make them disagree: texture_body(4, 4, 15)
// announces 16 pixels and brings 15.
std::vector<std::uint8_t> texture_body(std::uint16_t w, std::uint16_t h, std::size_t pixels,
                                       std::uint8_t kind = 0) {
  std::vector<std::uint8_t> b = {std::uint8_t(w), std::uint8_t(w >> 8), std::uint8_t(h),
                                 std::uint8_t(h >> 8), kind, 0};
  b.resize(b.size() + pixels, 0x80);
  return b;
}

// Everything but the name is optional. The expected values come from set_defaults, so changing a
// default does not break this test.
TEST(Content, NameAloneGivesTheFallbackLook) {
  OwnedTheme t;
  ASSERT_EQ(parse_exact(content_of({{"NAME", bytes_of("Plain")}}), t), Status::ok);
  EXPECT_STREQ(t.name, "Plain");
  Theme d;
  set_defaults(d);
  for (int i = 0; i < colour_count; ++i) EXPECT_EQ(t.colour[i], d.colour[i]) << colour_name(Colour(i));
  for (int i = 0; i < metric_count; ++i) EXPECT_EQ(t.metric[i], d.metric[i]);
  EXPECT_EQ(t.texture, nullptr);
}

// A colour entry takes four bytes, slot then red, green and blue, and one record may carry
// several. A metric entry is four bytes too, and a second METR record adds to the first instead of
// replacing it.
TEST(Content, SlotsLandWhereTheirIdsSay) {
  const auto c = content_of({{"NAME", bytes_of("Slots")},
                             {"COLR", {caption_text_glow, 10, 20, 30, edit_text, 40, 50, 60}},
                             {"METR", metric_body(button_radius, 7)},
                             {"METR", metric_body(aero_strength, 0)}});
  OwnedTheme t;
  ASSERT_EQ(parse_exact(c, t), Status::ok);
  EXPECT_EQ(t.colour[caption_text_glow], (Rgb{10, 20, 30}));
  EXPECT_EQ(t.colour[edit_text], (Rgb{40, 50, 60}));
  EXPECT_EQ(t.metric[button_radius], 7);
  EXPECT_EQ(t.metric[aero_strength], 0);
}

// Unknown things are skipped at two levels: the whole ZZZZ record, and slot 200 inside known
// records. The metric in slot 200 is 0x7FFF, or 32767, which must not be judged against any range
// since the slot has none. The background ends as 2, 2, 2 because the later record wins.
TEST(Content, LaterRecordsWinAndUnknownOnesAreSkipped) {
  const auto c = content_of({{"NAME", bytes_of("First")},
                             {"COLR", {background, 1, 1, 1}},
                             {"ZZZZ", {1, 2, 3}},
                             {"COLR", {background, 2, 2, 2, 200, 9, 9, 9}},
                             {"METR", {200, 0, 0xFF, 0x7F}},
                             {"NAME", bytes_of("Second")}},
                            kContentMajor);
  OwnedTheme t;
  ASSERT_EQ(parse_exact(c, t), Status::ok);
  EXPECT_STREQ(t.name, "Second");
  EXPECT_EQ(t.colour[background], (Rgb{2, 2, 2}));
}

TEST(Content, NewerMinorVersionIsRead) {
  auto c = content_of({{"NAME", bytes_of("Minor")}});
  // Byte 5 of the content is the minor version, after the four-byte mark and the major version.
  // Unlike a different major version, a higher minor one does not stop the parser.
  c[5] = 9;
  OwnedTheme t;
  EXPECT_EQ(parse_exact(c, t), Status::ok);
}

// Distinct pixel values from 100 to 105 show a shifted or reordered copy, which the helper's
// uniform 0x80 would hide.
TEST(Content, TextureIsCopied) {
  auto body = texture_body(3, 2, 6);
  for (int i = 0; i < 6; ++i) body[6 + i] = std::uint8_t(100 + i);
  OwnedTheme t;
  ASSERT_EQ(parse_exact(content_of({{"NAME", bytes_of("Tex")}, {"TXTR", body}}), t), Status::ok);
  ASSERT_NE(t.texture, nullptr);
  EXPECT_EQ(t.texture_width, 3);
  EXPECT_EQ(t.texture_height, 2);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(t.texture[i], 100 + i);
}

// The fallback must itself lie within the range. Then the limits are accepted and the values one
// step outside them refused, so both ends are inclusive. A new metric is covered without a change
// here.
TEST(Content, EveryMetricRangeIsEnforcedAtBothEnds) {
  for (int m = 0; m < metric_count; ++m) {
    const MetricInfo& info = metric_info(Metric(m));
    ASSERT_LE(info.min, info.fallback) << info.name;
    ASSERT_GE(info.max, info.fallback) << info.name;
    for (int v : {int(info.min), int(info.max)}) {
      OwnedTheme t;
      EXPECT_EQ(parse_exact(content_of({{"NAME", bytes_of("M")}, {"METR", metric_body(std::uint8_t(m), std::int16_t(v))}}), t),
                Status::ok)
          << info.name << "=" << v;
      EXPECT_EQ(t.metric[m], v);
    }
    for (int v : {info.min - 1, info.max + 1}) {
      OwnedTheme t;
      EXPECT_EQ(parse_exact(content_of({{"NAME", bytes_of("M")}, {"METR", metric_body(std::uint8_t(m), std::int16_t(v))}}), t),
                Status::bad_value)
          << info.name << "=" << v;
    }
  }
}

struct ContentCase {
  const char* what;
  std::vector<std::uint8_t> bytes;
  Status expected;
};

class ContentRejection : public testing::TestWithParam<ContentCase> {};

// The name is set beforehand so that any write shows. Many cases put a valid NAME record before
// the bad one, so a parser that stored values as it went would leave "Ok" here instead of
// "Before".
TEST_P(ContentRejection, IsRejectedAndLeavesTheThemeAlone) {
  OwnedTheme t;
  std::strcpy(t.name, "Before");
  EXPECT_EQ(parse_exact(GetParam().bytes, t), GetParam().expected) << GetParam().what;
  EXPECT_STREQ(t.name, "Before");
  EXPECT_EQ(t.texture, nullptr);
}

// record_at is the offset of the record's four-letter tag, and its length field follows the tag.
// The first record starts at 8, right after the content header.
std::vector<std::uint8_t> with_length(std::vector<std::uint8_t> c, std::size_t record_at, std::uint32_t len) {
  test::put32(c, record_at + 4, len);
  return c;
}

// drop must not exceed the size, as the unsigned subtraction would wrap to a huge length.
std::vector<std::uint8_t> chopped(std::vector<std::uint8_t> c, std::size_t drop) {
  c.resize(c.size() - drop);
  return c;
}

// A valid name placed first, so that a rejection comes from the record under test and not from a
// missing name.
const auto kName = Rec{"NAME", bytes_of("Ok")};

// Sizes sit right beside the valid ones. The name "Ok" has two bytes, so a length of 3 runs one
// past the end. Its body starts at offset 16, and 16 + 0xFFFFFFF0 is 0 in 32 bits, so a bounds
// check that adds in that width would let the huge length through. The texture that is too wide
// brings all its pixels, leaving the width as the only thing wrong.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContentRejection,
    testing::Values(
        ContentCase{"empty", {}, Status::bad_content},
        ContentCase{"short header", {'Q', 'S', 'K', 'N', 1, 0, 0}, Status::bad_content},
        ContentCase{"magic", {'Q', 'S', 'K', 'X', 1, 0, 0, 0}, Status::bad_content},
        ContentCase{"major version", content_of({kName}, 2), Status::bad_version},
        ContentCase{"major zero", content_of({kName}, 0), Status::bad_version},
        ContentCase{"no records", content_of({}), Status::missing_name},
        ContentCase{"no name", content_of({{"COLR", {0, 1, 2, 3}}}), Status::missing_name},
        ContentCase{"record header cut", chopped(content_of({kName, {"COLR", {}}}), 3), Status::bad_content},
        ContentCase{"record body cut", chopped(content_of({kName, {"COLR", {0, 1, 2, 3}}}), 1), Status::bad_content},
        ContentCase{"length past the end", with_length(content_of({kName}), 8, 3), Status::bad_content},
        ContentCase{"length huge", with_length(content_of({kName}), 8, 0xFFFFFFF0u), Status::bad_content},
        ContentCase{"name empty", content_of({{"NAME", {}}}), Status::bad_value},
        ContentCase{"name too long", content_of({{"NAME", std::vector<std::uint8_t>(kMaxNameBytes + 1, 'a')}}), Status::bad_value},
        ContentCase{"name control byte", content_of({{"NAME", {'a', '\n', 'b'}}}), Status::bad_value},
        ContentCase{"name nul", content_of({{"NAME", {'a', 0, 'b'}}}), Status::bad_value},
        ContentCase{"colours odd length", content_of({kName, {"COLR", {0, 1, 2}}}), Status::bad_content},
        ContentCase{"metrics odd length", content_of({kName, {"METR", {0, 0, 1, 0, 1}}}), Status::bad_content},
        ContentCase{"texture header cut", content_of({kName, {"TXTR", {4, 0, 4, 0, 0}}}), Status::bad_content},
        ContentCase{"texture zero width", content_of({kName, {"TXTR", texture_body(0, 4, 0)}}), Status::bad_value},
        ContentCase{"texture zero height", content_of({kName, {"TXTR", texture_body(4, 0, 0)}}), Status::bad_value},
        ContentCase{"texture too wide", content_of({kName, {"TXTR", texture_body(kMaxTextureSide + 1, 1, kMaxTextureSide + 1)}}), Status::bad_value},
        ContentCase{"texture pixels short", content_of({kName, {"TXTR", texture_body(4, 4, 15)}}), Status::bad_content},
        ContentCase{"texture pixels long", content_of({kName, {"TXTR", texture_body(4, 4, 17)}}), Status::bad_content},
        ContentCase{"texture kind", content_of({kName, {"TXTR", texture_body(2, 2, 4, 1)}}), Status::bad_value}),
    [](const testing::TestParamInfo<ContentCase>& i) {
      std::string n = i.param.what;
      for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

TEST(Content, MutatedContentNeverReadsOutOfBounds) {
  const auto good = test::small_content();
  std::uint32_t seed = 12345;
  // A xorshift generator: a state of zero would stay zero for ever, so the seed must not be zero.
  // With a fixed seed, a failing round comes back on the next run.
  auto next = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return seed;
  };
  int accepted = 0;
  for (int round = 0; round < 4000; ++round) {
    auto c = good;
    const int edits = 1 + int(next() % 4);
    for (int e = 0; e < edits; ++e) {
      // Aim at the framing most of the time: that is where bounds go wrong.
      const std::size_t at = next() % 2 ? next() % 64 : next() % c.size();
      // The first choice of offset lies below 64 whatever the size, so the fixture's content must
      // be at least that long.
      c[at] = std::uint8_t(next());
    }
    // About a third of the rounds are also cut, to between 0 bytes and one less than the full
    // size. This comes after the edits because they need the content at its full length.
    if (next() % 3 == 0) c.resize(next() % c.size());
    OwnedTheme t;
    if (parse_exact(c, t) == Status::ok) ++accepted;
  }
  // A mutation may be harmless, so acceptance is allowed, but not in every round.
  EXPECT_LT(accepted, 4000);
}

}  // namespace
}  // namespace qskin
