#include "canvas.h"

#include <cstring>

namespace qskin::win {

bool Canvas::create(HDC reference, const RECT& area) {
  ox = area.left;
  oy = area.top;
  w = area.right - area.left;
  h = area.bottom - area.top;
  if (w <= 0 || h <= 0) return false;
  BITMAPINFO bi;
  std::memset(&bi, 0, sizeof bi);
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;  // top-down
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap = CreateDIBSection(reference, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr) return false;
  dc = CreateCompatibleDC(reference);
  if (dc == nullptr) {
    DeleteObject(bitmap);
    bitmap = nullptr;
    return false;
  }
  old = SelectObject(dc, bitmap);
  px = static_cast<std::uint32_t*>(bits);
  // GDI calls on dc take the painted thing's coordinates too.
  SetViewportOrgEx(dc, -ox, -oy, nullptr);
  return true;
}

void Canvas::destroy() {
  if (dc != nullptr) {
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  if (bitmap != nullptr) DeleteObject(bitmap);
  dc = nullptr;
  bitmap = nullptr;
  px = nullptr;
}

void Canvas::present(HDC dst) const { present(dst, RECT{ox, oy, ox + w, oy + h}); }

void Canvas::present(HDC dst, const RECT& part) const {
  if (part.right <= part.left || part.bottom <= part.top) return;  // BitBlt would mirror
  GdiFlush();
  BitBlt(dst, part.left, part.top, part.right - part.left, part.bottom - part.top, dc, part.left,
         part.top, SRCCOPY);
}

}  // namespace qskin::win
