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

bool has_rect(const RECT& r) { return r.right > r.left && r.bottom > r.top; }

bool contains(const RECT& r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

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

struct Look {
  Rgb cap_top, cap_bottom, frame, outline, highlight, text, glow, glyph;
  float gloss, texture, aero;
  int radius_top, radius_bottom;
  int effect;
  bool active;
};

Look make_look(const Theme& t, bool active, bool aero) {
  Look k;
  k.active = active;
  k.cap_top = t.colour[active ? caption_active_top : caption_inactive_top];
  k.cap_bottom = t.colour[active ? caption_active_bottom : caption_inactive_bottom];
  k.frame = t.colour[active ? frame_active : frame_inactive];
  k.outline = t.colour[frame_outline];
  k.highlight = t.colour[frame_highlight];
  k.text = t.colour[active ? caption_text_active : caption_text_inactive];
  k.glow = t.colour[caption_text_glow];
  k.glyph = t.colour[active ? capbtn_glyph : capbtn_glyph_inactive];
  k.gloss = t.metric[caption_gloss] / 100.f;
  k.texture = t.metric[texture_strength] / 32.f;
  k.aero = aero ? t.metric[aero_strength] / 100.f : 0.f;
  k.radius_top = t.metric[corner_radius];
  k.radius_bottom = t.metric[bottom_radius];
  k.effect = t.metric[caption_text_effect];
  if (aero) {
    // Glass: the caption takes on the tint, keeps some of its own depth, and the
    // text gets a halo in whichever of dark or light reads on the glass.
    const Rgb tint = t.colour[aero_tint];
    k.cap_top = mix(k.cap_top, tint, 0.6f * k.aero);
    k.cap_bottom = mix(k.cap_bottom, tint, 0.3f * k.aero);
    k.frame = mix(k.frame, tint, 0.5f * k.aero);
    k.outline = mix(k.outline, darken(tint, 0.5f), 0.3f * k.aero);
    k.highlight = lighten(tint, 0.6f);
    k.glow = t.colour[aero_glow];
    const bool light_glow = k.glow.r * 3 + k.glow.g * 6 + k.glow.b > 1275;
    k.text = light_glow ? darken(t.colour[caption_active_bottom], 0.72f) : Rgb{255, 255, 255};
    k.effect = text_glow;
    if (!active) {
      k.cap_top = mix(k.cap_top, t.colour[caption_inactive_top], 0.55f);
      k.cap_bottom = mix(k.cap_bottom, t.colour[caption_inactive_bottom], 0.55f);
      k.frame = mix(k.frame, t.colour[frame_inactive], 0.55f);
      k.text = mix(k.text, k.cap_bottom, 0.3f);
    }
  }
  return k;
}

// Frame body, per pixel: caption gradient, frame colour, gloss, glass, grain, edges.
void paint_body(Canvas& c, const FrameLayout& l, const Look& k, const Theme& t) {
  const RECT outer = make_rect(0, 0, l.width, l.height);
  const int cap_h = l.inner.top > 1 ? l.inner.top : 1;
  const float rt = float(k.radius_top), rb = float(k.radius_bottom);
  // The edge lines only reach this far in from the outside: pixels deeper in skip them.
  const int widest = k.radius_top > k.radius_bottom ? k.radius_top : k.radius_bottom;
  const int edge_reach = (widest > 0 ? widest : 0) + 3;
  // The reflections' 34 phases, worked out once per paint rather than once per pixel.
  float reflection[34];
  for (int phase = 0; phase < 34; ++phase) reflection[phase] = std::sin(float(phase) / 34.f * 3.14159f);
  for (int y = c.oy; y < c.oy + c.h; ++y) {
    const bool row_inside = y >= edge_reach && y < l.height - edge_reach;
    Rgb row;
    float gloss = 0.f;
    if (y < l.inner.top) {
      const float v = float(y) / float(cap_h - 1 > 0 ? cap_h - 1 : 1);
      row = mix(k.cap_top, k.cap_bottom, v);
      if (k.aero > 0.f) {
        // The glass sheen ends on a crisp line a little under the middle.
        if (v < 0.48f) gloss = k.aero * (0.34f - v * 0.3f);
      } else if (v < 0.5f) {
        gloss = k.gloss * (0.34f - v * 0.5f);
      }
    } else {
      // Sides and bottom continue the caption's foot into the frame colour.
      const int span = l.height - l.inner.top;
      const float v = span > 0 ? float(y - l.inner.top) / float(span) : 1.f;
      row = mix(k.cap_bottom, k.frame, 0.35f + 0.65f * v);
    }
    if (gloss > 0.f) row = lighten(row, gloss);
    for (int x = c.ox; x < c.ox + c.w; ++x) {
      Rgb p = row;
      if (k.aero > 0.f) {
        // A soft glow across the caption, brightest left of centre...
        const float nx = (x - l.width * 0.3f) / (l.width * 0.55f);
        const float ny = (y - cap_h * 0.55f) / (cap_h * 0.9f);
        const float r2 = nx * nx + ny * ny;
        if (r2 < 1.f) p = lighten(p, k.aero * 0.22f * (1.f - r2) * (1.f - r2));
        // ...diagonal reflections over the whole frame, as on a pane of glass...
        const int phase = (x + y * 2 + 4096) % 130;
        if (phase < 34) p = lighten(p, k.aero * 0.13f * reflection[phase]);
        // ...and a sheen running down the sides.
        if (y >= l.inner.top) p = lighten(p, k.aero * 0.25f * (1.f - float(y) / float(l.height)));
        if (y == l.inner.top - 1) p = lighten(p, k.aero * 0.3f);
      }
      if (t.texture != nullptr && k.texture > 0.f) {
        const int g = t.texture[(y % t.texture_height) * t.texture_width + (x % t.texture_width)];
        const float d = (g - 128) * k.texture * 0.25f;
        p = d > 0 ? lighten(p, d / 255.f) : darken(p, -d / 255.f);
      }
      std::uint32_t v = pack(p);
      if (row_inside && x >= edge_reach && x < l.width - edge_reach) {
        c.at(x, y) = v;
        continue;
      }
      const float dist = rrect_distance(x, y, outer, rt, rb);
      // Inner light line, then the dark outline on the very edge.
      blend(v, k.highlight, clamp01(1.f - std::fabs(dist + 1.5f)) * (k.aero > 0.f ? 0.75f : 0.55f));
      blend(v, k.outline, clamp01(1.f - std::fabs(dist + 0.5f)));
      c.at(x, y) = v;
    }
  }
  // A thin dark line around what the system draws, when the frame has room for it.
  if (l.inner.left >= 2 && !l.extras) {
    const RECT ring = make_rect(l.inner.left - 1, l.inner.top - 1, l.inner.right + 1, l.inner.bottom + 1);
    stroke_rrect(c, ring, 0.f, 0.f, darken(k.frame, 0.35f), 0.55f);
  }
}

void paint_cap_button(Canvas& c, const Theme& t, const Look& k, const RECT& r, int which,
                      int state, bool enabled) {
  const bool hanging = t.metric[capbtn_style] == capbtn_hanging;
  const bool close = which == cap_close;
  Rgb face = t.colour[close ? close_face : capbtn_face];
  if (enabled && state == 1) face = t.colour[close ? close_hot : capbtn_hot];
  if (enabled && state == 2) face = t.colour[close ? close_pressed : capbtn_pressed];
  if (!k.active && state == 0) face = mix(face, k.cap_bottom, 0.6f);
  const float h = float(r.bottom - r.top);
  const float rt = hanging ? 0.f : (h / 3.f < 4.f ? h / 3.f : 4.f);
  const float rb = hanging ? 4.f : rt;
  const float alpha = state == 0 ? (k.aero > 0.f ? 0.55f : 0.85f) : 1.f;
  const float gloss = state == 2 ? 0.08f : 0.25f + 0.3f * k.aero;
  fill_rrect(c, r, rt, rb, lighten(face, 0.12f), darken(face, 0.08f), alpha, gloss);
  stroke_rrect(c, r, rt, rb, t.colour[capbtn_border], state == 0 ? 0.75f : 1.f);
  stroke_rrect(c, r, rt, rb, Rgb{255, 255, 255}, 0.22f, 1.f);

  // Glyph, with a faint shadow under it so it reads on any face.
  Rgb glyph = k.glyph;
  if (!enabled) glyph = mix(glyph, face, 0.55f);
  const float cx = (r.left + r.right) * 0.5f;
  const float cy = (r.top + r.bottom) * 0.5f + (state == 2 ? 0.5f : 0.f) + (hanging ? -0.5f : 0.f);
  float g = h * 0.2f;
  if (g < 3.f) g = 3.f;
  const float th = h >= 18.f ? 1.9f : 1.5f;
  auto draw = [&](float dx, float dy, Rgb col, float a) {
    if (which == cap_close) {
      line(c, cx - g + dx, cy - g + dy, cx + g + dx, cy + g + dy, th, col, a);
      line(c, cx - g + dx, cy + g + dy, cx + g + dx, cy - g + dy, th, col, a);
    } else if (which == cap_min) {
      line(c, cx - g + dx, cy + g * 0.7f + dy, cx + g + dx, cy + g * 0.7f + dy, th, col, a);
    } else {
      const RECT box = make_rect(int(cx - g + dx), int(cy - g + dy), int(cx + g + 1.f + dx),
                                 int(cy + g + 1.f + dy));
      stroke_rrect(c, box, 0.f, 0.f, col, a);
      line(c, float(box.left), box.top + 1.f, float(box.right), box.top + 1.f, 1.f, col, a);
    }
  };
  draw(0.f, 1.f, darken(face, 0.6f), 0.35f);
  draw(0.f, 0.f, glyph, 1.f);
}

void draw_caption_text(Canvas& c, const FrameLayout& l, const Look& k, const Theme& t,
                       const wchar_t* text, int len) {
  if (len <= 0 || !has_rect(l.text)) return;
  HFONT font = caption_font(t.metric[caption_bold] != 0);
  if (font == nullptr) return;
  UINT flags = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
  flags |= t.metric[caption_align] == 1 ? DT_CENTER : DT_LEFT;
  RECT tr = l.text;
  if (t.metric[caption_align] == 1) {
    // Centred on the whole window while the buttons leave room for it.
    const int half = l.width / 2;
    const int room = (half - tr.left < tr.right - half ? half - tr.left : tr.right - half);
    if (room > 20) tr = make_rect(half - room, tr.top, half + room, tr.bottom);
  }

  if (k.effect == text_glow) {
    // Halo: the text rendered into a mask, blurred, laid under the real text.
    const int pad = 5;
    RECT mr = make_rect(tr.left - pad, tr.top - pad, tr.right + pad, tr.bottom + pad);
    Canvas m;
    if (m.create(c.dc, mr)) {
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
        for (int i = 0; i < m.w * m.h; ++i) {
          const std::uint32_t p = m.px[i];
          const int v = int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF);
          mask[i] = std::uint8_t(v / 3);
        }
        // Spread a little before blurring so the halo is wide, not just soft.
        blur_mask(mask, m.w, m.h, 2);
        for (int y = mr.top; y < mr.bottom; ++y)
          for (int x = mr.left; x < mr.right; ++x) {
            if (!c.contains(x, y)) continue;
            const float a = clamp01(mask[(y - mr.top) * m.w + (x - mr.left)] / 255.f * 3.2f);
            blend(c.at(x, y), k.glow, a * (k.aero > 0.f ? 0.85f : 0.7f));
          }
        std::free(mask);
      }
      m.destroy();
    }
  }
  GdiFlush();
  HGDIOBJ of = SelectObject(c.dc, font);
  SetBkMode(c.dc, TRANSPARENT);
  if (k.effect == text_shadow) {
    RECT sr = tr;
    OffsetRect(&sr, 1, 1);
    SetTextColor(c.dc, cref(k.glow));
    DrawTextW(c.dc, text, len, &sr, flags);
  }
  SetTextColor(c.dc, cref(k.text));
  DrawTextW(c.dc, text, len, &tr, flags);
  SelectObject(c.dc, of);
  DeleteObject(font);
  GdiFlush();
}

}  // namespace

