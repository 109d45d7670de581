// Push buttons, edit boxes and the whole window.
#include "painter.h"
#include "single_precision.h"

namespace qskin::paint {
namespace {

struct ButtonColours {
  Rgb top, bottom, border, ink;
};

// The first matching state wins: disabled, pushed, hot, then default or focused. The last pair
// changes just the border, and disabled gives top and bottom one colour, so the face is flat.
// paint_button() and button_label() both use this, which keeps face and text in step.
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

void paint_button(const Surface& s, const Theme& t, const Rect& face, const ButtonState& st,
                  float scale) {
  const Rect r = to_device(face, scale);
  const ButtonColours c = button_colours(t, st);
  const float rad = float(t.metric[button_radius]) * scale;
  // A metric of 45 gives 45 / 100 * 0.6 = 0.27. Pressed and disabled faces get no gloss.
  const float gloss = st.enabled && !st.pushed ? t.metric[button_gloss] / 100.f * 0.6f : 0.f;
  const float in = 1.f * scale;  // the inner rings' inset and width: a window pixel
  fill_rrect(s, r, rad, rad, c.top, c.bottom, 1.f, gloss);
  stroke_rrect(s, r, rad, rad, c.border, 1.f, 0.f, in);
  if (st.enabled && !st.pushed) {
    stroke_rrect(s, r, rad, rad, Rgb{255, 255, 255}, 0.45f, in, in);
  } else if (st.pushed) {
    stroke_rrect(s, r, rad, rad, darken(c.top, 0.25f), 0.35f, in, in);  // pressed-in shade
  }
  // Drawn after the white ring and at the same inset. It keeps the default colour while the button
  // is hot, so a default button stays marked although its outer border has changed.
  if (st.enabled && (st.is_default || st.focused) && !st.pushed) {
    stroke_rrect(s, r, rad, rad, t.colour[button_border_default], 0.45f, in, in);
  }
  if (st.focused && st.enabled && st.focus_cues) {
    // Inset before scaling, so the distance from the edge grows with the scale.
    const Rect ring = {face.left + 3, face.top + 3, face.right - 3, face.bottom - 3};
    // The scale is rounded to a whole number: 1.25 gives 1 and 1.5 gives 2.
    dotted_ring(s, to_device(ring, scale), t.colour[focus_ring], int(scale + 0.5f));
  }
}

// Takes no scale: the rectangles stay in the units of r. For r of 0, 0, 75, 23 the text gets 4, 3,
// 71, 20, or 5, 4, 72, 21 while pushed.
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
  // The light line sits one row lower than the text, so the area touched is one row taller than
  // rect.
  if (bt.engraved) bt.reach.bottom += 1;
  return bt;
}

// A disabled or read-only box blends into the window's background.
Rgb edit_fill(const Theme& t, const EditState& st) {
  return st.enabled && !st.read_only ? t.colour[edit_background] : t.colour[background];
}

void paint_edit_box(const Surface& s, const Theme& t, const Rect& r, int border,
                    const EditState& st, float scale) {
  Rgb edge = t.colour[edit_border];
  if (!st.enabled) {
    edge = t.colour[button_border_disabled];
  } else if (st.focused) {
    edge = t.colour[edit_border_focus];
  } else if (st.hot) {
    edge = t.colour[edit_border_hot];
  }
  const Rgb fill = edit_fill(t, st);
  // Rings a window pixel wide from the outside in, then the inside.
  Rect ring = r;
  // The outermost ring has the edge colour and any further ones the fill, so a wider border looks
  // like padding. With border 0 no edge is drawn.
  for (int i = 0; i < border && !ring.empty(); ++i) {
    const Rgb c = i == 0 ? edge : fill;
    const Rect next = {ring.left + 1, ring.top + 1, ring.right - 1, ring.bottom - 1};
    // The next pass converts the same inner rectangle again as its outer one, so rings meet
    // without a gap at any scale.
    const Rect o = to_device(ring, scale), n = to_device(next, scale);
    // Top and bottom span the full width and the sides fit between them, so no corner is painted
    // twice.
    fill_rect(s, Rect{o.left, o.top, o.right, n.top}, c);
    fill_rect(s, Rect{o.left, n.bottom, o.right, o.bottom}, c);
    fill_rect(s, Rect{o.left, n.top, n.left, n.bottom}, c);
    fill_rect(s, Rect{n.right, n.top, o.right, n.bottom}, c);
    ring = next;
  }
  fill_rect(s, to_device(ring, scale), fill);
}

// Paints from back to front: frame, inner area, then the controls in array order, so a later
// control covers an earlier one.
void paint_window(const Surface& s, const Theme& t, const FrameLayout& l, const FrameState& st,
                  const Control* controls, std::size_t count, float scale) {
  paint_frame(s, t, l, st, scale);
  fill_rect(s, to_device(l.inner, scale), t.colour[background]);
  for (std::size_t i = 0; i < count; ++i) {
    const Control& c = controls[i];
    if (c.kind == Control::push_button) {
      // Over the client's background, its parent's.
      paint_button(s, t, c.rect, c.button, scale);
    } else {
      paint_edit_box(s, t, c.rect, c.edit_border, c.edit, scale);
    }
  }
}

}  // namespace qskin::paint
