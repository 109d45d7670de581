// Writes the program's icon: make_icon <out.ico> [side]
//
// One 64 x 64 image (or the same picture drawn at another side, for the Linux package's
// larger sizes), 32 bits with alpha, stored the classic way (a DIB with a
// double-height header and an AND mask) so every Windows shell accepts it. The
// picture is a rounded tile in the banner's blue-to-teal with a white Q, drawn
// analytically at four times the size and boxed down. Same bytes on every run.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The picture is designed on a 64-unit square; a side other than 64 scales the samples.
constexpr int kDesign = 64;
constexpr int kSuper = 4;
constexpr int kHeaderBytes = 40;
constexpr int kDirBytes = 6 + 16;

int g_side = kDesign;
int PixelBytes() { return g_side * g_side * 4; }
int MaskRowBytes() { return (g_side + 31) / 32 * 4; }  // 1 bpp rows padded to 32 bits
int MaskBytes() { return MaskRowBytes() * g_side; }
int ImageBytes() { return kHeaderBytes + PixelBytes() + MaskBytes(); }

struct Rgb {
  double r, g, b;
};

Rgb mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

constexpr Rgb hex(std::uint32_t v) {
  return {((v >> 16) & 0xff) / 255.0, ((v >> 8) & 0xff) / 255.0, (v & 0xff) / 255.0};
}

// The banner's palette, so the two read as one brand.
constexpr Rgb kWhite{1.0, 1.0, 1.0};
constexpr Rgb kInk = hex(0x06153f);
constexpr Rgb kDeepBlue = hex(0x0a1d5e);
constexpr Rgb kBlue = hex(0x1148a0);
constexpr Rgb kTeal = hex(0x12a8a4);

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

double smoothstep(double e0, double e1, double x) {
  const double t = clamp01((x - e0) / (e1 - e0));
  return t * t * (3.0 - 2.0 * t);
}

// Signed distances in final pixels; negative inside.
double roundRect(double x, double y, double left, double top, double size, double radius) {
  const double half = size / 2;
  const double qx = std::abs(x - (left + half)) - (half - radius);
  const double qy = std::abs(y - (top + half)) - (half - radius);
  const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - radius;
}

double capsule(double x, double y, double ax, double ay, double bx, double by, double radius) {
  const double dx = bx - ax, dy = by - ay;
  const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  const double ex = x - ax - t * dx, ey = y - ay - t * dy;
  return std::sqrt(ex * ex + ey * ey) - radius;
}

// A geometric Q: a ring and a tail that cuts through it towards the lower right.
double letterQ(double x, double y) {
  constexpr double cx = 32.0, cy = 30.5, r = 13.0, stroke = 5.8;
  const double ring = std::abs(std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) - r) - stroke / 2;
  const double tail = capsule(x, y, cx + 0.25 * r, cy + 0.47 * r, cx + 0.98 * r, cy + 1.17 * r,
                              stroke / 2);
  return std::min(ring, tail);
}

constexpr double kTileInset = 3.0;
constexpr double kTileSize = kDesign - 2 * kTileInset;
constexpr double kTileRadius = 13.0;

struct Sample {
  Rgb colour;
  double alpha;
};

// One point of the picture. `px` is the width of a supersample, for edge smoothing.
Sample shade(double x, double y, double px) {
  const double tile = roundRect(x, y, kTileInset, kTileInset, kTileSize, kTileRadius);
  const double alpha = clamp01(0.5 - tile / px);
  if (alpha <= 0.0) return {{0, 0, 0}, 0.0};

  // Diagonal gradient, lit from the top.
  const double t = clamp01(((x - kTileInset) + (y - kTileInset)) / (2 * kTileSize));
  Rgb c = t < 0.4 ? mix(kDeepBlue, kBlue, t / 0.4) : mix(kBlue, kTeal, (t - 0.4) / 0.6);
  const double v = (y - kTileInset) / kTileSize;
  c = mix(c, kWhite, 0.12 * (1.0 - smoothstep(0.0, 0.6, v)));

  // One soft disc of light, as on the banner.
  const double disc = std::sqrt((x - 56.0) * (x - 56.0) + (y - 6.0) * (y - 6.0));
  c = mix(c, kWhite, 0.09 * (1.0 - smoothstep(24.0, 27.0, disc)));

  // A thin bright rim along the top edge gives the tile some body.
  const double rim = clamp01(0.5 - std::abs(tile + 0.9) / px) * (1.0 - smoothstep(0.1, 0.5, v));
  c = mix(c, kWhite, 0.22 * rim);

  // Soft shadow under the letter, then the letter itself.
  const double shadow = 1.0 - smoothstep(-1.0, 3.0, letterQ(x, y - 1.4));
  c = mix(c, kInk, 0.30 * shadow);
  const double q = clamp01(0.5 - letterQ(x, y) / px);
  c = mix(c, kWhite, q);
  return {c, alpha};
}

