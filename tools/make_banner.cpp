// Writes the banner shown at the top of the main window: make_banner <out.jpg>
//
// The window frames only the left 336 x 80 of the 627 x 80 picture, so the mark and
// the name sit there; the rest carries background only. Everything is drawn at four
// times the size and boxed down, which gives smooth edges without a font library.
// The output is byte-for-byte repeatable: no clock, no random numbers.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

// jpeglib.h expects size_t and FILE to be declared already.
#include <jpeglib.h>

namespace {

constexpr int kWidth = 627;
constexpr int kHeight = 80;
constexpr int kVisibleWidth = 336;  // what the window frames
constexpr int kSuper = 4;
constexpr int kSuperWidth = kWidth * kSuper;
constexpr int kSuperHeight = kHeight * kSuper;

// The banner resource is always exactly this long.
constexpr std::size_t kFileSize = 12775;
constexpr int kStartQuality = 92;
constexpr int kLowestQuality = 40;
constexpr std::size_t kComOverhead = 4;  // marker and length field
constexpr std::size_t kComMaxPayload = 65533;
constexpr std::string_view kComment = "Quorvel banner";

struct Rgb {
  double r, g, b;
};

Rgb mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

constexpr Rgb hex(std::uint32_t v) {
  return {((v >> 16) & 0xff) / 255.0, ((v >> 8) & 0xff) / 255.0, (v & 0xff) / 255.0};
}

constexpr Rgb kWhite{1.0, 1.0, 1.0};
constexpr Rgb kInk = hex(0x06153f);       // shadows
constexpr Rgb kDeepBlue = hex(0x0a1d5e);  // left edge
constexpr Rgb kBlue = hex(0x1148a0);
constexpr Rgb kTeal = hex(0x12a8a4);      // right edge
constexpr Rgb kMist = hex(0xb8f2ea);      // maker's line

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

double smoothstep(double e0, double e1, double x) {
  const double t = clamp01((x - e0) / (e1 - e0));
  return t * t * (3.0 - 2.0 * t);
}

// Coverage at supersampled resolution, 0..1 per sample.
struct Mask {
  std::vector<float> v = std::vector<float>(std::size_t(kSuperWidth) * kSuperHeight, 0.0f);
  float& at(int x, int y) { return v[std::size_t(y) * kSuperWidth + x]; }
  float at(int x, int y) const { return v[std::size_t(y) * kSuperWidth + x]; }
};

struct Canvas {
  std::vector<Rgb> px = std::vector<Rgb>(std::size_t(kSuperWidth) * kSuperHeight);
  Rgb& at(int x, int y) { return px[std::size_t(y) * kSuperWidth + x]; }

