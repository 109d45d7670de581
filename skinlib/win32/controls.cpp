// Push buttons and edit borders.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "canvas.h"
#include "skin_state.h"

namespace qskin::win {
namespace {

UINT text_flags(LONG style) {
  UINT f = 0;
  switch (style & (BS_LEFT | BS_RIGHT)) {
    case BS_LEFT: f |= DT_LEFT; break;
    case BS_RIGHT: f |= DT_RIGHT; break;
    default: f |= DT_CENTER; break;
  }
  if ((style & BS_MULTILINE) != 0) {
    f |= DT_WORDBREAK;
  } else {
    f |= DT_SINGLELINE;
    switch (style & (BS_TOP | BS_BOTTOM)) {
      case BS_TOP: f |= DT_TOP; break;
      case BS_BOTTOM: f |= DT_BOTTOM; break;
      default: f |= DT_VCENTER; break;
    }
  }
  return f;
}

// Multi-line text has no DT_VCENTER: measure it and place the block ourselves.
void place_block(HDC dc, const wchar_t* text, int len, UINT flags, LONG style, RECT& r) {
  if ((flags & DT_SINGLELINE) != 0) return;
  RECT m = r;
  DrawTextW(dc, text, len, &m, flags | DT_CALCRECT);
  const int th = m.bottom - m.top, room = r.bottom - r.top;
  if (th >= room) return;
  switch (style & (BS_TOP | BS_BOTTOM)) {
    case BS_TOP: r.bottom = r.top + th; break;
    case BS_BOTTOM: r.top = r.bottom - th; break;
    default: r.top += (room - th) / 2; r.bottom = r.top + th; break;
  }
}

// Faces already painted, each keyed by everything its paint reads, the least recently used
// given up for a new one.
template <typename Key, int N>
struct FaceCache {
  struct Face {
    Key key;
    Canvas canvas;
    unsigned used;
  };
  Face face[N];
  unsigned clock;

