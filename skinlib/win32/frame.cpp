// The non-client area of top-level windows: layout, hit-testing, painting, region.
// The system's frame metrics are kept, so the client rectangle and the outer size stay
// exactly what the program asked for; only the pixels inside them are ours.
#include <windows.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "canvas.h"
#include "skin_state.h"

namespace qskin::win {
namespace {

RECT make_rect(int l, int t, int r, int b) { return RECT{l, t, r, b}; }

HICON window_icon(HWND hwnd) {
  auto icon = reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0));
  if (icon == nullptr) icon = reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0));
  if (icon == nullptr) icon = reinterpret_cast<HICON>(GetClassLongPtrW(hwnd, GCLP_HICONSM));
  if (icon == nullptr) icon = reinterpret_cast<HICON>(GetClassLongPtrW(hwnd, GCLP_HICON));
  return icon;
}

bool close_enabled(HWND hwnd) {
  HMENU menu = GetSystemMenu(hwnd, FALSE);
  if (menu == nullptr) return true;
  const UINT st = GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND);
  return st == UINT(-1) || (st & (MF_GRAYED | MF_DISABLED)) == 0;
}

HFONT caption_font(bool bold) {
  NONCLIENTMETRICSW ncm;
  std::memset(&ncm, 0, sizeof ncm);
  // The size without iPaddedBorderWidth works on every version we run on.
  ncm.cbSize = offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth);
  LOGFONTW lf;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, ncm.cbSize, &ncm, 0)) {
    lf = ncm.lfCaptionFont;
  } else {
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
  }
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  lf.lfQuality = ANTIALIASED_QUALITY;
  return CreateFontIndirectW(&lf);
}

void draw_caption_text(Canvas& c, const FrameLayout& l, const paint::FrameState& st, const Theme& t,
                       const wchar_t* text, int len) {
  if (len <= 0 || l.text.empty()) return;
  const paint::CaptionText ct = paint::caption_text(t, l, st.active, st.aero);
  HFONT font = caption_font(ct.bold);
  if (font == nullptr) return;
  UINT flags = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
  flags |= ct.centred ? DT_CENTER : DT_LEFT;
  RECT tr = win_rect(ct.rect);

  if (ct.effect == text_glow) {
    // Halo: the text rendered into a mask, blurred, laid under the real text.
    Canvas m;
    if (m.create(c.dc, win_rect(paint::halo_rect(ct)))) {
      std::memset(m.px, 0, size_t(m.w) * m.h * 4);
      HGDIOBJ of = SelectObject(m.dc, font);
      SetBkMode(m.dc, TRANSPARENT);
      SetTextColor(m.dc, RGB(255, 255, 255));
      RECT r2 = tr;
      DrawTextW(m.dc, text, len, &r2, flags);
      SelectObject(m.dc, of);
      GdiFlush();
      auto* mask = static_cast<std::uint8_t*>(std::malloc(size_t(m.w) * m.h));
      if (mask != nullptr) {
        paint::coverage_mask(m.surface(), mask);
        paint::lay_halo(c.surface(), ct, mask);
        std::free(mask);
      }
      m.destroy();
    }
  }
  GdiFlush();
  HGDIOBJ of = SelectObject(c.dc, font);
  SetBkMode(c.dc, TRANSPARENT);
  if (ct.effect == text_shadow) {
    RECT sr = tr;
    OffsetRect(&sr, 1, 1);
    SetTextColor(c.dc, cref(ct.effect_colour));
    DrawTextW(c.dc, text, len, &sr, flags);
  }
  SetTextColor(c.dc, cref(ct.colour));
  DrawTextW(c.dc, text, len, &tr, flags);
  SelectObject(c.dc, of);
  DeleteObject(font);
  GdiFlush();
}

paint::CaptionBox box_of(int hit) {
  switch (hit) {
    case HTMINBUTTON: return paint::CaptionBox::min;
    case HTMAXBUTTON: return paint::CaptionBox::max;
    case HTCLOSE: return paint::CaptionBox::close;
    default: return paint::CaptionBox::none;
  }
}

