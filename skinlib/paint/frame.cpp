// The frame: where the caption's parts go, and its pixels.
#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "painter.h"
#include "single_precision.h"

namespace qskin::paint {
namespace {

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

// A pixel's three channels, each a whole number in a float, so that the frame's chain of
// lightenings works on all three at once; each step rounds a channel exactly as mix() does.
typedef float Channels __attribute__((vector_size(16)));
typedef int WholeChannels __attribute__((vector_size(16)));

Channels channels(Rgb c) { return Channels{float(c.r), float(c.g), float(c.b), 0.f}; }

// mix() towards white (255) or black (0).
Channels towards(Channels p, float target, float t) {
  t = clamp01(t);
  const Channels mixed = p + (target - p) * t + 0.5f;
  return __builtin_convertvector(__builtin_convertvector(mixed, WholeChannels), Channels);
}

std::uint32_t pack(Channels p) {
  const WholeChannels c = __builtin_convertvector(p, WholeChannels);
  return (std::uint32_t(c[0]) << 16) | (std::uint32_t(c[1]) << 8) | std::uint32_t(c[2]);
}

// The frame's layout in device pixels.
FrameLayout device_layout(const FrameLayout& l, float scale) {
  FrameLayout d = l;
  d.width = to_device(l.width, scale);
  d.height = to_device(l.height, scale);
  d.inner = to_device(l.inner, scale);
  d.band_top = to_device(l.band_top, scale);
  d.min = to_device(l.min, scale);
  d.max = to_device(l.max, scale);
  d.close = to_device(l.close, scale);
  d.icon = to_device(l.icon, scale);
  d.text = to_device(l.text, scale);
  return d;
}

// The reflections' strength at a point of their 130-pixel period, between the table's
// entries on a finer grid than the table's.
float reflection_at(const float* table, float phase) {
  const int i = int(phase);
  auto at = [table](int p) {
    p %= 130;
    return p < 34 ? table[p] : 0.f;
  };
  const float a = at(i);
  const float f = phase - float(i);
  return f > 0.f ? a + (at(i + 1) - a) * f : a;
}

// Frame body, per pixel: caption gradient, frame colour, gloss, glass, grain, edges. l is
// in the window's pixels, d the same in the surface's device pixels.
void paint_body(const Surface& c, const FrameLayout& l, const FrameLayout& d, float scale,
                const Look& k, const Theme& t) {
  const Rect outer = {0, 0, d.width, d.height};
  const int cap_h = d.inner.top > 1 ? d.inner.top : 1;
  const float rt = float(k.radius_top) * scale, rb = float(k.radius_bottom) * scale;
  // The caption's last row, where the glass has a light line.
  const int caption_foot = to_device(l.inner.top - 1, scale);
  // The reflections' 34 phases, sin(phase / 34 * 3.14159), worked out once: a table
  // rather than the C library's sinf, whose last bit differs between platforms.
  static const float reflection[34] = {
      0x0p+0f, 0x1.79ee5p-4f, 0x1.785198p-3f, 0x1.183b1p-2f, 0x1.71e944p-2f,
      0x1.c86f8cp-2f, 0x1.0d8878p-1f, 0x1.348c78p-1f, 0x1.58ee94p-1f, 0x1.7a5f52p-1f,
      0x1.9895a8p-1f, 0x1.b34f9cp-1f, 0x1.ca52ccp-1f, 0x1.dd6cf4p-1f, 0x1.ec746p-1f,
      0x1.f7483ap-1f, 0x1.fdd0dap-1f, 0x1p+0f, 0x1.fdd0e2p-1f, 0x1.f74848p-1f,
      0x1.ec7476p-1f, 0x1.dd6d12p-1f, 0x1.ca52eep-1f, 0x1.b34fc6p-1f, 0x1.9895d8p-1f,
      0x1.7a5f8ap-1f, 0x1.58eed4p-1f, 0x1.348cc2p-1f, 0x1.0d88cp-1f, 0x1.c8702ep-2f,
      0x1.71e9e4p-2f, 0x1.183bbap-2f, 0x1.7852e8p-3f, 0x1.79f116p-4f
  };
  // What depends on the column alone, or on x + 2y, worked out once for the surface rather
  // than at every pixel; without room for the tables each pixel works it out itself.
  const int x0 = c.ox, x1 = c.ox + c.w;
  const bool glass = k.aero > 0.f;
  const bool grain = t.texture != nullptr && k.texture > 0.f;
  auto glow_x = [&](int x) {
    const float nx = (x - d.width * 0.3f) / (d.width * 0.55f);
    return nx * nx;
  };
  auto shine_at = [&](int n) { return reflection_at(reflection, float(n) / scale + 4096.f); };
  const int n0 = x0 + 2 * c.oy;
  const int shines = c.w + 2 * c.h;
  auto* columns = static_cast<float*>(std::malloc(sizeof(float) * std::size_t(c.w)));
  auto* texel_x = static_cast<int*>(std::malloc(sizeof(int) * std::size_t(c.w)));
  auto* shine = static_cast<float*>(std::malloc(sizeof(float) * std::size_t(shines)));
  if (columns != nullptr && glass)
    for (int x = x0; x < x1; ++x) columns[x - x0] = glow_x(x);
  if (texel_x != nullptr && grain)
    for (int x = x0; x < x1; ++x) texel_x[x - x0] = int(float(x) / scale) % t.texture_width;
  if (shine != nullptr && glass)
    for (int i = 0; i < shines; ++i) shine[i] = shine_at(n0 + i);
  // The grain's strength for each texel value.
  float grain_of[256];
  if (grain)
    for (int g = 0; g < 256; ++g) grain_of[g] = (g - 128) * k.texture * 0.25f;
  const float glow_strength = k.aero * 0.22f;
  const float shine_strength = k.aero * 0.13f;
  const float foot_strength = k.aero * 0.3f;
  for (int y = c.oy; y < c.oy + c.h; ++y) {
    Rgb row;
    float gloss = 0.f;
    if (y < d.inner.top) {
      const float v = float(y) / float(cap_h - 1 > 0 ? cap_h - 1 : 1);
      row = mix(k.cap_top, k.cap_bottom, v);
      if (glass) {
        // The glass sheen ends on a crisp line a little under the middle.
        if (v < 0.48f) gloss = k.aero * (0.34f - v * 0.3f);
      } else if (v < 0.5f) {
        gloss = k.gloss * (0.34f - v * 0.5f);
      }
    } else {
      // Sides and bottom continue the caption's foot into the frame colour.
      const int span = d.height - d.inner.top;
      const float v = span > 0 ? float(y - d.inner.top) / float(span) : 1.f;
      row = mix(k.cap_bottom, k.frame, 0.35f + 0.65f * v);
    }
    if (gloss > 0.f) row = lighten(row, gloss);
    // A soft glow across the caption, brightest left of centre; diagonal reflections over
    // the whole frame, as on a pane of glass; a sheen running down the sides; a light line
    // on the caption's foot.
    const float ny = (y - cap_h * 0.55f) / (cap_h * 0.9f);
    const float glow_y = ny * ny;
    const bool sides = y >= d.inner.top;
    const float sheen = sides ? k.aero * 0.25f * (1.f - float(y) / float(d.height)) : 0.f;
    const bool foot = y >= caption_foot && y < d.inner.top;
    const std::uint8_t* texels =
        grain ? t.texture + (int(float(y) / scale) % t.texture_height) * t.texture_width
              : nullptr;
    std::uint32_t* out = &c.at(x0, y);
    // Deeper in than the edge lines reach, the lines leave the pixel as it is.
    const Span clear = deep_inside(outer, rt > rb ? rt : rb, 2.f * scale + 0.5f, y, x0, x1);
    const Channels start = channels(row);
    for (int x = x0; x < x1; ++x, ++out) {
      Channels p = start;
      if (glass) {
        const float r2 = (columns != nullptr ? columns[x - x0] : glow_x(x)) + glow_y;
        if (r2 < 1.f) p = towards(p, 255.f, glow_strength * (1.f - r2) * (1.f - r2));
        const float s = shine != nullptr ? shine[x + 2 * y - n0] : shine_at(x + 2 * y);
        if (s > 0.f) p = towards(p, 255.f, shine_strength * s);
        if (sides) p = towards(p, 255.f, sheen);
        if (foot) p = towards(p, 255.f, foot_strength);
      }
      if (grain) {
        // The grain is the skin's bitmap, a texel to a window pixel.
        const int gx = texel_x != nullptr ? texel_x[x - x0]
                                          : int(float(x) / scale) % t.texture_width;
        const float g = grain_of[texels[gx]];
        p = g > 0 ? towards(p, 255.f, g / 255.f) : towards(p, 0.f, -g / 255.f);
      }
      std::uint32_t v = pack(p);
      if (x >= clear.from && x < clear.to) {
        *out = v;
        continue;
      }
      const float dist = rrect_distance(x, y, outer, rt, rb);
      // Inner light line, then the dark outline on the very edge, a window pixel each.
      blend(v, k.highlight,
            band_cover(dist, -1.5f * scale, scale) * (glass ? 0.75f : 0.55f));
      blend(v, k.outline, band_cover(dist, -0.5f * scale, scale));
      *out = v;
    }
  }
  std::free(columns);
  std::free(texel_x);
  std::free(shine);
  // A thin dark line around what the system draws, when the frame has room for it.
  if (l.inner.left >= 2 && !l.extras) {
    const Rect ring = {l.inner.left - 1, l.inner.top - 1, l.inner.right + 1, l.inner.bottom + 1};
    stroke_rrect(c, to_device(ring, scale), 0.f, 0.f, darken(k.frame, 0.35f), 0.55f, 0.f, scale);
  }
}

// state: 0 normal, 1 hot, 2 pressed. box in the window's pixels.
void paint_box(const Surface& c, const Theme& t, const Look& k, const Rect& box, CaptionBox which,
               int state, bool enabled, float scale) {
  const Rect r = to_device(box, scale);
  const bool hanging = t.metric[capbtn_style] == capbtn_hanging;
  const bool close = which == CaptionBox::close;
  Rgb face = t.colour[close ? close_face : capbtn_face];
  if (enabled && state == 1) face = t.colour[close ? close_hot : capbtn_hot];
  if (enabled && state == 2) face = t.colour[close ? close_pressed : capbtn_pressed];
  if (!k.active && state == 0) face = mix(face, k.cap_bottom, 0.6f);
  const float h = float(r.bottom - r.top);
  const float corner = 4.f * scale;
  const float rt = hanging ? 0.f : (h / 3.f < corner ? h / 3.f : corner);
  const float rb = hanging ? corner : rt;
  const float alpha = state == 0 ? (k.aero > 0.f ? 0.55f : 0.85f) : 1.f;
  const float gloss = state == 2 ? 0.08f : 0.25f + 0.3f * k.aero;
  fill_rrect(c, r, rt, rb, lighten(face, 0.12f), darken(face, 0.08f), alpha, gloss);
  stroke_rrect(c, r, rt, rb, t.colour[capbtn_border], state == 0 ? 0.75f : 1.f, 0.f, scale);
  stroke_rrect(c, r, rt, rb, Rgb{255, 255, 255}, 0.22f, 1.f * scale, scale);

  // Glyph, with a faint shadow under it so it reads on any face.
  Rgb glyph = k.glyph;
  if (!enabled) glyph = mix(glyph, face, 0.55f);
  const float cx = (r.left + r.right) * 0.5f;
  const float cy = (r.top + r.bottom) * 0.5f + (state == 2 ? 0.5f * scale : 0.f) +
                   (hanging ? -0.5f * scale : 0.f);
  float g = h * 0.2f;
  if (g < 3.f * scale) g = 3.f * scale;
  const float th = (float(box.bottom - box.top) >= 18.f ? 1.9f : 1.5f) * scale;
  // dy: window pixels down, for the shadow.
  auto draw = [&](float dy, Rgb col, float a) {
    const float dd = dy * scale;
    if (which == CaptionBox::close) {
      line(c, cx - g, cy - g + dd, cx + g, cy + g + dd, th, col, a);
      line(c, cx - g, cy + g + dd, cx + g, cy - g + dd, th, col, a);
    } else if (which == CaptionBox::min) {
      line(c, cx - g, cy + g * 0.7f + dd, cx + g, cy + g * 0.7f + dd, th, col, a);
    } else {
      // The square keeps to whole window pixels, as at 1.
      const float lh = float(box.bottom - box.top);
      const float lx = (box.left + box.right) * 0.5f;
      const float ly = (box.top + box.bottom) * 0.5f + (state == 2 ? 0.5f : 0.f) +
                       (hanging ? -0.5f : 0.f);
      float lg = lh * 0.2f;
      if (lg < 3.f) lg = 3.f;
      const Rect square = to_device(
          Rect{int(lx - lg), int(ly - lg + dy), int(lx + lg + 1.f), int(ly + lg + 1.f + dy)},
          scale);
      stroke_rrect(c, square, 0.f, 0.f, col, a, 0.f, scale);
      line(c, float(square.left), square.top + 1.f * scale, float(square.right),
           square.top + 1.f * scale, 1.f * scale, col, a);
    }
  };
  draw(1.f, darken(face, 0.6f), 0.35f);
  draw(0.f, glyph, 1.f);
}

}  // namespace

bool caption_band(FrameLayout& l) {
  int frame = l.height - l.inner.bottom;
  if (frame > l.inner.top / 3) frame = l.inner.top / 3;
  l.band_top = frame;
  return l.inner.top - l.band_top >= 8;
}

void place_caption(const Theme& t, FrameLayout& l, bool has_icon) {
  l.min = l.max = l.close = l.icon = l.text = Rect{0, 0, 0, 0};
  if (!caption_band(l)) {
    l.has_min = l.has_max = l.has_close = l.close_enabled = false;
    return;
  }
  const int band_h = l.inner.top - l.band_top;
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
  const int frame = l.band_top;
  const int radius = t.metric[corner_radius];
  int right = l.width - (hanging ? (radius + 2 > frame + 3 ? radius + 2 : frame + 3) : frame + 2);
  const int gap = t.metric[capbtn_gap];
  if (!l.has_close) l.close_enabled = false;
  if (l.has_close) {
    const int w = width_for(capbtn_close_width);
    l.close = Rect{right - w, top, right, top + bh};
    right -= w + gap;
  }
  if (l.has_max) {
    const int w = width_for(capbtn_width);
    l.max = Rect{right - w, top, right, top + bh};
    right -= w + gap;
  }
  if (l.has_min) {
    const int w = width_for(capbtn_width);
    l.min = Rect{right - w, top, right, top + bh};
    right -= w + gap;
  }
  int left = l.band_top + 5;
  if (left < radius / 2 + 4) left = radius / 2 + 4;
  if (has_icon) {
    const int sz = band_h - 2 < 16 ? band_h - 2 : 16;
    const int y = l.band_top + (band_h - sz) / 2;
    l.icon = Rect{left, y, left + sz, y + sz};
    left += sz + 5;
  }
  l.text = Rect{left, l.band_top, right - 6, l.inner.top};
}

FrameLayout layout_frame(const Theme& t, int width, int height, const Rect& inner, bool has_min,
                         bool has_max, bool has_close, bool close_enabled, bool has_icon,
                         bool extras) {
  FrameLayout l{};
  l.width = width;
  l.height = height;
  l.inner = inner;
  l.extras = extras;
  l.has_min = has_min;
  l.has_max = has_max;
  l.has_close = has_close;
  l.close_enabled = close_enabled;
  place_caption(t, l, has_icon);
  return l;
}

CaptionBox caption_box_at(const FrameLayout& l, int x, int y) {
  if (l.has_close && l.close.contains(x, y)) return CaptionBox::close;
  if (l.has_max && l.max.contains(x, y)) return CaptionBox::max;
  if (l.has_min && l.min.contains(x, y)) return CaptionBox::min;
  return CaptionBox::none;
}

void paint_frame(const Surface& s, const Theme& t, const FrameLayout& l, const FrameState& st,
                 float scale) {
  const Look k = make_look(t, st.active, st.aero);
  const FrameLayout d = device_layout(l, scale);
  paint_body(s, l, d, scale, k, t);
  // The boxes keep to the caption's rows, whichever part of the window s covers.
  Surface caption = s;
  if (caption.oy + caption.h > d.inner.top) caption.h = d.inner.top - caption.oy;
  if (caption.h <= 0) return;
  auto state_of = [&](CaptionBox which) { return st.pressed == which ? 2 : st.hot == which ? 1 : 0; };
  if (l.has_min)
    paint_box(caption, t, k, l.min, CaptionBox::min, state_of(CaptionBox::min), true, scale);
  if (l.has_max)
    paint_box(caption, t, k, l.max, CaptionBox::max, state_of(CaptionBox::max), true, scale);
  if (l.has_close)
    paint_box(caption, t, k, l.close, CaptionBox::close, state_of(CaptionBox::close),
              l.close_enabled, scale);
}

CaptionText caption_text(const Theme& t, const FrameLayout& l, bool active, bool aero) {
  const Look k = make_look(t, active, aero);
  CaptionText ct;
  ct.centred = t.metric[caption_align] == 1;
  ct.bold = t.metric[caption_bold] != 0;
  ct.colour = k.text;
  ct.effect = k.effect;
  ct.effect_colour = k.glow;
  ct.halo_alpha = k.aero > 0.f ? 0.85f : 0.7f;
  ct.rect = l.text;
  if (ct.centred) {
    // Centred on the whole window while the buttons leave room for it.
    const int half = l.width / 2;
    const int room = (half - ct.rect.left < ct.rect.right - half ? half - ct.rect.left
                                                                 : ct.rect.right - half);
    if (room > 20) ct.rect = Rect{half - room, ct.rect.top, half + room, ct.rect.bottom};
  }
  Rect r = ct.rect;
  if (ct.effect == text_glow) r = halo_rect(ct);
  else if (ct.effect == text_shadow) r = Rect{r.left, r.top, r.right + 1, r.bottom + 1};
  // Nothing of the text leaves the caption's rows.
  const Surface caption = {nullptr, 0, 0, l.width, l.inner.top};
  if (!caption.clip(r)) r = Rect{0, 0, 0, 0};
  ct.reach = r;
  return ct;
}

Rect halo_rect(const CaptionText& ct, float scale) {
  return to_device(Rect{ct.rect.left - kHaloPad, ct.rect.top - kHaloPad,
                        ct.rect.right + kHaloPad, ct.rect.bottom + kHaloPad},
                   scale);
}

void coverage_mask(const Surface& white_text, std::uint8_t* mask) {
  for (int i = 0; i < white_text.w * white_text.h; ++i) {
    const std::uint32_t p = white_text.px[i];
    const int v = int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF);
    mask[i] = std::uint8_t(v / 3);
  }
}