  void paint(const Mask& m, Rgb colour, double opacity, int dx = 0, int dy = 0) {
    for (int y = 0; y < kSuperHeight; ++y) {
      const int sy = y - dy;
      if (sy < 0 || sy >= kSuperHeight) continue;
      for (int x = 0; x < kSuperWidth; ++x) {
        const int sx = x - dx;
        if (sx < 0 || sx >= kSuperWidth) continue;
        const double a = m.at(sx, sy) * opacity;
        if (a > 0.0) at(x, y) = mix(at(x, y), colour, a);
      }
    }
  }
};

// Three box passes approximate a Gaussian closely enough for soft shadows.
void blur(Mask& m, int radius) {
  std::vector<float> line;
  auto pass = [&](int count, int length, auto get) {
    line.resize(std::size_t(length));
    for (int i = 0; i < count; ++i) {
      for (int k = 0; k < length; ++k) line[std::size_t(k)] = get(i, k);
      double sum = 0.0;
      const double norm = 1.0 / (2 * radius + 1);
      auto sample = [&](int k) { return k < 0 || k >= length ? 0.0f : line[std::size_t(k)]; };
      for (int k = -radius; k <= radius; ++k) sum += sample(k);
      for (int k = 0; k < length; ++k) {
        get(i, k) = float(sum * norm);
        sum += sample(k + radius + 1) - sample(k - radius);
      }
    }
  };
  for (int round = 0; round < 3; ++round) {
    pass(kSuperHeight, kSuperWidth, [&](int y, int x) -> float& { return m.at(x, y); });
    pass(kSuperWidth, kSuperHeight, [&](int x, int y) -> float& { return m.at(x, y); });
  }
}

// ---------------------------------------------------------------------------------
// Lettering: a small geometric stroke alphabet with round ends. Glyphs are centre
// lines in units where the baseline is y = 0, the x-height 5 and the cap height 7.

struct Vec {
  double x, y;
};
using Path = std::vector<Vec>;

struct Glyph {
  std::vector<Path> paths;
  double width = 0.0;  // extent of the centre lines
  double left = 0.0;   // side bearings, tuned by eye for even rhythm
  double right = 0.0;
};

// Round letters overshoot the guide lines a little so they look the same height.
constexpr double kOvershoot = 0.08;

Path arc(double cx, double cy, double r, double fromDeg, double toDeg) {
  const int steps = std::max(8, int(std::abs(toDeg - fromDeg) / 2.0));
  Path p;
  for (int i = 0; i <= steps; ++i) {
    const double a = (fromDeg + (toDeg - fromDeg) * i / steps) * std::numbers::pi / 180.0;
    p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return p;
}

Path ring(double cx, double cy, double r) { return arc(cx, cy, r, 0.0, 360.0); }

Path bowl() { return ring(2.5, 2.5, 2.5 + kOvershoot); }

Glyph glyph(char c) {
  constexpr double stem = 0.55, round = 0.22, slant = 0.02;
  switch (c) {
    case 'Q':
      return {{ring(3.5, 3.5, 3.5 + kOvershoot), {{4.35, 1.85}, {6.9, -0.55}}}, 6.9, round, slant};
    case 'T':
      return {{{{0.0, 7.0}, {5.6, 7.0}}, {{2.8, 7.0}, {2.8, 0.0}}}, 5.6, slant, slant};
    case 'a':
      return {{bowl(), {{5.0, 5.0}, {5.0, 0.0}}}, 5.0, round, stem};
    case 'b':
      return {{{{0.0, 7.5}, {0.0, 0.0}}, bowl()}, 5.0, stem, round};
    case 'c':
      return {{arc(2.5, 2.5, 2.5 + kOvershoot, 48.0, 312.0)}, 4.2, round, 0.3};
    case 'e': {
      Path bar{{0.0, 2.5}, {5.0, 2.5}};
      return {{bar, arc(2.5, 2.5, 2.5 + kOvershoot, 0.0, 318.0)}, 5.0, round, round};
    }
    case 'i':
      return {{{{0.0, 0.0}, {0.0, 5.0}}, {{0.0, 6.75}, {0.0, 6.75}}}, 0.0, stem, stem};
    case 'k':
      return {{{{0.0, 7.5}, {0.0, 0.0}}, {{3.9, 5.0}, {0.0, 1.55}}, {{1.3, 2.7}, {4.1, 0.0}}},
              4.1, stem, slant};
    case 'l':
      return {{{{0.0, 7.5}, {0.0, 0.0}}}, 0.0, stem, stem};
    case 'n': {
      Path p{{0.0, 0.0}, {0.0, 5.0}};
      Path shoulder = arc(2.3, 2.7, 2.3, 180.0, 0.0);
      shoulder.push_back({4.6, 0.0});
      return {{p, shoulder}, 4.6, stem, stem};
    }
    case 'o':
      return {{bowl()}, 5.0, round, round};
    case 'r':
      return {{{{0.0, 0.0}, {0.0, 5.0}}, arc(2.5, 2.5, 2.5, 180.0, 68.0)}, 3.45, stem, -0.2};
    case 't': {
      Path p{{1.2, 6.9}};
      Path hook = arc(2.5, 1.3, 1.3, 180.0, 270.0);
      p.insert(p.end(), hook.begin(), hook.end());
      p.push_back({2.9, 0.0});
      return {{p, {{0.0, 5.0}, {2.8, 5.0}}}, 2.9, slant, slant};
    }
    case 'u': {
      Path p{{0.0, 5.0}};
      Path bottom = arc(2.3, 2.3, 2.3, 180.0, 360.0);
      p.insert(p.end(), bottom.begin(), bottom.end());
      return {{p, {{4.6, 5.0}, {4.6, 0.0}}}, 4.6, stem, stem};
    }
    case 'v':
      return {{{{0.0, 5.0}, {2.5, 0.0}, {5.0, 5.0}}}, 5.0, slant, slant};
    case 'w':
      return {{{{0.0, 5.0}, {1.7, 0.0}, {3.4, 5.0}, {5.1, 0.0}, {6.8, 5.0}}}, 6.8, slant, slant};
    case 'y':
      return {{{{0.0, 5.0}, {2.5, 0.0}}, {{5.0, 5.0}, {1.25, -2.5}}}, 5.0, slant, slant};
    case ' ':
      return {{}, 1.6, 0.0, 0.0};
    default:
      std::fprintf(stderr, "make_banner: no glyph for '%c'\n", c);
      std::exit(1);
  }
}

struct TextStyle {
  double scale;     // supersampled pixels per unit
  double weight;    // stroke width in units
  double tracking;  // extra space between letters in units
};

double advance(const Glyph& g, const TextStyle& s) {
  return g.left + g.width + g.right + s.weight + s.tracking;
}

double measure(std::string_view text, const TextStyle& s) {
  double w = 0.0;
  for (char c : text) w += advance(glyph(c), s);
  return (w - s.tracking) * s.scale;
}

// Capsule coverage, analytically antialiased at supersampled resolution.
void strokeSegment(Mask& m, Vec a, Vec b, double radius) {
  const int x0 = std::max(0, int(std::floor(std::min(a.x, b.x) - radius - 1)));
  const int x1 = std::min(kSuperWidth - 1, int(std::ceil(std::max(a.x, b.x) + radius + 1)));
  const int y0 = std::max(0, int(std::floor(std::min(a.y, b.y) - radius - 1)));
  const int y1 = std::min(kSuperHeight - 1, int(std::ceil(std::max(a.y, b.y) + radius + 1)));
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const double px = x + 0.5 - a.x, py = y + 0.5 - a.y;
      const double t = len2 > 0.0 ? std::clamp((px * dx + py * dy) / len2, 0.0, 1.0) : 0.0;
      const double ex = px - t * dx, ey = py - t * dy;
      const double cover = clamp01(radius - std::sqrt(ex * ex + ey * ey) + 0.5);
      float& dst = m.at(x, y);
      dst = std::max(dst, float(cover));
    }
  }
}