// What the frame shows of the pointer: a box held down looks pressed while the pointer is
// on it and hot while it is off it; otherwise the box under the pointer is hot.
paint::FrameState frame_state(const WindowState* s, bool aero) {
  paint::FrameState st{s->active, aero, box_of(s->nc_hot), paint::CaptionBox::none};
  if (s->nc_pressed != cap_none) {
    st.hot = s->pressed_inside ? paint::CaptionBox::none : box_of(s->nc_pressed);
    st.pressed = s->pressed_inside ? box_of(s->nc_pressed) : paint::CaptionBox::none;
  }
  return st;
}

}  // namespace

void frame_layout(HWND hwnd, FrameLayout& l) {
  l = FrameLayout{};
  RECT wr;
  GetWindowRect(hwnd, &wr);
  l.width = wr.right - wr.left;
  l.height = wr.bottom - wr.top;
  const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
  const LONG ex = GetWindowLongW(hwnd, GWL_EXSTYLE);

  RECT cr;
  GetClientRect(hwnd, &cr);
  MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&cr), 2);
  OffsetRect(&cr, -wr.left, -wr.top);
  l.inner = rect_of(cr);
  l.extras = GetMenu(hwnd) != nullptr || (style & (WS_VSCROLL | WS_HSCROLL)) != 0 ||
             (ex & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)) != 0;
  if (l.extras) {
    // Keep our hands off the menu bar, scroll bars and edges: only the frame proper.
    RECT f = {0, 0, 0, 0};
    AdjustWindowRectEx(&f, DWORD(style & ~(WS_VSCROLL | WS_HSCROLL)), FALSE,
                       DWORD(ex & ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)));
    l.inner = paint::Rect{int(-f.left), int(-f.top), int(l.width - f.right), int(l.height - f.bottom)};
  }
  if (l.inner.left < 0) l.inner.left = 0;
  if (l.inner.top < 0) l.inner.top = 0;
  if (l.inner.right > l.width) l.inner.right = l.width;
  if (l.inner.bottom > l.height) l.inner.bottom = l.height;
  if (l.inner.right < l.inner.left) l.inner.right = l.inner.left;
  if (l.inner.bottom < l.inner.top) l.inner.bottom = l.inner.top;

  if (!paint::caption_band(l)) return;

  ThemeLock lock;
  const bool sysmenu = (style & WS_SYSMENU) != 0;
  l.has_close = sysmenu;
  // Only the boxes the window asked for; the system's greyed-out extra one is left out.
  l.has_max = sysmenu && (style & WS_MAXIMIZEBOX) != 0;
  l.has_min = sysmenu && (style & WS_MINIMIZEBOX) != 0;
  if ((ex & WS_EX_TOOLWINDOW) != 0) l.has_max = l.has_min = false;
  l.close_enabled = l.has_close && close_enabled(hwnd);
  if (sysmenu && (ex & WS_EX_DLGMODALFRAME) == 0) l.icon_handle = window_icon(hwnd);
  paint::place_caption(g_shared.theme, l, l.icon_handle != nullptr);
}

int frame_hit_test(HWND hwnd, POINT pt, int system_code) {
  RECT wr;
  GetWindowRect(hwnd, &wr);
  const int x = pt.x - wr.left, y = pt.y - wr.top;
  FrameLayout l;
  frame_layout(hwnd, l);
  switch (paint::caption_box_at(l, x, y)) {
    case paint::CaptionBox::close: return HTCLOSE;
    case paint::CaptionBox::max: return HTMAXBUTTON;
    case paint::CaptionBox::min: return HTMINBUTTON;
    case paint::CaptionBox::none: break;
  }
  if (!l.icon.empty() && l.icon.contains(x, y)) return HTSYSMENU;
  switch (system_code) {
    case HTCLOSE: case HTMAXBUTTON: case HTMINBUTTON: case HTHELP: case HTSYSMENU:
      // The system's own boxes sit elsewhere; there it is plain caption now.
      return HTCAPTION;
    default:
      return system_code;
  }
}