void lay_halo(const Surface& s, const CaptionText& ct, std::uint8_t* mask, float scale) {
  const Rect mr = halo_rect(ct, scale);
  const Rect reach = to_device(ct.reach, scale);
  // Spread a little before blurring so the halo is wide, not just soft.
  blur_mask(mask, mr.width(), mr.height(), int(2.f * scale + 0.5f));
  // What the mask covers within the reach and the surface; each of its 256 values stands for
  // one strength.
  Rect a = {mr.left > reach.left ? mr.left : reach.left, mr.top > reach.top ? mr.top : reach.top,
            mr.right < reach.right ? mr.right : reach.right,
            mr.bottom < reach.bottom ? mr.bottom : reach.bottom};
  if (a.empty() || !s.clip(a)) return;
  float strength[256];
  for (int v = 0; v < 256; ++v) strength[v] = clamp01(float(v) / 255.f * 3.2f) * ct.halo_alpha;
  for (int y = a.top; y < a.bottom; ++y) {
    const std::uint8_t* m = mask + (y - mr.top) * mr.width();
    std::uint32_t* row = s.px + (y - s.oy) * s.w;
    for (int x = a.left; x < a.right; ++x) {
      const std::uint8_t v = m[x - mr.left];
      if (v != 0) blend(row[x - s.ox], ct.effect_colour, strength[v]);
    }
  }
}

int shape_inset(int width, int height, int radius_top, int radius_bottom, int y, float scale) {
  const Rect outer = {0, 0, width, height};
  const float rt = float(radius_top) * scale, rb = float(radius_bottom) * scale;
  int inset = 0;
  while (inset < width / 2 && rrect_distance(inset, y, outer, rt, rb) > 0.f) ++inset;
  return inset;
}

}  // namespace qskin::paint
