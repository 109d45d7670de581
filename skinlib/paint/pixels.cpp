#include "pixels.h"
#include "single_precision.h"

#include <cmath>
#include <cstdlib>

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

Rgb mix(Rgb a, Rgb b, float t) {
  t = clamp01(t);
  auto ch = [t](int x, int y) { return std::uint8_t(x + (y - x) * t + 0.5f); };
  return Rgb{ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b)};
}

Rgb lighten(Rgb c, float t) { return mix(c, Rgb{255, 255, 255}, t); }
Rgb darken(Rgb c, float t) { return mix(c, Rgb{0, 0, 0}, t); }

void blend(std::uint32_t& p, Rgb c, float alpha) {
  if (alpha <= 0.f) return;
  if (alpha >= 1.f) {
    p = pack(c);
    return;
  }
  p = pack(mix(unpack(p), c, alpha));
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

void fill_rect(const Surface& s, Rect r, Rgb colour) {
  if (!s.clip(r)) return;
  const std::uint32_t v = pack(colour);
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) s.at(x, y) = v;
}

void fill_rrect(const Surface& s, const Rect& r, float rt, float rb, Rgb top, Rgb bottom,
                float alpha, float gloss) {
  Rect a = r;
  if (!s.clip(a)) return;
  const int hgt = r.bottom - r.top;
  for (int y = a.top; y < a.bottom; ++y) {
    const float t = hgt > 1 ? float(y - r.top) / float(hgt - 1) : 0.f;
    Rgb row = mix(top, bottom, t);
    // Gloss: a light sheen over the upper half that fades towards the middle.
    if (gloss > 0.f && t < 0.5f) row = lighten(row, gloss * (0.55f - t * 0.7f));
    for (int x = a.left; x < a.right; ++x) {
      const float cover = clamp01(0.5f - rrect_distance(x, y, r, rt, rb));
      if (cover > 0.f) blend(s.at(x, y), row, cover * alpha);
    }
  }
}

void stroke_rrect(const Surface& s, const Rect& r, float rt, float rb, Rgb colour, float alpha,
                  float inset, float width) {
  Rect a = r;
  if (!s.clip(a)) return;
  for (int y = a.top; y < a.bottom; ++y) {
    for (int x = a.left; x < a.right; ++x) {
      const float d = rrect_distance(x, y, r, rt, rb) + inset;
      // Full strength for the pixels whose centres lie inside the ring.
      const float cover = band_cover(d, -0.5f * width, width);
      if (cover > 0.f) blend(s.at(x, y), colour, cover * alpha);
    }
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
  const int n = w > h ? w : h;
  auto* line_buf = static_cast<int*>(std::malloc(sizeof(int) * (n + 1)));
  if (line_buf == nullptr) return;
  const int span = 2 * radius + 1;
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < h; ++y) {  // horizontal
      std::uint8_t* row = mask + y * w;
      line_buf[0] = 0;
      for (int x = 0; x < w; ++x) line_buf[x + 1] = line_buf[x] + row[x];
      for (int x = 0; x < w; ++x) {
        const int lo = x - radius < 0 ? 0 : x - radius;
        const int hi = x + radius + 1 > w ? w : x + radius + 1;
        row[x] = std::uint8_t((line_buf[hi] - line_buf[lo]) / span);
      }
    }
    for (int x = 0; x < w; ++x) {  // vertical
      line_buf[0] = 0;
      for (int y = 0; y < h; ++y) line_buf[y + 1] = line_buf[y] + mask[y * w + x];
      for (int y = 0; y < h; ++y) {
        const int lo = y - radius < 0 ? 0 : y - radius;
        const int hi = y + radius + 1 > h ? h : y + radius + 1;
        mask[y * w + x] = std::uint8_t((line_buf[hi] - line_buf[lo]) / span);
      }
    }
  }
  std::free(line_buf);
}

void set_opaque(const Surface& s) {
  for (int i = 0; i < s.w * s.h; ++i) s.px[i] |= 0xFF000000u;
}

}  // namespace qskin::paint
