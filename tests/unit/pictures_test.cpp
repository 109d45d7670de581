// The committed banner and icon: their exact formats, and that the generators in
// tools/ still produce them byte for byte.

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

// jpeglib.h expects size_t and FILE to be declared already.
#include <jpeglib.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string kBannerPath = std::string(QUORVEL_SOURCE_DIR) + "/resources/banner.jpg";
const std::string kIconPath = std::string(QUORVEL_SOURCE_DIR) + "/resources/quorvel.ico";

constexpr std::size_t kBannerBytes = 12775;
constexpr unsigned kBannerWidth = 627;
constexpr unsigned kBannerHeight = 80;
// The picture is wider than this; columns from 336 on lie outside the frame and must carry no
// lettering.
constexpr unsigned kVisibleWidth = 336;  // the part the window frames

constexpr int kIconSide = 64;
// A 6-byte icon directory and one 16-byte entry come before the image.
constexpr std::size_t kIconImageOffset = 22;
// The header takes 40 bytes, the colours 64 * 64 * 4 = 16384 and the mask 64 rows of 8 bytes =
// 512, which makes 16936. A mask row of 64 bits is already a multiple of 4 bytes and needs no
// padding.
constexpr std::size_t kIconImageBytes = 40 + kIconSide * kIconSide * 4 + kIconSide * 8;

// A file that cannot be opened gives an empty vector, so callers check the size or emptiness
// before they trust the content.
Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// JPEG stores numbers high byte first and ICO low byte first. at() throws past the end, so a
// truncated file fails the test rather than reading stray memory.
unsigned be16(const Bytes& b, std::size_t at) { return unsigned(b.at(at)) << 8 | b.at(at + 1); }
unsigned le16(const Bytes& b, std::size_t at) { return b.at(at) | unsigned(b.at(at + 1)) << 8; }
std::uint32_t le32(const Bytes& b, std::size_t at) {
  return le16(b, at) | std::uint32_t(le16(b, at + 2)) << 16;
}

struct Segment {
  std::uint8_t marker;
  std::size_t data;    // offset of the bytes after the length field
  std::size_t length;  // of those bytes
};

// Marker segments from SOI up to and including the start of scan.
std::vector<Segment> jpegSegments(const Bytes& b) {
  std::vector<Segment> out;
  // Starts behind the two-byte SOI marker, which has no length field.
  std::size_t at = 2;
  while (at + 4 <= b.size() && b[at] == 0xFF) {
    const unsigned length = be16(b, at + 2);
    // The stored length counts its own two bytes. A JFIF header with length 16 has 14 data bytes,
    // and the next marker follows 2 + 16 bytes after this one.
    out.push_back({b[at + 1], at + 4, length - 2});
    // Compressed data follows the start of scan without length fields, so the walk cannot go on
    // from here.
    if (b[at + 1] == 0xDA) break;
    at += 2 + length;
  }
  return out;
}

// The defaults are the failing values, so a decode that stopped early cannot pass the checks for
// success or for a baseline picture.
struct Decoded {
  bool ok = false;
  J_COLOR_SPACE colourSpace = JCS_UNKNOWN;
  bool progressive = true;
  unsigned width = 0, height = 0;
  int components = 0;
  std::vector<JSAMPLE> rgb;
};

