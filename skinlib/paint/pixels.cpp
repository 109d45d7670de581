#include "pixels.h"
#include "single_precision.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace qskin::paint {

bool Surface::clip(Rect& r) const {
  if (r.left < ox) r.left = ox;
  if (r.top < oy) r.top = oy;
  if (r.right > ox + w) r.right = ox + w;
  if (r.bottom > oy + h) r.bottom = oy + h;
  return r.left < r.right && r.top < r.bottom;
}

int to_device(int v, float scale) { return int(std::floor(float(v) * scale + 0.5f)); }

Rect to_device(const Rect& r, float scale) {
  return Rect{to_device(r.left, scale), to_device(r.top, scale), to_device(r.right, scale),
              to_device(r.bottom, scale)};
}

float band_cover(float d, float centre, float width) {
  // A one-pixel box against the band: full where the band is wider than the pixel.
  return clamp01((width + 1.f) * 0.5f - std::fabs(d - centre));
}


float rrect_distance(int x, int y, const Rect& r, float rt, float rb) {
  const float px = x + 0.5f, py = y + 0.5f;
  const float cx = (r.left + r.right) * 0.5f, cy = (r.top + r.bottom) * 0.5f;
  const float hx = (r.right - r.left) * 0.5f, hy = (r.bottom - r.top) * 0.5f;
  float rad = py < cy ? rt : rb;
  const float lim = hx < hy ? hx : hy;
  if (rad > lim) rad = lim;
  const float qx = std::fabs(px - cx) - (hx - rad);
  const float qy = std::fabs(py - cy) - (hy - rad);
  const float ax = qx > 0.f ? qx : 0.f, ay = qy > 0.f ? qy : 0.f;
  const float inside = qx > qy ? qx : qy;
  return std::sqrt(ax * ax + ay * ay) + (inside < 0.f ? inside : 0.f) - rad;
}

Span deep_inside(const Rect& r, float rmax, float k, int y, int left, int right) {
  constexpr float kMargin = 0.5f;
  const float py = float(y) + 0.5f;
  const float edge = k + kMargin;
  if (py - float(r.top) < edge || float(r.bottom) - py < edge) return {left, left};
  const float side = (rmax > k ? rmax : k) + kMargin;
  int from = int(std::ceil(float(r.left) + side - 0.5f));
  int to = int(std::floor(float(r.right) - side - 0.5f)) + 1;
  if (from < left) from = left;
  if (to > right) to = right;
  return from < to ? Span{from, to} : Span{left, left};
}

void fill_rect(const Surface& s, Rect r, Rgb colour) {
  if (!s.clip(r)) return;
  const std::uint32_t v = pack(colour);
  std::uint32_t* row = &s.at(r.left, r.top);
  const int n = r.width(), stride = s.w;
  for (int y = r.top; y < r.bottom; ++y, row += stride) std::fill_n(row, n, v);
}

namespace {

// One colour laid at one strength over a run of pixels, as blend() lays it pixel by pixel;
// neighbours are often the same colour, so the last answer is kept.
void blend_run(std::uint32_t* p, int n, Rgb c, float alpha) {
  if (alpha <= 0.f) return;
  if (alpha >= 1.f) {
    std::fill_n(p, n, pack(c));
    return;
  }
  std::uint32_t in = 0, out = 0;
  bool known = false;
  for (int i = 0; i < n; ++i) {
    if (!known || p[i] != in) {
      in = p[i];
      out = in;
      blend(out, c, alpha);
      known = true;
    }
    p[i] = out;
  }
}

}  // namespace

