// The painter's pixels: a 32-bit buffer (0x00RRGGBB, rows top-down) and the few
// anti-aliased primitives the skin's parts are made of. Plain C++: the Windows library
// and the Linux program paint with the very same code, so their pixels are the same.
#pragma once

#include <cstdint>

#include "../format/skin_format.h"

namespace qskin::paint {

// Half-open: left and top inside, right and bottom outside.
struct Rect {
  int left, top, right, bottom;
  constexpr int width() const { return right - left; }
  constexpr int height() const { return bottom - top; }
  constexpr bool empty() const { return right <= left || bottom <= top; }
  constexpr bool contains(int x, int y) const {
    return x >= left && x < right && y >= top && y < bottom;
  }
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// A view of w x h pixels covering the rectangle (ox, oy, ox + w, oy + h) of the thing
// being painted (a window, a control): every call takes that thing's coordinates and
// touches only what the view covers. Rows are w pixels apart.
struct Surface {
  std::uint32_t* px = nullptr;
  int ox = 0, oy = 0, w = 0, h = 0;

  bool contains(int x, int y) const { return x >= ox && y >= oy && x < ox + w && y < oy + h; }
  std::uint32_t& at(int x, int y) const { return px[(y - oy) * w + (x - ox)]; }
  // Clips r to the view; false when nothing is left.
  bool clip(Rect& r) const;
};

inline std::uint32_t pack(Rgb c) {
  return (std::uint32_t(c.r) << 16) | (std::uint32_t(c.g) << 8) | c.b;
}
inline Rgb unpack(std::uint32_t p) {
  return Rgb{std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p)};
}

inline float clamp01(float v) { return v < 0.f ? 0.f : (v > 1.f ? 1.f : v); }

// Device pixels: on a high-density screen a window's pixel is `scale` device pixels wide
// (2, or 1.25 and 1.5). A coordinate in window pixels lands on the nearest device pixel
// edge, halves rounded up, so that neighbouring rectangles still meet; at 1 it is itself.
int to_device(int v, float scale);
Rect to_device(const Rect& r, float scale);
// Inline: the frame calls these several times for each of its pixels.
inline Rgb mix(Rgb a, Rgb b, float t) {
  t = clamp01(t);
  auto ch = [t](int x, int y) { return std::uint8_t(x + (y - x) * t + 0.5f); };
  return Rgb{ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b)};
}
inline Rgb lighten(Rgb c, float t) { return mix(c, Rgb{255, 255, 255}, t); }
inline Rgb darken(Rgb c, float t) { return mix(c, Rgb{0, 0, 0}, t); }
inline void blend(std::uint32_t& p, Rgb c, float alpha) {
  if (alpha <= 0.f) return;
  if (alpha >= 1.f) {
    p = pack(c);
    return;
  }
  p = pack(mix(unpack(p), c, alpha));
}

// Signed distance from the pixel centre (x+.5, y+.5) to a rounded rectangle whose top
// corners have radius rt and bottom corners rb; negative inside.
float rrect_distance(int x, int y, const Rect& r, float rt, float rb);

// The columns [from, to) of row y, among left to right, whose pixels lie at least k inside
// the rounded rectangle r (whatever its radii, up to rmax): there the distance is below -k
// without being worked out. Kept half a pixel clear of that, far more than the float
// arithmetic can be off by; from and to are equal when no column is.
struct Span {
  int from, to;
};
Span deep_inside(const Rect& r, float rmax, float k, int y, int left, int right);

void fill_rect(const Surface& s, Rect r, Rgb colour);
// Fills the rounded rectangle with a vertical gradient and optional gloss on its upper half.
void fill_rrect(const Surface& s, const Rect& r, float rt, float rb, Rgb top, Rgb bottom,
                float alpha, float gloss);
// A ring width pixels wide just inside the rounded rectangle, inset pixels in.
void stroke_rrect(const Surface& s, const Rect& r, float rt, float rb, Rgb colour, float alpha,
                  float inset = 0.f, float width = 1.f);
// How much of the pixel at signed distance d a band of the given width centred on the
// distance centre covers.
float band_cover(float d, float centre, float width);
void line(const Surface& s, float x0, float y0, float x1, float y1, float thickness, Rgb colour,
          float alpha);
// Every other dot of the rectangle's edge, from its top-left corner; a dot is dot x dot
// pixels.
void dotted_ring(const Surface& s, const Rect& r, Rgb colour, int dot = 1);

// Blurs an 8-bit coverage mask in place (three box passes of the given radius).
void blur_mask(std::uint8_t* mask, int w, int h, int radius);

// Sets the top byte of every pixel, for buffers whose format wants it opaque
// (QImage::Format_RGB32); the painter itself writes and reads 0x00RRGGBB.
void set_opaque(const Surface& s);

}  // namespace qskin::paint