struct ErrorJump {
  // Must stay the first member: libjpeg hands back a pointer to mgr, and error_exit casts it to
  // the whole ErrorJump.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

// Decoding through libjpeg itself, so a file that only looks right to our own
// parsing cannot pass.
Decoded decode(const Bytes& file) {
  Decoded d;
  jpeg_decompress_struct cinfo{};
  ErrorJump err{};
  cinfo.err = jpeg_std_error(&err.mgr);
  // libjpeg's own error_exit ends the process, which would take the whole test program down. It
  // must not return either, hence the jump.
  err.mgr.error_exit = [](j_common_ptr c) {
    std::longjmp(reinterpret_cast<ErrorJump*>(c->err)->jump, 1);
  };
  // Set before the first libjpeg call that can fail. Because cinfo starts zeroed, destroying it is
  // valid even if creation itself failed.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return Decoded{};
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&cinfo, TRUE);
  d.colourSpace = cinfo.jpeg_color_space;
  d.progressive = cinfo.progressive_mode;
  // Has to come after jpeg_read_header, which sets the default output format, and before
  // jpeg_start_decompress, which fixes the output size and component count read below.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  d.width = cinfo.output_width;
  d.height = cinfo.output_height;
  d.components = cinfo.output_components;
  d.rgb.resize(std::size_t(d.width) * d.height * unsigned(d.components));
  while (cinfo.output_scanline < cinfo.output_height) {
    // Each read advances output_scanline, so the row's address is worked out anew: row 2 starts at
    // byte 2 * 627 * 3 = 3762.
    JSAMPROW row = &d.rgb[std::size_t(cinfo.output_scanline) * d.width * unsigned(d.components)];
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  d.ok = true;
  return d;
}

TEST(Banner, IsBaselineJfifOfTheExactSize) {
  const Bytes b = readFile(kBannerPath);
  ASSERT_EQ(b.size(), kBannerBytes);
  ASSERT_EQ(be16(b, 0), 0xFFD8u);
  EXPECT_EQ(be16(b, b.size() - 2), 0xFFD9u);

  const std::vector<Segment> segs = jpegSegments(b);
  ASSERT_GE(segs.size(), 3u);
  const Segment& app0 = segs[0];
  ASSERT_EQ(app0.marker, 0xE0);
  // Five bytes of identifier, two of version, one of unit, four of density and two of thumbnail
  // size make 14.
  ASSERT_GE(app0.length, 14u);
  EXPECT_EQ(std::string(b.begin() + long(app0.data), b.begin() + long(app0.data) + 5),
            std::string("JFIF\0", 5));
  EXPECT_EQ(b[app0.data + 5], 1);  // version 1.01
  EXPECT_EQ(b[app0.data + 6], 1);
  EXPECT_EQ(b[app0.data + 7], 1);  // dots per inch
  EXPECT_EQ(be16(b, app0.data + 8), 96u);
  EXPECT_EQ(be16(b, app0.data + 10), 96u);

  // The padding is a comment right after the JFIF header.
  EXPECT_EQ(segs[1].marker, 0xFE);

  int frames = 0;
  for (const Segment& s : segs) {
    // Markers C0 to CF start a frame, except C4 (Huffman tables), C8 (reserved) and CC (arithmetic
    // coding conditions).
    const bool isFrame = s.marker >= 0xC0 && s.marker <= 0xCF && s.marker != 0xC4 &&
                         s.marker != 0xC8 && s.marker != 0xCC;
    if (!isFrame) continue;
    ++frames;
    EXPECT_EQ(s.marker, 0xC0) << "only a baseline frame is allowed";
    // Six fixed bytes and three for each component: its id, its sampling factors and its
    // quantization table. The sampling byte is thus the second of each triple, and 0x22 means 2
    // across and 2 down.
    ASSERT_EQ(s.length, 6u + 3 * 3);
    EXPECT_EQ(b[s.data], 8);  // bits per sample
    EXPECT_EQ(be16(b, s.data + 1), kBannerHeight);
    EXPECT_EQ(be16(b, s.data + 3), kBannerWidth);
    ASSERT_EQ(b[s.data + 5], 3);
    EXPECT_EQ(b[s.data + 6 + 1], 0x22);  // Y 2x2
    EXPECT_EQ(b[s.data + 9 + 1], 0x11);  // Cb 1x1
    EXPECT_EQ(b[s.data + 12 + 1], 0x11);  // Cr 1x1
  }
  EXPECT_EQ(frames, 1);
}

TEST(Banner, DecodesWithTheNameInsideTheFramedPart) {
  const Decoded d = decode(readFile(kBannerPath));
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.colourSpace, JCS_YCbCr);
  EXPECT_FALSE(d.progressive);
  ASSERT_EQ(d.width, kBannerWidth);
  ASSERT_EQ(d.height, kBannerHeight);
  ASSERT_EQ(d.components, 3);
  ASSERT_EQ(d.rgb.size(), std::size_t(kBannerWidth) * kBannerHeight * 3);

  // White lettering is all in the left part; the rest is background only.
  std::size_t whiteInside = 0, whiteOutside = 0;
  for (unsigned y = 0; y < kBannerHeight; ++y)
    for (unsigned x = 0; x < kBannerWidth; ++x) {
      // Near-white counts as white, because JPEG compression shifts the exact values.
      const JSAMPLE* p = &d.rgb[(std::size_t(y) * kBannerWidth + x) * 3];
      if (p[0] > 235 && p[1] > 235 && p[2] > 235)
        ++(x < kVisibleWidth ? whiteInside : whiteOutside);
    }
  EXPECT_GT(whiteInside, 1500u);
  EXPECT_EQ(whiteOutside, 0u);

  // A blue ground: the bottom-left corner is dark and blue-dominant.
  const JSAMPLE* corner = &d.rgb[(std::size_t(kBannerHeight - 1) * kBannerWidth) * 3];
  EXPECT_LT(corner[0], 60);
  EXPECT_GT(corner[2], corner[0] + 40);
}

