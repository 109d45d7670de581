// The skin's parts as pixels: the frame with its caption and caption boxes, push-button
// faces, the edit box's border and the backgrounds, each painted from a decoded skin
// into a Surface. Texts, icons and pictures are the platform's: the painter says where
// they go and in which colours, and draws only what the skin lays around them (the
// caption text's halo, from a mask of the text the platform rendered).
//
// Layouts and rectangles are in the window's pixels. Each painting call also takes the
// screen's scale (device pixels to a window pixel, to_device() in pixels.h): its surface
// is then in device pixels, and every shape, line, gradient and the halo are worked out at
// that resolution rather than enlarged. At 1, the default, both are the same pixels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixels.h"

namespace qskin::paint {

enum class CaptionBox : unsigned char { none, min, max, close };

// Where the frame's parts are, in window coordinates (0, 0 is the window's top-left
// corner). The platform gives the outer size, the rectangle it keeps drawing itself
// (client area, and menu bar or scroll bars if any) and which boxes the window has;
// place_caption() works out the rest from the skin.
struct FrameLayout {
  int width, height;   // outer size
  Rect inner;          // the client area: the frame is everything around it
  bool extras;         // menu, scroll bars or edges inside the frame: no ring around inner
  bool has_min, has_max, has_close, close_enabled;
  // Worked out by place_caption():
  int band_top;        // top of the caption band, below the top frame
  Rect min, max, close;
  Rect icon;           // where the window's icon goes; empty without one
  Rect text;           // the caption text's room, before alignment (see caption_text())
  friend bool operator==(const FrameLayout&, const FrameLayout&) = default;
};

// Sets band_top from the frame's metrics; false when the caption band is too low for
// boxes, icon and text, which place_caption() then leaves out.
bool caption_band(FrameLayout& l);
// The boxes, the icon's square (when has_icon) and the text's room, from the skin.
// Calls caption_band() first; with no room it clears the boxes' flags and rectangles.
void place_caption(const Theme& t, FrameLayout& l, bool has_icon);
// The same in one call, for a platform that knows all its facts up front.
FrameLayout layout_frame(const Theme& t, int width, int height, const Rect& inner, bool has_min,
                         bool has_max, bool has_close, bool close_enabled, bool has_icon,
                         bool extras = false);

// The box under (x, y), window coordinates.
CaptionBox caption_box_at(const FrameLayout& l, int x, int y);

struct FrameState {
  bool active;         // the window is the active one
  bool aero;           // the glass look
  CaptionBox hot;      // drawn hot (mouse over, or held down with the mouse off it)
  CaptionBox pressed;  // drawn pressed (held down with the mouse on it); wins over hot
};

// Frame and caption boxes over the whole surface, client area included (it gets the
// frame's colour: paint the client's own background over it).
void paint_frame(const Surface& s, const Theme& t, const FrameLayout& l, const FrameState& st,
                 float scale = 1.f);

// The caption text as the skin wants it, for the platform to draw with its caption font
// (bold as asked): single line, vertically centred in rect, cut with an ellipsis.
struct CaptionText {
  Rect rect;           // where the text goes, alignment applied
  bool centred;        // else left-aligned
  bool bold;
  Rgb colour;
  int effect;          // text_plain, text_shadow or text_glow (skin_format.h)
  Rgb effect_colour;   // the shadow's (drawn first, at rect moved by 1, 1) or the halo's
  float halo_alpha;    // the halo's strength
  Rect reach;          // every pixel the text and its effect may touch: the platform
                       // draws the text and its shadow clipped to it
};
CaptionText caption_text(const Theme& t, const FrameLayout& l, bool active, bool aero);

// The halo under a glowing caption text (effect == text_glow), laid before the text
// itself is drawn. The platform renders the text white on black at ct.rect into a buffer
// over halo_rect(ct, scale) (in device pixels); coverage_mask() turns that into the mask
// lay_halo() takes (and blurs in place), one byte a pixel, row by row.
inline constexpr int kHaloPad = 5;
Rect halo_rect(const CaptionText& ct, float scale = 1.f);
void coverage_mask(const Surface& white_text, std::uint8_t* mask);
void lay_halo(const Surface& s, const CaptionText& ct, std::uint8_t* mask, float scale = 1.f);

struct ButtonState {
  bool enabled;
  bool pushed;
  bool hot;          // mouse over, or held down with the mouse off it
  bool focused;
  bool is_default;   // the default push button
  bool focus_cues;   // keyboard cues shown: the focused button gets its dotted ring
};

// A push button's face over r (its whole client rectangle), over whatever the surface
// holds there already: fill it with the parent's background first.
void paint_button(const Surface& s, const Theme& t, const Rect& r, const ButtonState& st,
                  float scale = 1.f);

// The button's text: drawn with the button's font in colour inside rect, clipped to it
// (multi-line text is centred as a block); on glossy faces first once in engrave_colour,
// one pixel lower.
struct ButtonLabel {
  Rect rect;
  Rgb colour;
  bool engraved;
  Rgb engrave_colour;
  Rect reach;
};
ButtonLabel button_label(const Theme& t, const Rect& r, const ButtonState& st);

struct EditState {
  bool enabled;
  bool read_only;
  bool focused;
  bool hot;
};

// A client-edge edit box over r (its outer rectangle): a ring of border rings pixels
// deep, the outermost in the border colour, and the inside in the box's fill colour.
void paint_edit_box(const Surface& s, const Theme& t, const Rect& r, int border,
                    const EditState& st, float scale = 1.f);
// What the edit's own text is drawn on, and in.
Rgb edit_fill(const Theme& t, const EditState& st);

// The window's shape: row y of a window of this size keeps the pixels from the inset to
// width - inset. The radii are the skin's corner_radius and bottom_radius (0 for a
// maximised window). With a scale, width, height, y and the inset are device pixels.
int shape_inset(int width, int height, int radius_top, int radius_bottom, int y,
                float scale = 1.f);

// A whole skinned window, for a platform that draws its own frame: the frame, the client
// background and then each control, in order. Texts, the icon and pictures go on top.
struct Control {
  enum Kind : unsigned char { push_button, edit_box } kind;
  Rect rect;           // window coordinates: the button's, or the edit's outer rectangle
  ButtonState button;  // push_button
  EditState edit;      // edit_box
  int edit_border;     // edit_box: 2 for a client edge
};
void paint_window(const Surface& s, const Theme& t, const FrameLayout& l, const FrameState& st,
                  const Control* controls, std::size_t count, float scale = 1.f);

}  // namespace qskin::paint