void frame_layout(HWND hwnd, FrameLayout& l) {
  std::memset(&l, 0, sizeof l);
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
  l.inner = cr;
  l.extras = GetMenu(hwnd) != nullptr || (style & (WS_VSCROLL | WS_HSCROLL)) != 0 ||
             (ex & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)) != 0;
  if (l.extras) {
    // Keep our hands off the menu bar, scroll bars and edges: only the frame proper.
    RECT f = {0, 0, 0, 0};
    AdjustWindowRectEx(&f, DWORD(style & ~(WS_VSCROLL | WS_HSCROLL)), FALSE,
                       DWORD(ex & ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)));
    l.inner = make_rect(-f.left, -f.top, l.width - f.right, l.height - f.bottom);
  }
  if (l.inner.left < 0) l.inner.left = 0;
  if (l.inner.top < 0) l.inner.top = 0;
  if (l.inner.right > l.width) l.inner.right = l.width;
  if (l.inner.bottom > l.height) l.inner.bottom = l.height;
  if (l.inner.right < l.inner.left) l.inner.right = l.inner.left;
  if (l.inner.bottom < l.inner.top) l.inner.bottom = l.inner.top;

  int frame = l.height - l.inner.bottom;
  if (frame > l.inner.top / 3) frame = l.inner.top / 3;
  l.band_top = frame;
  const int band_h = l.inner.top - l.band_top;
  if (band_h < 8) return;

  ThemeLock lock;
  const Theme& t = g_shared.theme;
  const bool hanging = t.metric[capbtn_style] == capbtn_hanging;
  int bh = t.metric[capbtn_height];
  int top;
  if (hanging) {
    if (bh > l.inner.top - 3) bh = l.inner.top - 3;
    top = 0;
  } else {
    if (bh > band_h - 4) bh = band_h - 4;
    top = l.band_top + (band_h - bh) / 2;
  }
  if (bh < 8) bh = 8;
  auto width_for = [&](int metric) {
    int w = t.metric[metric];
    if (!hanging && w > bh * 2) w = bh * 2;  // floating buttons stay compact
    return w;
  };
  const int radius = t.metric[corner_radius];
  int right = l.width - (hanging ? (radius + 2 > frame + 3 ? radius + 2 : frame + 3) : frame + 2);
  const int gap = t.metric[capbtn_gap];

  const bool sysmenu = (style & WS_SYSMENU) != 0;
  l.has_close = sysmenu;
  // Only the boxes the window asked for; the system's greyed-out extra one is left out.
  l.has_max = sysmenu && (style & WS_MAXIMIZEBOX) != 0;
  l.has_min = sysmenu && (style & WS_MINIMIZEBOX) != 0;
  if ((ex & WS_EX_TOOLWINDOW) != 0) l.has_max = l.has_min = false;
  l.close_enabled = l.has_close && close_enabled(hwnd);

  if (l.has_close) {
    const int w = width_for(capbtn_close_width);
    l.close = make_rect(right - w, top, right, top + bh);
    right -= w + gap;
  }
  if (l.has_max) {
    const int w = width_for(capbtn_width);
    l.max = make_rect(right - w, top, right, top + bh);
    right -= w + gap;
  }
  if (l.has_min) {
    const int w = width_for(capbtn_width);
    l.min = make_rect(right - w, top, right, top + bh);
    right -= w + gap;
  }

  int left = l.band_top + 5;
  if (left < radius / 2 + 4) left = radius / 2 + 4;
  if (sysmenu && (ex & WS_EX_DLGMODALFRAME) == 0) {
    l.icon_handle = window_icon(hwnd);
    if (l.icon_handle != nullptr) {
      int sz = band_h - 2 < 16 ? band_h - 2 : 16;
      const int y = l.band_top + (band_h - sz) / 2;
      l.icon = make_rect(left, y, left + sz, y + sz);
      left += sz + 5;
    }
  }
  l.text = make_rect(left, l.band_top, right - 6, l.inner.top);
}