TEST(Pictures, GeneratorsReproduceTheCommittedBytes) {
  struct Case {
    const char* generator;
    std::string committed;
    const char* scratchName;
    const char* arguments;
  };
  const Case cases[] = {
      {QUORVEL_MAKE_BANNER, kBannerPath, "quorvel_pictures_banner.jpg", ""},
      {QUORVEL_MAKE_ICON, kIconPath, "quorvel_pictures_icon.ico", ""},
      {QUORVEL_MAKE_ICON, std::string(QUORVEL_SOURCE_DIR) + "/resources/quorvel-256.ico",
       "quorvel_pictures_icon_256.ico", " 256"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.generator);
    const std::string scratch = ::testing::TempDir() + c.scratchName;
    // A leftover from an earlier run would otherwise let a generator pass that writes nothing.
    std::remove(scratch.c_str());
    const std::string command =
        std::string("\"") + c.generator + "\" \"" + scratch + "\"" + c.arguments + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const Bytes fresh = readFile(scratch);
    // Removed before the checks below, so a mismatch leaves no scratch file behind.
    std::remove(scratch.c_str());
    const Bytes committed = readFile(c.committed);
    // Two unreadable files would both be empty and compare as equal.
    ASSERT_FALSE(committed.empty());
    EXPECT_TRUE(fresh == committed) << "run the regenerate_pictures target and commit the result";
  }
}

TEST(Icon, HasOneDibImageOfTheExactLayout) {
  const Bytes b = readFile(kIconPath);
  ASSERT_EQ(b.size(), kIconImageOffset + kIconImageBytes);
  EXPECT_EQ(le16(b, 0), 0u);
  EXPECT_EQ(le16(b, 2), 1u);  // icon, not cursor
  EXPECT_EQ(le16(b, 4), 1u);  // one image
  EXPECT_EQ(b[6], kIconSide);
  EXPECT_EQ(b[7], kIconSide);
  EXPECT_EQ(b[8], 0);  // colour count
  EXPECT_EQ(b[9], 0);
  EXPECT_EQ(le16(b, 10), 1u);   // planes
  EXPECT_EQ(le16(b, 12), 32u);  // bits per pixel
  // The directory entry must agree with the real layout, since a reader finds the image by this
  // size and offset.
  EXPECT_EQ(le32(b, 14), kIconImageBytes);
  EXPECT_EQ(le32(b, 18), kIconImageOffset);

  const std::size_t h = kIconImageOffset;
  EXPECT_EQ(le32(b, h), 40u);
  EXPECT_EQ(le32(b, h + 4), std::uint32_t(kIconSide));
  EXPECT_EQ(le32(b, h + 8), std::uint32_t(2 * kIconSide));  // colour rows and mask rows
  EXPECT_EQ(le16(b, h + 12), 1u);
  EXPECT_EQ(le16(b, h + 14), 32u);
  EXPECT_EQ(le32(b, h + 16), 0u);  // BI_RGB
}

TEST(Icon, AlphaIsSmoothAndTheMaskFollowsIt) {
  const Bytes b = readFile(kIconPath);
  ASSERT_EQ(b.size(), kIconImageOffset + kIconImageBytes);
  const std::size_t pixels = kIconImageOffset + 40;
  const std::size_t mask = pixels + kIconSide * kIconSide * 4;
  // Both planes are stored bottom-up.
  auto alpha = [&](int x, int y) {
    // Row 0 is the top one but is stored last: for (0, 0) the stored row is 63. Alpha is the
    // fourth byte of each pixel.
    return b[pixels + std::size_t((kIconSide - 1 - y) * kIconSide + x) * 4 + 3];
  };
  auto masked = [&](int x, int y) {
    // The highest bit is the leftmost pixel: x = 10 is in byte 1 under 0x80 >> 2 = 0x20.
    const std::uint8_t bits = b[mask + std::size_t(kIconSide - 1 - y) * 8 + std::size_t(x / 8)];
    return (bits & (0x80 >> (x % 8))) != 0;
  };

  constexpr int last = kIconSide - 1;
  for (auto [x, y] : {std::pair{0, 0}, {last, 0}, {0, last}, {last, last}})
    EXPECT_EQ(alpha(x, y), 0) << "corner " << x << "," << y;
  EXPECT_EQ(alpha(kIconSide / 2, kIconSide / 2), 255);

  int partial = 0;
  for (int y = 0; y < kIconSide; ++y)
    for (int x = 0; x < kIconSide; ++x) {
      // A set mask bit means transparent. It belongs to alpha 0 alone, so a partly covered edge
      // pixel stays unmasked.
      EXPECT_EQ(masked(x, y), alpha(x, y) == 0) << "pixel " << x << "," << y;
      if (alpha(x, y) != 0 && alpha(x, y) != 255) ++partial;
    }
  // The rounded edge is antialiased rather than stair-stepped.
  EXPECT_GT(partial, 40);
}

}  // namespace