// x and baseline in final pixels; callers that align text measure it first.
void drawText(Mask& m, std::string_view text, double x, double baseline, const TextStyle& s) {
  double pen = x * kSuper;
  const double base = baseline * kSuper;
  const double radius = s.weight * s.scale / 2.0;
  for (char c : text) {
    const Glyph g = glyph(c);
    const double origin = pen + (g.left + s.weight / 2.0) * s.scale;
    for (const Path& p : g.paths) {
      auto map = [&](Vec v) { return Vec{origin + v.x * s.scale, base - v.y * s.scale}; };
      if (p.size() == 1) strokeSegment(m, map(p[0]), map(p[0]), radius);
      for (std::size_t i = 1; i < p.size(); ++i) strokeSegment(m, map(p[i - 1]), map(p[i]), radius);
    }
    pen += advance(g, s) * s.scale;
  }
}

// ---------------------------------------------------------------------------------
// Shapes, in final-pixel coordinates.

void fillRoundRect(Mask& m, double left, double top, double w, double h, double r) {
  const double cx = (left + w / 2) * kSuper, cy = (top + h / 2) * kSuper;
  const double hx = w / 2 * kSuper - r * kSuper, hy = h / 2 * kSuper - r * kSuper;
  const double rr = r * kSuper;
  for (int y = 0; y < kSuperHeight; ++y) {
    for (int x = 0; x < kSuperWidth; ++x) {
      const double qx = std::abs(x + 0.5 - cx) - hx, qy = std::abs(y + 0.5 - cy) - hy;
      const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
      const double d = std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - rr;
      m.at(x, y) = std::max(m.at(x, y), float(clamp01(0.5 - d)));
    }
  }
}

// A disc that fades out over its outer `soft` pixels, or a ring when `thickness` > 0.
void softCircle(Canvas& c, double cx, double cy, double r, double soft, Rgb colour,
                double opacity, double thickness = 0.0) {
  for (int y = 0; y < kSuperHeight; ++y) {
    for (int x = 0; x < kSuperWidth; ++x) {
      const double dx = (x + 0.5) / kSuper - cx, dy = (y + 0.5) / kSuper - cy;
      const double d = std::sqrt(dx * dx + dy * dy);
      double a;
      if (thickness > 0.0) {
        a = clamp01((thickness / 2 - std::abs(d - r)) * kSuper + 0.5);
      } else {
        a = 1.0 - smoothstep(r - soft, r, d);
      }
      if (a > 0.0) c.at(x, y) = mix(c.at(x, y), colour, a * opacity);
    }
  }
}