void title_bar_info(HWND hwnd, int pressed, TITLEBARINFOEX& info) {
  RECT wr;
  GetWindowRect(hwnd, &wr);
  FrameLayout l;
  frame_layout(hwnd, l);
  auto on_screen = [&](const paint::Rect& r) {
    return make_rect(wr.left + r.left, wr.top + r.top, wr.left + r.right, wr.top + r.bottom);
  };
  // The whole caption band but the window menu, which is the icon.
  const int left = !l.icon.empty() ? l.icon.right : l.inner.left;
  info.rcTitleBar = on_screen(paint::Rect{left, l.band_top, l.inner.right, l.inner.top});
  std::memset(info.rgstate, 0, sizeof info.rgstate);
  std::memset(info.rgrect, 0, sizeof info.rgrect);
  info.rgstate[0] = STATE_SYSTEM_FOCUSABLE;
  // Indices 2 to 5: minimise, maximise, help, close. The skin draws no help box.
  const struct {
    bool present;
    const paint::Rect& box;
    int hit;
  } boxes[4] = {{l.has_min, l.min, HTMINBUTTON},
                {l.has_max, l.max, HTMAXBUTTON},
                {false, l.max, HTHELP},
                {l.has_close, l.close, HTCLOSE}};
  for (int i = 0; i < 4; ++i) {
    DWORD& state = info.rgstate[2 + i];
    if (!boxes[i].present) {
      state = STATE_SYSTEM_INVISIBLE;
      continue;
    }
    info.rgrect[2 + i] = on_screen(boxes[i].box);
    if (boxes[i].hit == HTCLOSE && !l.close_enabled) state |= STATE_SYSTEM_UNAVAILABLE;
    if (boxes[i].hit == pressed) state |= STATE_SYSTEM_PRESSED;
  }
}

// The last frame painted, kept for the next paint of the same frame: showing a window
// and activating it paint it twice in a row, and uncovering it paints it again.
struct FrameKey {
  FrameLayout layout;
  unsigned text_hash, generation;
  int text_len, nc_hot, nc_pressed;
  bool active, aero, pressed_inside;
};

struct FrameFace {
  FrameKey key{};
  Canvas strip[4];
};

namespace {

constexpr int kMostCachedFramePixels = 128 * 1024;

bool same_key(const FrameKey& a, const FrameKey& b) {
  const FrameLayout &x = a.layout, &y = b.layout;
  return static_cast<const paint::FrameLayout&>(x) == y && x.icon_handle == y.icon_handle &&
         a.text_hash == b.text_hash && a.text_len == b.text_len &&
         a.generation == b.generation && a.nc_hot == b.nc_hot && a.nc_pressed == b.nc_pressed &&
         a.active == b.active && a.aero == b.aero && a.pressed_inside == b.pressed_inside;
}

unsigned text_hash(const wchar_t* text, int len) {
  unsigned h = 2166136261u;  // FNV-1a
  for (int i = 0; i < len; ++i) h = (h ^ unsigned(text[i])) * 16777619u;
  return h;
}

void drop_strips(FrameFace* f) {
  for (Canvas& c : f->strip) c.destroy();
}

}  // namespace

void release_frame_face(WindowState* s) {
  if (s->frame_face == nullptr) return;
  drop_strips(s->frame_face);
  std::free(s->frame_face);
  s->frame_face = nullptr;
}

