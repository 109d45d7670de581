// Between the skin's painter and Qt: its colours and rectangles as Qt's, and a 32-bit
// image as a surface it paints into.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <cstdint>

#include "skinlib/paint/pixels.h"

namespace quorvel {

inline QColor ColourOf(qskin::Rgb c) { return QColor(c.r, c.g, c.b); }

inline QRect QtRect(const qskin::paint::Rect& r) {
  return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// The image (Format_RGB32) as the surface over the rectangle of the painted thing that
// starts at (left, top).
inline qskin::paint::Surface SurfaceOf(QImage& image, int left = 0, int top = 0) {
  return {reinterpret_cast<std::uint32_t*>(image.bits()), left, top, image.width(),
          image.height()};
}

}  // namespace quorvel