Rgb backgroundAt(double x, double y) {
  // Deep blue to teal across, weighted so the framed left part already shows movement.
  const double t = std::pow(x / kWidth, 0.8);
  Rgb c = t < 0.5 ? mix(kDeepBlue, kBlue, t / 0.5) : mix(kBlue, kTeal, (t - 0.5) / 0.5);
  // A touch of light from the top, a touch of depth at the bottom.
  const double v = y / kHeight;
  c = mix(c, kWhite, 0.07 * (1.0 - v) * (1.0 - v));
  c = mix(c, kInk, 0.18 * v * v);
  return c;
}

Canvas drawBanner() {
  Canvas c;
  for (int y = 0; y < kSuperHeight; ++y)
    for (int x = 0; x < kSuperWidth; ++x)
      c.at(x, y) = backgroundAt((x + 0.5) / kSuper, (y + 0.5) / kSuper);

  // Soft light behind the name, then quiet decorative discs and rings.
  softCircle(c, 120, 10, 190, 190, kWhite, 0.10);
  softCircle(c, 292, 92, 58, 10, kWhite, 0.05);
  softCircle(c, 330, -24, 44, 8, kWhite, 0.05);
  softCircle(c, 468, 40, 96, 12, kWhite, 0.06);
  softCircle(c, 468, 40, 62, 0, kWhite, 0.12, 1.2);
  softCircle(c, 590, -10, 70, 10, kWhite, 0.07);
  softCircle(c, 600, 88, 36, 6, kWhite, 0.06);
  softCircle(c, 395, 14, 8, 2, kWhite, 0.10);
  softCircle(c, 540, 66, 5, 1.5, kWhite, 0.12);

  // The mark: a white tile carrying the Q, lifted by a soft shadow.
  constexpr double tileX = 16, tileY = 15, tile = 50, tileR = 12;
  Mask tileMask;
  fillRoundRect(tileMask, tileX, tileY, tile, tile, tileR);
  Mask tileShadow = tileMask;
  blur(tileShadow, 10);
  c.paint(tileShadow, kInk, 0.45, 0, 2 * kSuper);
  c.paint(tileMask, kWhite, 1.0);

  const TextStyle markStyle{3.9 * kSuper, 1.45, 0.0};
  Mask markQ;
  const double qWidth = measure("Q", markStyle) / kSuper;
  drawText(markQ, "Q", tileX + (tile - qWidth) / 2 + 0.6, tileY + 39.5, markStyle);
  for (int y = 0; y < kSuperHeight; ++y)
    for (int x = 0; x < kSuperWidth; ++x)
      if (const double a = markQ.at(x, y); a > 0.0) {
        // The Q takes the banner's own gradient, tilted across the tile.
        const double t = clamp01(((x + 0.5) / kSuper - tileX + (y + 0.5) / kSuper - tileY) /
                                 (2 * tile));
        c.at(x, y) = mix(c.at(x, y), mix(kBlue, kTeal, t), a);
      }

  // The name, with a quiet shadow for depth.
  constexpr double textX = 80;
  const TextStyle titleStyle{4.2 * kSuper, 1.2, 0.35};
  Mask title;
  drawText(title, "Quorvel", textX, 44, titleStyle);
  Mask titleShadow = title;
  blur(titleShadow, 6);
  c.paint(titleShadow, kInk, 0.55, 0, 2 * kSuper);
  c.paint(title, kWhite, 1.0);

  // Tagline and maker share one line, parted by a dot and by colour.
  constexpr double lineBaseline = 63;
  const TextStyle lineStyle{1.22 * kSuper, 1.1, 0.42};
  Mask tag;
  drawText(tag, "QQ avatar in one click", textX + 1, lineBaseline, lineStyle);
  c.paint(tag, kWhite, 0.92);

  const double tagEnd = textX + 1 + measure("QQ avatar in one click", lineStyle) / kSuper;
  const double dotX = tagEnd + 7;
  Mask maker;
  strokeSegment(maker, {dotX * kSuper, (lineBaseline - 3) * kSuper},
                {dotX * kSuper, (lineBaseline - 3) * kSuper}, 1.1 * kSuper);
  const double makerX = dotX + 7;
  drawText(maker, "by Tarnwick", makerX, lineBaseline, lineStyle);
  c.paint(maker, kMist, 0.85);

  // The window crops to the left part; nothing that carries words may fall outside it.
  const double makerEnd = makerX + measure("by Tarnwick", lineStyle) / kSuper;
  const double titleEnd = textX + measure("Quorvel", titleStyle) / kSuper;
  if (std::max(makerEnd, titleEnd) > kVisibleWidth - 6) {
    std::fprintf(stderr, "make_banner: lettering runs past the visible %d pixels\n", kVisibleWidth);
    std::exit(1);
  }
  return c;
}