void paint_frame(HWND hwnd, WindowState* s, HDC dc) {
  if (!skin_painting() || IsIconic(hwnd)) return;
  FrameKey key{};
  FrameLayout& l = key.layout;
  frame_layout(hwnd, l);
  if (l.width <= 0 || l.height <= 0) return;

  wchar_t text[256];
  int len = GetWindowTextW(hwnd, text, 256);
  if (len < 0) len = 0;

  ThemeLock lock;
  key.text_hash = text_hash(text, len);
  key.text_len = len;
  key.generation = g_shared.generation;
  key.nc_hot = s->nc_hot;
  key.nc_pressed = s->nc_pressed;
  key.active = s->active;
  key.aero = g_shared.aero;
  key.pressed_inside = s->pressed_inside;
  const RECT strips[4] = {
      make_rect(0, 0, l.width, l.inner.top),
      make_rect(0, l.inner.top, l.inner.left, l.inner.bottom),
      make_rect(l.inner.right, l.inner.top, l.width, l.inner.bottom),
      make_rect(0, l.inner.bottom, l.width, l.height),
  };
  FrameFace* face = s->frame_face;
  if (face != nullptr && same_key(face->key, key)) {
    for (const Canvas& c : face->strip)
      if (c.dc != nullptr) c.present(dc);
    return;
  }
  const int pixels = l.width * l.inner.top + (l.width - (l.inner.right - l.inner.left)) *
                     (l.inner.bottom - l.inner.top) + l.width * (l.height - l.inner.bottom);
  if (face != nullptr) {
    drop_strips(face);
  } else if (pixels <= kMostCachedFramePixels) {
    face = static_cast<FrameFace*>(std::calloc(1, sizeof(FrameFace)));
    s->frame_face = face;
  }
  if (face != nullptr && pixels > kMostCachedFramePixels) {
    release_frame_face(s);
    face = nullptr;
  }

  const Theme& t = g_shared.theme;
  const paint::FrameState st = frame_state(s, g_shared.aero);
  for (int i = 0; i < 4; ++i) {
    Canvas own;
    Canvas& c = face != nullptr ? face->strip[i] : own;
    if (!c.create(dc, strips[i])) continue;
    paint::paint_frame(c.surface(), t, l, st);
    if (i == 0) {
      GdiFlush();
      if (l.icon_handle != nullptr && !l.icon.empty()) {
        DrawIconEx(c.dc, l.icon.left, l.icon.top, l.icon_handle, l.icon.right - l.icon.left,
                   l.icon.bottom - l.icon.top, 0, nullptr, DI_NORMAL);
      }
      draw_caption_text(c, l, st, t, text, len);
    }
    c.present(dc);
    if (face == nullptr) c.destroy();
  }
  if (face != nullptr) face->key = key;
}

void update_frame_region(HWND hwnd, WindowState* s) {
  if (!skin_painting()) {
    // The system's frame has the system's shape: take back only a region we gave.
    if (s->region_set) {
      s->region_set = false;  // first: the call sends WM_WINDOWPOSCHANGED
      SetWindowRgn(hwnd, nullptr, TRUE);
    }
    return;
  }
  RECT wr;
  GetWindowRect(hwnd, &wr);
  const int w = wr.right - wr.left, h = wr.bottom - wr.top;
  int rt, rb;
  {
    ThemeLock lock;
    rt = g_shared.theme.metric[corner_radius];
    rb = g_shared.theme.metric[bottom_radius];
  }
  if (w <= 0 || h <= 0) return;
  if (IsZoomed(hwnd) || IsIconic(hwnd)) rt = rb = 0;
  // The same shape again would only cost a new window surface and a repaint.
  if (s->region_set && s->region_size.cx == w && s->region_size.cy == h &&
      s->region_top == rt && s->region_bottom == rb)
    return;
  // A region even when square: the frame is then wholly ours everywhere, also where a
  // window manager would otherwise decorate the window itself.
  // Rows of the rounded corners, each kept where the shape covers a pixel's centre.
  const RECT outer = make_rect(0, 0, w, h);
  const int rows = rt + rb + 1;
  const DWORD size = sizeof(RGNDATAHEADER) + sizeof(RECT) * DWORD(rows);
  auto* data = static_cast<RGNDATA*>(std::malloc(size));
  if (data == nullptr) return;
  auto* rects = reinterpret_cast<RECT*>(data->Buffer);
  int n = 0;
  auto add_row = [&](int y) {
    const int inset = paint::shape_inset(w, h, rt, rb, y);
    rects[n++] = make_rect(inset, y, w - inset, y + 1);
  };
  for (int y = 0; y < rt && y < h; ++y) add_row(y);
  rects[n++] = make_rect(0, rt, w, h - rb > rt ? h - rb : rt);
  for (int y = h - rb; y < h; ++y)
    if (y >= rt) add_row(y);
  data->rdh.dwSize = sizeof(RGNDATAHEADER);
  data->rdh.iType = RDH_RECTANGLES;
  data->rdh.nCount = DWORD(n);
  data->rdh.nRgnSize = sizeof(RECT) * DWORD(n);
  data->rdh.rcBound = outer;
  HRGN rgn = ExtCreateRegion(nullptr, sizeof(RGNDATAHEADER) + sizeof(RECT) * DWORD(n), data);
  std::free(data);
  if (rgn == nullptr) return;
  // Noted first: setting the region sends WM_WINDOWPOSCHANGED, which comes back here.
  s->region_set = true;
  s->region_size.cx = w;
  s->region_size.cy = h;
  s->region_top = rt;
  s->region_bottom = rb;
  if (!SetWindowRgn(hwnd, rgn, TRUE)) {
    s->region_set = false;
    DeleteObject(rgn);
  }
}