int frame_hit_test(HWND hwnd, POINT pt, int system_code) {
  RECT wr;
  GetWindowRect(hwnd, &wr);
  const int x = pt.x - wr.left, y = pt.y - wr.top;
  FrameLayout l;
  frame_layout(hwnd, l);
  if (l.has_close && contains(l.close, x, y)) return HTCLOSE;
  if (l.has_max && contains(l.max, x, y)) return HTMAXBUTTON;
  if (l.has_min && contains(l.min, x, y)) return HTMINBUTTON;
  if (has_rect(l.icon) && contains(l.icon, x, y)) return HTSYSMENU;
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
  auto on_screen = [&](const RECT& r) {
    return make_rect(wr.left + r.left, wr.top + r.top, wr.left + r.right, wr.top + r.bottom);
  };
  // The whole caption band but the window menu, which is the icon.
  const int left = has_rect(l.icon) ? l.icon.right : l.inner.left;
  info.rcTitleBar = on_screen(make_rect(left, l.band_top, l.inner.right, l.inner.top));
  std::memset(info.rgstate, 0, sizeof info.rgstate);
  std::memset(info.rgrect, 0, sizeof info.rgrect);
  info.rgstate[0] = STATE_SYSTEM_FOCUSABLE;
  // Indices 2 to 5: minimise, maximise, help, close. The skin draws no help box.
  const struct {
    bool present;
    const RECT& box;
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

bool same_rect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool same_key(const FrameKey& a, const FrameKey& b) {
  const FrameLayout &x = a.layout, &y = b.layout;
  return x.width == y.width && x.height == y.height && same_rect(x.inner, y.inner) &&
         x.band_top == y.band_top && x.extras == y.extras && x.has_min == y.has_min &&
         x.has_max == y.has_max && x.has_close == y.has_close &&
         x.close_enabled == y.close_enabled && same_rect(x.min, y.min) &&
         same_rect(x.max, y.max) && same_rect(x.close, y.close) && same_rect(x.icon, y.icon) &&
         same_rect(x.text, y.text) && x.icon_handle == y.icon_handle &&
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
  const Look k = make_look(t, s->active, g_shared.aero);
  for (int i = 0; i < 4; ++i) {
    Canvas own;
    Canvas& c = face != nullptr ? face->strip[i] : own;
    if (!c.create(dc, strips[i])) continue;
    paint_body(c, l, k, t);
    if (i == 0) {
      auto state_of_button = [&](int which) {
        if (s->nc_pressed == which) return s->pressed_inside ? 2 : 1;
        return s->nc_pressed == cap_none && s->nc_hot == which ? 1 : 0;
      };
      if (l.has_min) paint_cap_button(c, t, k, l.min, cap_min, state_of_button(cap_min), true);
      if (l.has_max) paint_cap_button(c, t, k, l.max, cap_max, state_of_button(cap_max), true);
      if (l.has_close)
        paint_cap_button(c, t, k, l.close, cap_close, state_of_button(cap_close), l.close_enabled);
      GdiFlush();
      if (l.icon_handle != nullptr && has_rect(l.icon)) {
        DrawIconEx(c.dc, l.icon.left, l.icon.top, l.icon_handle, l.icon.right - l.icon.left,
                   l.icon.bottom - l.icon.top, 0, nullptr, DI_NORMAL);
      }
      draw_caption_text(c, l, k, t, text, len);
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
    int inset = 0;
    while (inset < w / 2 && rrect_distance(inset, y, outer, float(rt), float(rb)) > 0.f) ++inset;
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

}  // namespace

void keep_composition_off(HWND hwnd) {
  static const int disabled = 1;  // DWMNCRP_DISABLED for DWMWA_NCRENDERING_POLICY (2)
  // Fails while composition is off; WM_DWMCOMPOSITIONCHANGED brings us back.
  call_system(L"dwmapi.dll", "DwmSetWindowAttribute", hwnd, DWORD(2), static_cast<LPCVOID>(&disabled),
              DWORD(sizeof disabled));
}

void prepare_frame(HWND hwnd, WindowState* s) {
  // Composition and visual styles would draw their own frame over ours: turn both
  // off for this window.
  if (s->preparing) return;
  s->preparing = true;
  // For the window's lifetime, through every later theme change. It sends
  // WM_THEMECHANGED to the window before it returns.
  call_system(L"uxtheme.dll", "SetWindowTheme", hwnd, static_cast<LPCWSTR>(L""), static_cast<LPCWSTR>(L""));
  keep_composition_off(hwnd);
  s->preparing = false;
}

}  // namespace qskin::win
