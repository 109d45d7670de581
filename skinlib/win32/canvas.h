// A 32-bit DIB that the painter paints into and GDI places. Coordinates are those of the
// thing being painted (window or control); the canvas covers one rectangle of it.
#pragma once

#include <windows.h>

#include <cstdint>

#include "../paint/painter.h"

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
  // Copies only part of it, in the painted thing's coordinates.
  void present(HDC dst, const RECT& part) const;
  // The painter's view of the pixels; GDI's drawing must be flushed before it paints.
  paint::Surface surface() const { return paint::Surface{px, ox, oy, w, h}; }
};

inline paint::Rect rect_of(const RECT& r) {
  return paint::Rect{int(r.left), int(r.top), int(r.right), int(r.bottom)};
}
inline RECT win_rect(const paint::Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

}  // namespace qskin::win