struct Pixel {
  std::uint8_t b, g, r, a;
};

std::vector<Pixel> render() {
  std::vector<Pixel> out(std::size_t(g_side) * g_side);
  constexpr double step = 1.0 / kSuper;
  const double unit = double(kDesign) / g_side;  // exactly 1 at the design size
  for (int y = 0; y < g_side; ++y) {
    for (int x = 0; x < g_side; ++x) {
      // Average premultiplied, so edge pixels keep their true colour.
      Rgb sum{0, 0, 0};
      double alpha = 0.0;
      for (int j = 0; j < kSuper; ++j)
        for (int i = 0; i < kSuper; ++i) {
          const Sample s = shade((x + (i + 0.5) * step) * unit, (y + (j + 0.5) * step) * unit,
                                 step * unit);
          sum.r += s.colour.r * s.alpha;
          sum.g += s.colour.g * s.alpha;
          sum.b += s.colour.b * s.alpha;
          alpha += s.alpha;
        }
      Pixel& p = out[std::size_t(y) * g_side + x];
      p.a = std::uint8_t(std::lround(alpha / (kSuper * kSuper) * 255.0));
      if (p.a == 0) continue;  // fully clear pixels stay black
      auto channel = [&](double v) { return std::uint8_t(std::lround(clamp01(v / alpha) * 255.0)); };
      p.r = channel(sum.r);
      p.g = channel(sum.g);
      p.b = channel(sum.b);
    }
  }
  return out;
}

void put16(std::vector<std::uint8_t>& o, unsigned v) {
  o.push_back(std::uint8_t(v));
  o.push_back(std::uint8_t(v >> 8));
}

void put32(std::vector<std::uint8_t>& o, std::uint32_t v) {
  put16(o, v & 0xffff);
  put16(o, v >> 16);
}

std::vector<std::uint8_t> encode(const std::vector<Pixel>& pixels) {
  std::vector<std::uint8_t> o;
  // Directory with its one entry.
  put16(o, 0);
  put16(o, 1);  // icon
  put16(o, 1);  // one image
  o.push_back(std::uint8_t(g_side));  // 256 is written as 0
  o.push_back(std::uint8_t(g_side));
  o.push_back(0);  // no palette
  o.push_back(0);
  put16(o, 1);   // planes
  put16(o, 32);  // bits per pixel
  put32(o, std::uint32_t(ImageBytes()));
  put32(o, kDirBytes);

  // BITMAPINFOHEADER; the height counts the colour image and the mask together.
  put32(o, kHeaderBytes);
  put32(o, g_side);
  put32(o, 2 * g_side);
  put16(o, 1);
  put16(o, 32);
  put32(o, 0);  // BI_RGB
  put32(o, std::uint32_t(PixelBytes() + MaskBytes()));
  put32(o, 0);
  put32(o, 0);
  put32(o, 0);
  put32(o, 0);

  for (int row = g_side - 1; row >= 0; --row)
    for (int x = 0; x < g_side; ++x) {
      const Pixel& p = pixels[std::size_t(row) * g_side + x];
      o.insert(o.end(), {p.b, p.g, p.r, p.a});
    }

  // The AND mask marks exactly the fully clear pixels, for shells that ignore alpha.
  for (int row = g_side - 1; row >= 0; --row) {
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(MaskRowBytes()));
    for (int x = 0; x < g_side; ++x)
      if (pixels[std::size_t(row) * g_side + x].a == 0) bits[std::size_t(x / 8)] |= 0x80 >> (x % 8);
    o.insert(o.end(), bits.begin(), bits.end());
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: make_icon <out.ico> [side]\n");
    return 2;
  }
  if (argc == 3) {
    g_side = std::atoi(argv[2]);
    if (g_side < 1 || g_side > 256) {
      std::fprintf(stderr, "make_icon: side %s: between 1 and 256\n", argv[2]);
      return 2;
    }
  }
  const std::vector<std::uint8_t> bytes = encode(render());
  if (bytes.size() != std::size_t(kDirBytes + ImageBytes())) {
    std::fprintf(stderr, "make_icon: wrote %zu bytes, expected %d\n", bytes.size(),
                 kDirBytes + ImageBytes());
    return 1;
  }
  std::FILE* f = std::fopen(argv[1], "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "make_icon: cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("make_icon: %s, %zu bytes\n", argv[1], bytes.size());
  return 0;
}