// Box filter down to final size, in the same gamma space the colours were mixed in.
std::vector<JSAMPLE> downsample(const Canvas& c) {
  std::vector<JSAMPLE> out(std::size_t(kWidth) * kHeight * 3);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      Rgb sum{0, 0, 0};
      for (int j = 0; j < kSuper; ++j)
        for (int i = 0; i < kSuper; ++i) {
          const Rgb& p = c.px[std::size_t(y * kSuper + j) * kSuperWidth + (x * kSuper + i)];
          sum.r += p.r;
          sum.g += p.g;
          sum.b += p.b;
        }
      const double n = kSuper * kSuper;
      JSAMPLE* o = &out[(std::size_t(y) * kWidth + x) * 3];
      o[0] = JSAMPLE(std::lround(clamp01(sum.r / n) * 255.0));
      o[1] = JSAMPLE(std::lround(clamp01(sum.g / n) * 255.0));
      o[2] = JSAMPLE(std::lround(clamp01(sum.b / n) * 255.0));
    }
  }
  return out;
}

// ---------------------------------------------------------------------------------

// Compresses with `padding` bytes of COM segments right after the JFIF header.
std::vector<unsigned char> encode(const std::vector<JSAMPLE>& rgb, int quality,
                                  std::size_t padding) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);

  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);

  cinfo.image_width = kWidth;
  cinfo.image_height = kHeight;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_colorspace(&cinfo, JCS_YCbCr);
  jpeg_set_quality(&cinfo, quality, TRUE);  // TRUE keeps tables baseline-legal
  cinfo.comp_info[0].h_samp_factor = 2;
  cinfo.comp_info[0].v_samp_factor = 2;
  for (int i = 1; i < 3; ++i) {
    cinfo.comp_info[i].h_samp_factor = 1;
    cinfo.comp_info[i].v_samp_factor = 1;
  }
  cinfo.dct_method = JDCT_ISLOW;  // integer maths: the same bytes on every machine
  cinfo.optimize_coding = TRUE;
  cinfo.arith_code = FALSE;
  cinfo.write_JFIF_header = TRUE;
  cinfo.JFIF_major_version = 1;
  cinfo.JFIF_minor_version = 1;
  cinfo.density_unit = 1;
  cinfo.X_density = 96;
  cinfo.Y_density = 96;

  jpeg_start_compress(&cinfo, TRUE);
  while (padding > 0) {
    const std::size_t payload = std::min(padding - kComOverhead, kComMaxPayload);
    std::string text(kComment);
    text.resize(payload, ' ');
    jpeg_write_marker(&cinfo, JPEG_COM, reinterpret_cast<const JOCTET*>(text.data()),
                      unsigned(payload));
    padding -= payload + kComOverhead;
  }
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPLE*>(&rgb[std::size_t(cinfo.next_scanline) * kWidth * 3]);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);

  std::vector<unsigned char> bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

// Padding must fit whole COM segments; a remainder that cannot is avoided by
// stepping the quality down, which only ever shrinks the picture further.
bool paddable(std::size_t padding) {
  if (padding == 0) return true;
  if (padding < kComOverhead + kComment.size()) return false;
  const std::size_t last = padding % (kComMaxPayload + kComOverhead);
  return last == 0 || last >= kComOverhead + kComment.size();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_banner <out.jpg>\n");
    return 2;
  }
  const std::vector<JSAMPLE> rgb = downsample(drawBanner());

  for (int quality = kStartQuality; quality >= kLowestQuality; --quality) {
    const std::size_t bare = encode(rgb, quality, 0).size();
    if (bare > kFileSize || !paddable(kFileSize - bare)) continue;
    const std::vector<unsigned char> bytes = encode(rgb, quality, kFileSize - bare);
    if (bytes.size() != kFileSize) {
      std::fprintf(stderr, "make_banner: padded to %zu bytes, not %zu\n", bytes.size(), kFileSize);
      return 1;
    }
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
      std::fprintf(stderr, "make_banner: cannot write %s\n", argv[1]);
      return 1;
    }
    std::printf("make_banner: %s, quality %d, %zu bytes of picture, %zu of padding\n", argv[1],
                quality, bare, kFileSize - bare);
    return 0;
  }
  std::fprintf(stderr, "make_banner: no quality down to %d fits %zu bytes\n", kLowestQuality,
               kFileSize);
  return 1;
}