namespace {

// By full path from the system directory: neither is a known DLL, so a bare name would
// take a file of that name from beside the program first.
HMODULE system_library(const wchar_t* name) {
  wchar_t path[MAX_PATH + 16];
  const UINT n = GetSystemDirectoryW(path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return nullptr;
  path[n] = L'\\';
  lstrcpyW(path + n + 1, name);
  // Their own imports are then looked for in the system directory too.
  return LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

// Calls a function of a system library that may be missing, loaded for the call only:
// the calls are few (a window adopted, a change of theme or composition), and nothing
// is kept that two threads could race for.
template <typename... Args>
void call_system(const wchar_t* library, const char* name, Args... args) {
  HMODULE module = system_library(library);
  if (module == nullptr) return;
  typedef HRESULT(WINAPI * Fn)(Args...);
  auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  if (fn != nullptr) fn(args...);
  FreeLibrary(module);
}

// DWMWA_NCRENDERING_POLICY (2): DWMNCRP_USEWINDOWSTYLE (0) or DWMNCRP_DISABLED (1).
void set_rendering_policy(HWND hwnd, int policy) {
  // Fails while composition is off; WM_DWMCOMPOSITIONCHANGED brings us back.
  call_system(L"dwmapi.dll", "DwmSetWindowAttribute", hwnd, DWORD(2), static_cast<LPCVOID>(&policy),
              DWORD(sizeof policy));
}

}  // namespace

void keep_composition_off(HWND hwnd) { set_rendering_policy(hwnd, 1); }

void prepare_frame(HWND hwnd, WindowState* s) {
  // Composition and visual styles would draw their own frame over ours: turn both
  // off for this window.
  if (s->preparing || s->prepared) return;
  s->preparing = true;
  // For the window's lifetime, through every later theme change. It sends
  // WM_THEMECHANGED to the window before it returns.
  call_system(L"uxtheme.dll", "SetWindowTheme", hwnd, static_cast<LPCWSTR>(L""), static_cast<LPCWSTR>(L""));
  keep_composition_off(hwnd);
  s->prepared = true;
  s->preparing = false;
}

void hand_frame_to_system(HWND hwnd, WindowState* s) {
  if (s->preparing || !s->prepared) return;
  s->preparing = true;
  // Null names drop the association: the window takes the system's visual style again,
  // the high-contrast frame and its shadow with it.
  call_system(L"uxtheme.dll", "SetWindowTheme", hwnd, static_cast<LPCWSTR>(nullptr),
              static_cast<LPCWSTR>(nullptr));
  set_rendering_policy(hwnd, 0);
  s->prepared = false;
  s->preparing = false;
}

void frame_follows_skin(HWND hwnd, WindowState* s) {
  if (skin_painting()) prepare_frame(hwnd, s);
  else hand_frame_to_system(hwnd, s);
}

}  // namespace qskin::win