  Face* find(const Key& key) {
    for (Face& f : face) {
      if (f.canvas.dc != nullptr && f.key == key) {
        f.used = ++clock;
        return &f;
      }
    }
    return nullptr;
  }
  // The face to draw into for a key not seen yet: an empty slot or the least recently used.
  Face* slot() {
    Face* least = &face[0];
    for (Face& f : face) {
      if (f.canvas.dc == nullptr) return &f;
      if (f.used < least->used) least = &f;
    }
    least->canvas.destroy();
    return least;
  }
  void keep(Face* f, const Key& key) {
    f->key = key;
    f->used = ++clock;
  }
};

template <typename Cache>
Cache* open_cache(Cache*& cache) {
  if (cache == nullptr) cache = static_cast<Cache*>(std::calloc(1, sizeof(Cache)));
  return cache;
}

template <typename Cache>
void close_cache(Cache*& cache) {
  if (cache == nullptr) return;
  for (auto& f : cache->face) f.canvas.destroy();
  std::free(cache);
  cache = nullptr;
}

// A button's faces: a press, a release or a focus change costs one copy instead of a new
// drawing.
struct FaceKey {
  unsigned sig, content, generation;
  int width, height;
  LONG style;
  LRESULT ui;
  HBRUSH background;
  bool operator==(const FaceKey&) const = default;
};

// An edit's border: the focus coming or going costs the ring's copies.
struct EditKey {
  unsigned generation;
  int width, height, ring;
  bool enabled, read_only, focused, hot;
  bool operator==(const EditKey&) const = default;
};

constexpr int kMostCachedPixels = 64 * 1024;  // larger controls are drawn anew each time

}  // namespace

// normal, focused, hot, pressed, pressed and focused, disabled
struct ButtonFaces : FaceCache<FaceKey, 6> {};
// focused or not, hot or not
struct EditFaces : FaceCache<EditKey, 4> {};

void release_control_faces(WindowState* s) {
  close_cache(s->faces);
  close_cache(s->edit_faces);
}

HBRUSH parent_background(HWND child, HDC dc) {
  HWND parent = GetParent(child);
  WindowState* ps = parent != nullptr ? state_of(parent) : nullptr;
  if (ps != nullptr && (ps->kind == Kind::frame || ps->kind == Kind::panel) &&
      g_shared.background_brush != nullptr)
    return g_shared.background_brush;
  HBRUSH b = parent != nullptr
                 ? reinterpret_cast<HBRUSH>(SendMessageW(parent, WM_CTLCOLORBTN,
                                                         reinterpret_cast<WPARAM>(dc),
                                                         reinterpret_cast<LPARAM>(child)))
                 : nullptr;
  return b != nullptr ? b : GetSysColorBrush(COLOR_BTNFACE);
}

// What the button's look depends on. Focus and capture come from the state the button's
// messages keep, not from GetFocus and GetCapture: those ask the window server each time.
unsigned button_signature(HWND hwnd, WindowState* s) {
  const LRESULT st = SendMessageW(hwnd, BM_GETSTATE, 0, 0);
  const bool pushed = (st & BST_PUSHED) != 0;
  unsigned sig = 1;
  if (pushed) sig |= 2;
  if (s->focused) sig |= 4;
  // Held down and dragged off, the button looks hot.
  if (s->hot || (s->captured && !pushed)) sig |= 8;
  if (IsWindowEnabled(hwnd)) sig |= 16;
  if ((GetWindowLongW(hwnd, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) sig |= 32;
  return sig;
}

namespace {

// Draws the face for sig onto dc, or with show false only into the cache, from which a
// later paint of that look is one copy.
// Returns whether it drew a face anew.
bool draw_button(HWND hwnd, WindowState* s, HDC dc, unsigned sig, bool show) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
  FaceKey key{sig, s->content, 0, rc.right - rc.left, rc.bottom - rc.top, style,
              SendMessageW(hwnd, WM_QUERYUISTATE, 0, 0), parent_background(hwnd, dc)};
  {
    ThemeLock lock;
    key.generation = g_shared.generation;
  }
  ButtonFaces* cache = key.width * key.height <= kMostCachedPixels ? open_cache(s->faces) : nullptr;
  if (auto* f = cache != nullptr ? cache->find(key) : nullptr) {
    if (show) f->canvas.present(dc);
    return false;
  }
  auto* slot = cache != nullptr ? cache->slot() : nullptr;
  if (slot == nullptr && !show) return false;
  Canvas own;
  Canvas& c = slot != nullptr ? slot->canvas : own;
  if (!c.create(dc, rc)) return false;
  const bool pushed = (sig & 2) != 0, focused = (sig & 4) != 0, enabled = (sig & 16) != 0;
  const bool is_default = (sig & 32) != 0;
  const bool hot = (sig & 8) != 0;

  FillRect(c.dc, &rc, key.background);
  GdiFlush();

  ThemeLock lock;
  const Theme& t = g_shared.theme;
  const paint::ButtonState st{enabled, pushed, hot, focused, is_default,
                              (key.ui & UISF_HIDEFOCUS) == 0};
  paint::paint_button(c.surface(), t, rect_of(rc), st);
  const paint::ButtonLabel bt = paint::button_label(t, rect_of(rc), st);

  // Content: image or text.
  RECT content = win_rect(bt.rect);
  GdiFlush();
  const LONG kind = style & (BS_BITMAP | BS_ICON);
  HANDLE image = nullptr;
  if (kind != 0)
    image = reinterpret_cast<HANDLE>(
        SendMessageW(hwnd, BM_GETIMAGE, (style & BS_ICON) ? IMAGE_ICON : IMAGE_BITMAP, 0));
  if (image != nullptr) {
    int iw = 0, ih = 0;
    if ((style & BS_ICON) != 0) {
      ICONINFO ii;
      if (GetIconInfo(static_cast<HICON>(image), &ii)) {
        BITMAP bm;
        if (GetObjectW(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof bm, &bm)) {
          iw = bm.bmWidth;
          ih = ii.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
        }
        if (ii.hbmColor) DeleteObject(ii.hbmColor);
        if (ii.hbmMask) DeleteObject(ii.hbmMask);
      }
    } else {
      BITMAP bm;
      if (GetObjectW(image, sizeof bm, &bm)) {
        iw = bm.bmWidth;
        ih = bm.bmHeight;
      }
    }
    const int x = (content.left + content.right - iw) / 2, y = (content.top + content.bottom - ih) / 2;
    DrawStateW(c.dc, nullptr, nullptr, reinterpret_cast<LPARAM>(image), 0, x, y, iw, ih,
               ((style & BS_ICON) ? DST_ICON : DST_BITMAP) | (enabled ? 0 : DSS_DISABLED));
  } else {
    wchar_t text[512];
    const int len = GetWindowTextW(hwnd, text, 512);
    if (len > 0) {
      HFONT font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
      HGDIOBJ of = SelectObject(c.dc, font != nullptr ? font : GetStockObject(SYSTEM_FONT));
      SetBkMode(c.dc, TRANSPARENT);
      UINT flags = text_flags(style);
      if ((key.ui & UISF_HIDEACCEL) != 0) flags |= DT_HIDEPREFIX;
      place_block(c.dc, text, len, flags, style, content);
      if (bt.engraved) {
        RECT sr = content;
        OffsetRect(&sr, 0, 1);
        SetTextColor(c.dc, cref(bt.engrave_colour));
        DrawTextW(c.dc, text, len, &sr, flags);
      }
      SetTextColor(c.dc, cref(bt.colour));
      DrawTextW(c.dc, text, len, &content, flags);
      SelectObject(c.dc, of);
    }
  }
  if (show) c.present(dc);
  if (slot == nullptr) {
    c.destroy();
    return false;
  }
  cache->keep(slot, key);
  return true;
}

}  // namespace

bool paint_button(HWND hwnd, WindowState* s, HDC dc) {
  if (!skin_painting()) return false;
  const unsigned sig = button_signature(hwnd, s);
  s->painted = sig;
  return draw_button(hwnd, s, dc, sig, true);
}

// A press draws the pressed face and, released, the focused one: drawn while nothing else
// waits, the first click copies them like any later one. Held with the mouse over it, the
// button also looks hot.
void prepare_button_press(HWND hwnd, WindowState* s) {
  if (!skin_painting() || !IsWindowVisible(hwnd) || !IsWindowEnabled(hwnd)) return;
  HDC dc = GetDC(hwnd);
  if (dc == nullptr) return;
  const unsigned rest = button_signature(hwnd, s) & ~(2u | 4u | 8u);
  const unsigned looks[] = {2u | 4u, 4u, 2u | 4u | 8u, 4u | 8u};
  for (unsigned look : looks) draw_button(hwnd, s, dc, rest | look, false);
  // The look on screen last, so that the cache keeps it over the others.
  draw_button(hwnd, s, dc, s->painted, false);
  ReleaseDC(hwnd, dc);
}

namespace {

// What the edit's border looks like now; false when it has no ring of its own to draw.
bool edit_look(HWND hwnd, EditKey& key) {
  RECT wr, cr;
  GetWindowRect(hwnd, &wr);
  GetClientRect(hwnd, &cr);
  MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&cr), 2);
  const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
  int ring = cr.left - wr.left;  // the whole border when no scroll bar shares it
  if ((style & (WS_VSCROLL | WS_HSCROLL)) != 0) ring = GetSystemMetrics(SM_CXEDGE);
  if (ring < 1) return false;
  const bool enabled = (style & WS_DISABLED) == 0;
  key = EditKey{0, wr.right - wr.left, wr.bottom - wr.top, ring, enabled,
                (style & ES_READONLY) != 0, enabled && GetFocus() == hwnd, false};
  ThemeLock lock;
  key.generation = g_shared.generation;
  return true;
}

// Draws the border for key onto dc, or with show false only into the cache; only the ring
// is placed: inside it the control draws its own text on the skin's brush. Returns whether
// it drew a face anew into the cache.
bool draw_edit_frame(WindowState* s, HDC dc, const EditKey& key, bool show) {
  const int w = key.width, h = key.height, ring = key.ring;
  const RECT whole{0, 0, w, h};
  const RECT parts[4] = {{0, 0, w, ring}, {0, h - ring, w, h}, {0, ring, ring, h - ring},
                         {w - ring, ring, w, h - ring}};
  const paint::EditState st{key.enabled, key.read_only, key.focused, key.hot};
  EditFaces* cache = w * h <= kMostCachedPixels ? open_cache(s->edit_faces) : nullptr;
  if (auto* f = cache != nullptr ? cache->find(key) : nullptr) {
    if (show)
      for (const RECT& part : parts) f->canvas.present(dc, part);
    return false;
  }
  auto* slot = cache != nullptr ? cache->slot() : nullptr;
  if (slot != nullptr && !slot->canvas.create(dc, whole)) slot = nullptr;
  if (slot == nullptr) {
    // A large edit, or a face that cannot be kept: each strip on its own, no buffer of the
    // whole size.
    if (!show) return false;
    ThemeLock lock;
    for (const RECT& part : parts) {
      Canvas c;
      if (!c.create(dc, part)) continue;
      paint::paint_edit_box(c.surface(), g_shared.theme, rect_of(whole), ring, st);
      c.present(dc);
      c.destroy();
    }
    return false;
  }
  {
    ThemeLock lock;
    paint::paint_edit_box(slot->canvas.surface(), g_shared.theme, rect_of(whole), ring, st);
  }
  cache->keep(slot, key);
  if (show)
    for (const RECT& part : parts) slot->canvas.present(dc, part);
  return true;
}

}  // namespace

bool paint_edit_frame(HWND hwnd, WindowState* s, HDC dc) {
  if (!skin_painting()) return false;
  EditKey key;
  if (!edit_look(hwnd, key)) return false;
  key.hot = s->hot;
  return draw_edit_frame(s, dc, key, true);
}

// The focus leaving or reaching the edit shows its other border: drawn while nothing else
// waits, the click that moves the focus copies it.
void prepare_edit_focus(HWND hwnd, WindowState* s) {
  if (!skin_painting() || !IsWindowVisible(hwnd)) return;
  EditKey key;
  if (!edit_look(hwnd, key) || !key.enabled) return;
  key.hot = s->hot;
  key.focused = !key.focused;
  HDC dc = GetWindowDC(hwnd);
  if (dc == nullptr) return;
  draw_edit_frame(s, dc, key, false);
  ReleaseDC(hwnd, dc);
}

}  // namespace qskin::win
