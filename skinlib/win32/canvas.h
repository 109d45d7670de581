// A 32-bit DIB with a few anti-aliased primitives. Coordinates are those of the
// thing being painted (window or control); the canvas covers one rectangle of it.
#pragma once

#include <windows.h>

#include <cstdint>

#include "../format/skin_format.h"

namespace qskin::win {

struct Canvas {
  std::uint32_t* px = nullptr;
  int ox = 0, oy = 0, w = 0, h = 0;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;

  bool create(HDC reference, const RECT& area);
  void destroy();
  // Copies the canvas to dst, whose origin is that of the painted thing.
  void present(HDC dst) const;
  bool contains(int x, int y) const { return x >= ox && y >= oy && x < ox + w && y < oy + h; }
  std::uint32_t& at(int x, int y) { return px[(y - oy) * w + (x - ox)]; }
  // Clips r to the canvas; false when nothing is left.
  bool clip(RECT& r) const;
};

inline std::uint32_t pack(Rgb c) { return (std::uint32_t(c.r) << 16) | (std::uint32_t(c.g) << 8) | c.b; }
inline Rgb unpack(std::uint32_t p) {
  return Rgb{std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p)};
}

Rgb mix(Rgb a, Rgb b, float t);
inline Rgb lighten(Rgb c, float t) { return mix(c, Rgb{255, 255, 255}, t); }
inline Rgb darken(Rgb c, float t) { return mix(c, Rgb{0, 0, 0}, t); }
void blend(std::uint32_t& p, Rgb c, float alpha);

inline float clamp01(float v) { return v < 0.f ? 0.f : (v > 1.f ? 1.f : v); }

// Signed distance from the pixel centre (x+.5, y+.5) to a rounded rectangle whose top
// corners have radius rt and bottom corners rb; negative inside.
float rrect_distance(int x, int y, const RECT& r, float rt, float rb);

void fill_rect(Canvas& c, RECT r, Rgb colour);
// Fills the rounded rectangle with a vertical gradient and optional gloss on its upper half.
void fill_rrect(Canvas& c, const RECT& r, float rt, float rb, Rgb top, Rgb bottom, float alpha,
                float gloss);
// One-pixel ring just inside the rounded rectangle.
void stroke_rrect(Canvas& c, const RECT& r, float rt, float rb, Rgb colour, float alpha,
                  float inset = 0.f);
void line(Canvas& c, float x0, float y0, float x1, float y1, float thickness, Rgb colour,
          float alpha);

// Blurs an 8-bit coverage mask in place (three box passes of the given radius).
void blur_mask(std::uint8_t* mask, int w, int h, int radius);

}  // namespace qskin::win