void fill_rrect(const Surface& s, const Rect& r, float rt, float rb, Rgb top, Rgb bottom,
                float alpha, float gloss) {
  Rect a = r;
  if (!s.clip(a)) return;
  const int hgt = r.bottom - r.top;
  const float rmax = rt > rb ? rt : rb;
  for (int y = a.top; y < a.bottom; ++y) {
    const float t = hgt > 1 ? float(y - r.top) / float(hgt - 1) : 0.f;
    Rgb row = mix(top, bottom, t);
    // Gloss: a light sheen over the upper half that fades towards the middle.
    if (gloss > 0.f && t < 0.5f) row = lighten(row, gloss * (0.55f - t * 0.7f));
    auto edge = [&](int x) {
      const float cover = clamp01(0.5f - rrect_distance(x, y, r, rt, rb));
      if (cover > 0.f) blend(s.at(x, y), row, cover * alpha);
    };
    // Deep inside, the cover is whole.
    const Span full = deep_inside(r, rmax, 0.5f, y, a.left, a.right);
    for (int x = a.left; x < full.from; ++x) edge(x);
    blend_run(&s.at(full.from, y), full.to - full.from, row, alpha);
    for (int x = full.to; x < a.right; ++x) edge(x);
  }
}

void stroke_rrect(const Surface& s, const Rect& r, float rt, float rb, Rgb colour, float alpha,
                  float inset, float width) {
  Rect a = r;
  if (!s.clip(a)) return;
  const float rmax = rt > rb ? rt : rb;
  for (int y = a.top; y < a.bottom; ++y) {
    auto edge = [&](int x) {
      const float d = rrect_distance(x, y, r, rt, rb) + inset;
      // Full strength for the pixels whose centres lie inside the ring.
      const float cover = band_cover(d, -0.5f * width, width);
      if (cover > 0.f) blend(s.at(x, y), colour, cover * alpha);
    };
    // Deeper in than the ring reaches, nothing is touched.
    const Span skip = deep_inside(r, rmax, inset + width + 0.5f, y, a.left, a.right);
    for (int x = a.left; x < skip.from; ++x) edge(x);
    for (int x = skip.to; x < a.right; ++x) edge(x);
  }
}

void line(const Surface& s, float x0, float y0, float x1, float y1, float thickness, Rgb colour,
          float alpha) {
  const float pad = thickness + 1.f;
  Rect a = {int(std::floor((x0 < x1 ? x0 : x1) - pad)), int(std::floor((y0 < y1 ? y0 : y1) - pad)),
            int(std::ceil((x0 > x1 ? x0 : x1) + pad)), int(std::ceil((y0 > y1 ? y0 : y1) + pad))};
  if (!s.clip(a)) return;
  const float dx = x1 - x0, dy = y1 - y0;
  const float len2 = dx * dx + dy * dy;
  for (int y = a.top; y < a.bottom; ++y) {
    for (int x = a.left; x < a.right; ++x) {
      const float px = x + 0.5f - x0, py = y + 0.5f - y0;
      float t = len2 > 0.f ? (px * dx + py * dy) / len2 : 0.f;
      t = clamp01(t);
      const float ex = px - t * dx, ey = py - t * dy;
      const float dist = std::sqrt(ex * ex + ey * ey);
      const float cover = clamp01(thickness * 0.5f + 0.5f - dist);
      if (cover > 0.f) blend(s.at(x, y), colour, cover * alpha);
    }
  }
}

void dotted_ring(const Surface& s, const Rect& r, Rgb colour, int dot) {
  if (dot < 1) dot = 1;
  auto put = [&](int x, int y) {
    if (s.contains(x, y)) blend(s.at(x, y), colour, 0.85f);
  };
  for (int x = r.left; x < r.right; ++x) {
    if (((x - r.left) / dot & 1) != 0) continue;
    for (int i = 0; i < dot; ++i) {
      put(x, r.top + i);
      put(x, r.bottom - 1 - i);
    }
  }
  for (int y = r.top; y < r.bottom; ++y) {
    if (((y - r.top) / dot & 1) != 0) continue;
    for (int i = 0; i < dot; ++i) {
      put(r.left + i, y);
      put(r.right - 1 - i, y);
    }
  }
}

