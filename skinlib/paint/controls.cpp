// Push buttons, edit boxes and the whole window.
#include "painter.h"
#include "single_precision.h"

namespace qskin::paint {
namespace {

struct ButtonColours {
  Rgb top, bottom, border, ink;
};

ButtonColours button_colours(const Theme& t, const ButtonState& st) {
  ButtonColours c{t.colour[button_top], t.colour[button_bottom], t.colour[button_border],
                  t.colour[button_text]};
  if (!st.enabled) {
    c.top = c.bottom = t.colour[button_disabled];
    c.border = t.colour[button_border_disabled];
    c.ink = t.colour[button_text_disabled];
  } else if (st.pushed) {
    c.top = t.colour[button_pressed_top];
    c.bottom = t.colour[button_pressed_bottom];
    c.border = t.colour[button_border_pressed];
  } else if (st.hot) {
    c.top = t.colour[button_hot_top];
    c.bottom = t.colour[button_hot_bottom];
    c.border = t.colour[button_border_hot];
  } else if (st.is_default || st.focused) {
    c.border = t.colour[button_border_default];
  }
  return c;
}

}  // namespace

void paint_button(const Surface& s, const Theme& t, const Rect& r, const ButtonState& st) {
  const ButtonColours c = button_colours(t, st);
  const float rad = float(t.metric[button_radius]);
  const float gloss = st.enabled && !st.pushed ? t.metric[button_gloss] / 100.f * 0.6f : 0.f;
  fill_rrect(s, r, rad, rad, c.top, c.bottom, 1.f, gloss);
  stroke_rrect(s, r, rad, rad, c.border, 1.f);
  if (st.enabled && !st.pushed) {
    stroke_rrect(s, r, rad, rad, Rgb{255, 255, 255}, 0.45f, 1.f);
  } else if (st.pushed) {
    stroke_rrect(s, r, rad, rad, darken(c.top, 0.25f), 0.35f, 1.f);  // pressed-in shade
  }
  if (st.enabled && (st.is_default || st.focused) && !st.pushed) {
    stroke_rrect(s, r, rad, rad, t.colour[button_border_default], 0.45f, 1.f);
  }
  if (st.focused && st.enabled && st.focus_cues) {
    dotted_ring(s, Rect{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3}, t.colour[focus_ring]);
  }
}

ButtonLabel button_label(const Theme& t, const Rect& r, const ButtonState& st) {
  const ButtonColours c = button_colours(t, st);
  ButtonLabel bt;
  // Inside the border, nudged down-right while pressed.
  bt.rect = Rect{r.left + 4, r.top + 3, r.right - 4, r.bottom - 3};
  if (st.pushed) bt.rect = Rect{bt.rect.left + 1, bt.rect.top + 1, bt.rect.right + 1, bt.rect.bottom + 1};
  bt.colour = c.ink;
  // An engraved light line under the text on glossy faces.
  bt.engraved = st.enabled && t.metric[button_gloss] > 0;
  bt.engrave_colour = mix(c.bottom, Rgb{255, 255, 255}, 0.5f);
  bt.reach = bt.rect;
  if (bt.engraved) bt.reach.bottom += 1;
  return bt;
}

Rgb edit_fill(const Theme& t, const EditState& st) {
  return st.enabled && !st.read_only ? t.colour[edit_background] : t.colour[background];
}

void paint_edit_box(const Surface& s, const Theme& t, const Rect& r, int border,
                    const EditState& st) {
  Rgb edge = t.colour[edit_border];
  if (!st.enabled) {
    edge = t.colour[button_border_disabled];
  } else if (st.focused) {
    edge = t.colour[edit_border_focus];
  } else if (st.hot) {
    edge = t.colour[edit_border_hot];
  }
  const Rgb fill = edit_fill(t, st);
  // One-pixel rings from the outside in, then the inside.
  Rect ring = r;
  for (int i = 0; i < border && !ring.empty(); ++i) {
    const Rgb c = i == 0 ? edge : fill;
    fill_rect(s, Rect{ring.left, ring.top, ring.right, ring.top + 1}, c);
    fill_rect(s, Rect{ring.left, ring.bottom - 1, ring.right, ring.bottom}, c);
    fill_rect(s, Rect{ring.left, ring.top + 1, ring.left + 1, ring.bottom - 1}, c);
    fill_rect(s, Rect{ring.right - 1, ring.top + 1, ring.right, ring.bottom - 1}, c);
    ring = Rect{ring.left + 1, ring.top + 1, ring.right - 1, ring.bottom - 1};
  }
  fill_rect(s, ring, fill);
}

void paint_window(const Surface& s, const Theme& t, const FrameLayout& l, const FrameState& st,
                  const Control* controls, std::size_t count) {
  paint_frame(s, t, l, st);
  fill_rect(s, l.inner, t.colour[background]);
  for (std::size_t i = 0; i < count; ++i) {
    const Control& c = controls[i];
    if (c.kind == Control::push_button) {
      paint_button(s, t, c.rect, c.button);  // over the client's background, its parent's
    } else {
      paint_edit_box(s, t, c.rect, c.edit_border, c.edit);
    }
  }
}

}  // namespace qskin::paint