void blur_mask(std::uint8_t* mask, int w, int h, int radius) {
  if (radius <= 0 || w <= 0 || h <= 0) return;
  // Only what lies within three radii of a covered pixel can become covered (a pass spreads
  // a radius each way); the rest stays 0, so the passes work on that part alone.
  const int stride = w;
  int left = w, right = 0, top = h, bottom = 0;
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* row = mask + std::size_t(y) * std::size_t(stride);
    for (int x = 0; x < w; ++x) {
      if (row[x] == 0) continue;
      if (x < left) left = x;
      if (x >= right) right = x + 1;
      if (y < top) top = y;
      bottom = y + 1;
    }
  }
  if (left >= right) return;
  const int reach = radius < w + h ? 3 * radius : w + h;
  left = left - reach > 0 ? left - reach : 0;
  top = top - reach > 0 ? top - reach : 0;
  right = right + reach < w ? right + reach : w;
  bottom = bottom + reach < h ? bottom + reach : h;
  mask += std::size_t(top) * std::size_t(stride) + std::size_t(left);
  w = right - left;
  h = bottom - top;
  // Each pass takes the mask as it was before the pass: a copy of it, and the sums of the
  // columns' windows.
  const std::size_t pixels = std::size_t(w) * std::size_t(h);
  void* scratch = std::malloc(sizeof(int) * std::size_t(w) + pixels);
  if (scratch == nullptr) return;
  int* const column = static_cast<int*>(scratch);
  std::uint8_t* const before = reinterpret_cast<std::uint8_t*>(column + w);
  const int span = 2 * radius + 1;
  // Sums of at most 255 * span divided by span: a multiply by its reciprocal, rounded up,
  // gives the same quotient for every such sum while 255 * span * span stays below 2^32.
  const bool by_reciprocal = span < 4096;
  const std::uint64_t reciprocal = (std::uint64_t{1} << 32) / std::uint64_t(span) + 1;
  auto mean = [&](int sum) {
    return by_reciprocal ? std::uint8_t((std::uint64_t(sum) * reciprocal) >> 32)
                         : std::uint8_t(sum / span);
  };
  // The window of x is [x - radius, x + radius], cut to [0, n): it slides one step at a time.
  const int first_w = radius + 1 < w ? radius + 1 : w;
  const int first_h = radius + 1 < h ? radius + 1 : h;
  auto keep = [&] {
    for (int y = 0; y < h; ++y) {
      std::memcpy(before + std::size_t(y) * std::size_t(w),
                  mask + std::size_t(y) * std::size_t(stride), std::size_t(w));
    }
  };
  for (int pass = 0; pass < 3; ++pass) {
    keep();
    for (int y = 0; y < h; ++y) {  // horizontal
      const std::uint8_t* in = before + std::size_t(y) * std::size_t(w);
      std::uint8_t* out = mask + std::size_t(y) * std::size_t(stride);
      int sum = 0;
      for (int x = 0; x < first_w; ++x) sum += in[x];
      for (int x = 0; x < w; ++x) {
        out[x] = mean(sum);
        if (x + radius + 1 < w) sum += in[x + radius + 1];
        if (x - radius >= 0) sum -= in[x - radius];
      }
    }
    keep();
    for (int x = 0; x < w; ++x) column[x] = 0;
    for (int y = 0; y < first_h; ++y) {  // vertical, a row at a time
      const std::uint8_t* in = before + std::size_t(y) * std::size_t(w);
      for (int x = 0; x < w; ++x) column[x] += in[x];
    }
    for (int y = 0; y < h; ++y) {
      std::uint8_t* out = mask + std::size_t(y) * std::size_t(stride);
      for (int x = 0; x < w; ++x) out[x] = mean(column[x]);
      if (y + radius + 1 < h) {
        const std::uint8_t* in = before + std::size_t(y + radius + 1) * std::size_t(w);
        for (int x = 0; x < w; ++x) column[x] += in[x];
      }
      if (y - radius >= 0) {
        const std::uint8_t* in = before + std::size_t(y - radius) * std::size_t(w);
        for (int x = 0; x < w; ++x) column[x] -= in[x];
      }
    }
  }
  std::free(scratch);
}

void set_opaque(const Surface& s) {
  std::uint32_t* const px = s.px;
  const int n = s.w * s.h;
  for (int i = 0; i < n; ++i) px[i] |= 0xFF000000u;
}

}  // namespace qskin::paint
