// Each skin is a handful of seed colours; the rest of the slots follow from them by
// the same rules, so all the skins stay consistent with each other.
#include "palettes.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace qskin::gen {
namespace {

// Takes 0xRRGGBB and lets each cast keep the low eight bits of the shifted value: 0x4A9BE8 gives
// 74, 155, 232. The top byte is ignored.
constexpr Rgb hex(std::uint32_t v) {
  return Rgb{std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
}

// Moves each channel from a towards b by the share t: 0 gives a, 1 gives b. The cast to int cuts
// the fraction off, so adding 0.5 first rounds to the nearest value: from 74 to 255 at 0.45 is
// 155.45, which becomes 155. The clamp matters just for a t outside 0 to 1.
Rgb mix(Rgb a, Rgb b, double t) {
  auto ch = [t](int x, int y) { return std::uint8_t(std::clamp(int(x + (y - x) * t + 0.5), 0, 255)); };
  return Rgb{ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b)};
}
Rgb lighten(Rgb c, double t) { return mix(c, Rgb{255, 255, 255}, t); }
Rgb darken(Rgb c, double t) { return mix(c, Rgb{0, 0, 0}, t); }
// Weighted brightness from 0 for black to 1 for white, since the weights add up to 1. derive()
// compares it with 0.5, and grey_of() scales it back to a byte.
double luma(Rgb c) { return (0.299 * c.r + 0.587 * c.g + 0.114 * c.b) / 255.0; }
// The grey that is as bright as c: 74, 155, 232 weighs 139.56 and becomes 140 in all three
// channels. Mixing towards it drains the colour but keeps the brightness.
Rgb grey_of(Rgb c) {
  const auto l = std::uint8_t(luma(c) * 255.0 + 0.5);
  return Rgb{l, l, l};
}

// One row of kSeeds, filled by position, so a field added or moved here needs the same change in
// each row. The ints from corner to grain_strength become metrics as they stand, without a range
// check at this point. A value outside the range in metric_info() gets the skin rejected when
// make_skins reads the file back.
struct Seeds {
  const char* name;
  std::uint32_t cap_top, cap_bottom, cap_text;
  std::uint32_t accent, face, ink;
  std::uint32_t btn_top, btn_bottom;
  std::uint32_t close_hot;
  bool dark;
  int corner, bottom, btn_radius, style, align, bold, gloss, effect, grain_strength;
  Grain grain;
  int amplitude;
};

// Short forms for the table. The numbers end up in the file as capbtn_style and
// caption_text_effect, and derive() also picks the caption button sizes by comparing with H.
constexpr int F = capbtn_floating, H = capbtn_hanging;
constexpr int P = text_plain, S = text_shadow, G = text_glow;

// name, caption top/bottom/text, accent, face, ink, button top/bottom, close hot, dark,
// corner, bottom, button radius, caption button style, centred, bold, gloss, text
// effect, grain strength, grain kind, grain amplitude.
constexpr Seeds kSeeds[] = {
    {"Azure", 0x4A9BE8, 0x1F6FC2, 0xFFFFFF, 0x2F80D8, 0xEEF3F9, 0x1C2733, 0xFFFFFF, 0xE1EBF6, 0xE04343, false, 6, 0, 3, H, 0, 1, 45, S, 4, Grain::fine, 10},
    {"Graphite", 0x676C74, 0x3A3E44, 0xF4F5F6, 0x6C8EBF, 0xE9EAEC, 0x1E2023, 0xFAFAFA, 0xDADCDF, 0xD9443A, false, 4, 0, 2, H, 0, 1, 30, S, 10, Grain::brushed, 20},
    {"Jade", 0x36AA89, 0x1C7A5E, 0xFFFFFF, 0x23906F, 0xEDF5F1, 0x16281F, 0xFFFFFF, 0xDCEEE5, 0xE0533F, false, 7, 0, 4, F, 0, 1, 40, S, 4, Grain::fine, 12},
    {"Crimson", 0xCC4435, 0x8E1F16, 0xFFFFFF, 0xC0392B, 0xF6EEEE, 0x2C1614, 0xFFFFFF, 0xF0DEDC, 0xFF7A45, false, 5, 0, 3, H, 0, 1, 45, S, 6, Grain::linen, 16},
    {"Amber", 0xF6B642, 0xD4841A, 0x3A2508, 0xD98A1C, 0xFBF5EA, 0x2E220F, 0xFFFFFF, 0xF3E6CC, 0xD9442E, false, 6, 0, 4, F, 0, 1, 50, P, 4, Grain::fine, 14},
    {"Orchid", 0xB06CD0, 0x7A3B9A, 0xFFFFFF, 0x9350B5, 0xF5EFF8, 0x261A2C, 0xFFFFFF, 0xEEE2F4, 0xE2477A, false, 8, 2, 5, F, 1, 1, 45, G, 5, Grain::linen, 24},
    {"Slate", 0x798A9F, 0x4E5B6E, 0xFFFFFF, 0x5C7FA8, 0xEEF0F3, 0x1F252D, 0xFEFEFE, 0xDFE3E9, 0xD9483B, false, 3, 0, 2, H, 0, 0, 25, S, 8, Grain::brushed, 14},
    {"Teal", 0x26B0B6, 0x127C82, 0xFFFFFF, 0x18959B, 0xECF6F6, 0x142829, 0xFFFFFF, 0xDAEEEF, 0xE5533D, false, 6, 0, 3, H, 0, 1, 45, S, 5, Grain::fine, 14},
    // The one users see: deep sapphire caption over brushed silver.
    {"Sapphire", 0x3366B8, 0x0E2C66, 0xFFFFFF, 0x2E6BD1, 0xE7EBF1, 0x17202E, 0xFFFFFF, 0xD3DAE5, 0xE0412F, false, 7, 0, 4, H, 0, 1, 55, G, 7, Grain::brushed, 12},
    {"Emerald", 0x38BC6A, 0x1B8543, 0xFFFFFF, 0x23984F, 0xEEF6F0, 0x15281B, 0xFFFFFF, 0xDDEFE2, 0xE0503C, false, 6, 0, 4, F, 0, 1, 45, S, 4, Grain::fine, 18},
    {"Obsidian", 0x34363C, 0x1A1B1F, 0xE8E9EC, 0x3D8BFD, 0x2B2D31, 0xE3E5E8, 0x43464D, 0x35383E, 0xE81123, true, 6, 0, 4, H, 0, 0, 20, P, 10, Grain::fine, 22},
    {"Pearl", 0xFAFAFC, 0xE1E4EA, 0x2A2E35, 0x4A7BD0, 0xF7F7F8, 0x23262B, 0xFFFFFF, 0xEBEDF0, 0xE0433A, false, 8, 0, 5, F, 1, 0, 60, P, 2, Grain::fine, 6},
    {"Copper", 0xC4824A, 0x8A4F22, 0xFFFFFF, 0xB8733C, 0xF6F0EA, 0x2B1E14, 0xFFFFFF, 0xF0E1D3, 0xE0493A, false, 5, 0, 3, H, 0, 1, 50, S, 12, Grain::brushed, 26},
    {"Lavender", 0xA89CE0, 0x7467B8, 0xFFFFFF, 0x7A6CC8, 0xF3F1FA, 0x211D33, 0xFFFFFF, 0xE6E2F6, 0xE04B6A, false, 9, 3, 6, F, 1, 0, 45, G, 3, Grain::fine, 12},
    {"Midnight", 0x24365E, 0x0E1830, 0xDCE6F5, 0x4C8DF6, 0x222C3E, 0xDDE4EE, 0x34415A, 0x29344A, 0xE0413A, true, 6, 0, 4, H, 0, 1, 30, G, 6, Grain::fine, 16},
    {"Olive", 0x8A9944, 0x5C6826, 0xFFFFFF, 0x6F7D2E, 0xF3F4EA, 0x23261A, 0xFFFFFF, 0xE8EAD6, 0xD9502E, false, 4, 0, 3, H, 0, 1, 40, S, 9, Grain::linen, 18},
    {"Rose", 0xE887A6, 0xC2557A, 0xFFFFFF, 0xD0628A, 0xFBF1F4, 0x2E1A22, 0xFFFFFF, 0xF6E2E9, 0xD93A4A, false, 10, 2, 6, F, 1, 1, 50, G, 3, Grain::fine, 14},
    {"Arctic", 0xCDEAF8, 0x93C8E6, 0x123047, 0x3A96CF, 0xF3F9FC, 0x16293A, 0xFFFFFF, 0xE2F0F8, 0xE0473D, false, 7, 0, 5, F, 0, 1, 60, P, 3, Grain::fine, 8},
    {"Sand", 0xE2CDA6, 0xBFA577, 0x3B2F1C, 0xA88A55, 0xFAF6EE, 0x2F2718, 0xFFFFFF, 0xF1E8D6, 0xD9503A, false, 5, 0, 4, F, 0, 1, 45, P, 10, Grain::linen, 14},
    {"Plum", 0x8C4B7C, 0x5A2650, 0xFFFFFF, 0x8E4A7E, 0xF5EEF3, 0x2A1826, 0xFFFFFF, 0xEDDFEA, 0xE2475A, false, 6, 0, 3, H, 0, 1, 45, S, 6, Grain::fine, 16},
    {"Cobalt", 0x2E6AE6, 0x0D3BA6, 0xFFFFFF, 0x1E5BD8, 0xEDF2FB, 0x141D30, 0xFFFFFF, 0xDCE6F8, 0xE5473A, false, 4, 0, 3, H, 0, 1, 50, S, 4, Grain::fine, 12},
    {"Forest", 0x3A6E46, 0x1C3D24, 0xF2F6F2, 0x3E7A4C, 0xEEF2EE, 0x18231A, 0xFFFFFF, 0xDDE7DE, 0xDA5238, false, 5, 0, 3, H, 0, 1, 35, S, 14, Grain::linen, 26},
    {"Sunset", 0xF59A52, 0xD9546A, 0xFFFFFF, 0xE2665A, 0xFCF3EF, 0x2F1B17, 0xFFFFFF, 0xF7E3DB, 0xC8323F, false, 8, 0, 5, F, 1, 1, 50, G, 4, Grain::fine, 20},
    {"Steel", 0x98A4B2, 0x66727F, 0xFFFFFF, 0x5E7C9A, 0xEEF0F2, 0x20262C, 0xFDFDFD, 0xDCE0E5, 0xD9483D, false, 3, 0, 2, H, 0, 1, 35, S, 16, Grain::brushed, 22},
    {"Mint", 0x8DDCBF, 0x4FB894, 0x0F3B2C, 0x34A07A, 0xF1FAF6, 0x14291F, 0xFFFFFF, 0xE0F3EA, 0xE0503F, false, 8, 0, 5, F, 0, 1, 55, P, 3, Grain::fine, 26},
    {"Burgundy", 0x8A2A40, 0x53101F, 0xFFFFFF, 0x9A2A44, 0xF5EDEF, 0x2A161B, 0xFFFFFF, 0xEDDCE1, 0xF0604A, false, 5, 0, 3, H, 0, 1, 45, G, 8, Grain::linen, 22},
    {"Ocean", 0x22A0D4, 0x0A5E8C, 0xFFFFFF, 0x1580B5, 0xECF4F8, 0x12232E, 0xFFFFFF, 0xD9EAF3, 0xE24B3A, false, 6, 0, 4, H, 0, 1, 50, S, 5, Grain::fine, 24},
    {"Ivory", 0xF8F3E4, 0xE2D8BE, 0x3E3524, 0xB59A5A, 0xFBF8F0, 0x2F291C, 0xFFFFFF, 0xF1EBDC, 0xD9503D, false, 7, 0, 5, F, 1, 0, 50, P, 6, Grain::linen, 10},
    {"Charcoal", 0x444444, 0x262626, 0xEDEDED, 0xF0A030, 0x333333, 0xE6E6E6, 0x4A4A4A, 0x3B3B3B, 0xE04028, true, 4, 0, 3, H, 0, 1, 20, P, 12, Grain::brushed, 18},
    {"Cherry", 0xE0455F, 0xA51E37, 0xFFFFFF, 0xC92A47, 0xFBEFF1, 0x2E161B, 0xFFFFFF, 0xF5DDE2, 0xFF8040, false, 7, 0, 4, F, 0, 1, 50, S, 4, Grain::fine, 14},
    {"Indigo", 0x4B49B0, 0x282673, 0xFFFFFF, 0x4B49B8, 0xEFEFF8, 0x1B1B30, 0xFFFFFF, 0xE0E0F2, 0xE0474F, false, 6, 0, 3, H, 0, 1, 50, G, 6, Grain::fine, 22},
    {"Aurora", 0x2EC0B0, 0x5B4FC4, 0xFFFFFF, 0x3F8FC0, 0xEEF3F6, 0x18222B, 0xFFFFFF, 0xDEE8EF, 0xE2475A, false, 9, 2, 6, F, 1, 1, 55, G, 5, Grain::linen, 28},
    {"Mocha", 0x7D5A40, 0x4B3224, 0xFAF4EE, 0x8B6446, 0xF4EFEA, 0x2B2119, 0xFFFFFF, 0xEADFD4, 0xE0513A, false, 5, 0, 3, H, 0, 1, 40, S, 12, Grain::brushed, 16},
};

// Turns one row into a full design. SkinDesign gives its colour and metric arrays no initial
// values and build_content() writes out all their slots, so a slot added to either enum must be
// assigned here, or an indeterminate value gets into the file. Some slots are computed from slots
// set further up, so the order of the assignments matters.
SkinDesign derive(const Seeds& s, int index) {
  SkinDesign k;
  k.name = s.name;
  // The row's position picks the grain sequence, and also the file's number and length, so moving
  // a row changes all three.
  k.seed = std::uint32_t(index + 1);
  k.grain = s.grain;
  k.grain_amplitude = s.amplitude;
  const Rgb top = hex(s.cap_top), bottom = hex(s.cap_bottom), cap_text = hex(s.cap_text);
  const Rgb accent = hex(s.accent), face = hex(s.face), ink = hex(s.ink);
  const Rgb btn_top = hex(s.btn_top), btn_bottom = hex(s.btn_bottom);
  // Amber's text 0x3A2508 has a luma of about 0.16, so its caption counts as light; Azure's white
  // text has 1.0, so its caption does not. This is separate from s.dark: for Azure both are false.
  const bool light_caption = luma(cap_text) < 0.5;  // dark text means a pale caption
  auto& c = k.colour;

  c[caption_active_top] = top;
  c[caption_active_bottom] = bottom;
  // Inactive: the same gradient drained of colour and pulled towards the face.
  c[caption_inactive_top] = mix(mix(top, grey_of(top), 0.7), face, s.dark ? 0.15 : 0.35);
  // The inactive text and frame are mixed from this slot, so it has to be set before them. In
  // Azure the red channel goes from 31 to 77 on its way to the grey 97, then to 125 on its way to
  // the face's 238.
  c[caption_inactive_bottom] = mix(mix(bottom, grey_of(bottom), 0.7), face, s.dark ? 0.1 : 0.3);
  c[caption_text_active] = cap_text;
  // Fading the text into the colour behind it lowers the contrast whether the text is light or
  // dark.
  c[caption_text_inactive] = mix(cap_text, c[caption_inactive_bottom], 0.35);
  // The glow has to stand out from the text: pale around dark text, deep around light text.
  c[caption_text_glow] = light_caption ? lighten(top, 0.7) : darken(bottom, 0.55);
  c[frame_active] = mix(bottom, top, 0.3);
  c[frame_inactive] = mix(c[caption_inactive_bottom], c[caption_inactive_top], 0.3);
  c[frame_outline] = darken(bottom, light_caption ? 0.35 : 0.5);
  c[frame_highlight] = lighten(top, 0.45);

  const Rgb mid = mix(top, bottom, 0.5);
  // At rest the caption buttons differ a little from the middle of the caption gradient, darker on
  // a pale caption and lighter on the others. Hot is lighter and pressed is darker in both cases.
  c[capbtn_face] = light_caption ? darken(mid, 0.04) : lighten(mid, 0.06);
  c[capbtn_hot] = light_caption ? lighten(mid, 0.45) : lighten(mid, 0.28);
  c[capbtn_pressed] = darken(mid, 0.28);
  // The close button matches its neighbours at rest and takes its own colour when hot or pressed.
  c[close_face] = c[capbtn_face];
  c[close_hot] = hex(s.close_hot);
  c[close_pressed] = darken(hex(s.close_hot), 0.3);
  c[capbtn_glyph] = cap_text;
  c[capbtn_glyph_inactive] = c[caption_text_inactive];
  c[capbtn_border] = darken(bottom, light_caption ? 0.25 : 0.4);

  c[background] = face;
  c[text] = ink;
  c[button_top] = btn_top;
  c[button_bottom] = btn_bottom;
  // The light skins' button tops are white or nearly so and cannot get visibly lighter, so hot
  // shows as a tint of the accent. A dark top has room to be lightened.
  c[button_hot_top] = s.dark ? lighten(btn_top, 0.1) : mix(btn_top, accent, 0.06);
  c[button_hot_bottom] = s.dark ? mix(btn_bottom, accent, 0.18) : mix(btn_bottom, accent, 0.22);
  // Top and bottom swap their sources here, which turns the gradient over: Azure's red channel
  // runs from 168 down to 218 when pressed, against 255 down to 225 at rest.
  c[button_pressed_top] = s.dark ? darken(btn_bottom, 0.2) : mix(btn_bottom, accent, 0.32);
  c[button_pressed_bottom] = s.dark ? darken(btn_top, 0.1) : mix(btn_top, accent, 0.18);
  c[button_disabled] = mix(face, btn_bottom, 0.5);
  // The share of ink sets how far a line stands out from the face. The disabled border takes 0.2,
  // less than either value here, so it stays the weaker one.
  c[button_border] = mix(face, ink, s.dark ? 0.3 : 0.4);
  c[button_border_hot] = accent;
  c[button_border_pressed] = darken(accent, 0.25);
  c[button_border_disabled] = mix(face, ink, 0.2);
  c[button_border_default] = accent;
  c[button_text] = ink;
  c[button_text_disabled] = mix(face, ink, 0.42);
  c[focus_ring] = mix(accent, ink, 0.25);

  c[edit_border] = mix(face, ink, s.dark ? 0.32 : 0.36);
  // Reads edit_border, so it must come after it. The result lies between the resting border and
  // the accent used for focus.
  c[edit_border_hot] = mix(accent, c[edit_border], 0.45);
  c[edit_border_focus] = accent;
  // On a dark skin the box is darker than the face around it: Obsidian's red channel goes from 43
  // to 30.
  c[edit_background] = s.dark ? darken(face, 0.3) : Rgb{255, 255, 255};
  c[edit_text] = ink;

  // Glass: a lighter tint of the caption leaning to the accent. Light skins get the
  // white halo with dark text over it, dark skins a dark halo under light text.
  if (s.dark) c[aero_tint] = lighten(mix(top, accent, 0.4), 0.3);
  else if (light_caption) c[aero_tint] = lighten(mix(top, accent, 0.45), 0.25);
  else c[aero_tint] = lighten(mix(top, accent, 0.3), 0.3);
  c[aero_glow] = s.dark ? darken(bottom, 0.5) : Rgb{255, 255, 255};

  auto& m = k.metric;
  m[corner_radius] = std::int16_t(s.corner);
  m[bottom_radius] = std::int16_t(s.bottom);
  m[button_radius] = std::int16_t(s.btn_radius);
  m[capbtn_style] = std::int16_t(s.style);
  // Hanging buttons touch each other, with a gap of 0 and a much wider close button. Floating ones
  // are nearly equal in width and stand 3 apart. The four sizes belong together, so change them as
  // a set.
  m[capbtn_width] = s.style == H ? 26 : 20;
  m[capbtn_close_width] = s.style == H ? 42 : 22;
  m[capbtn_height] = s.style == H ? 18 : 17;
  m[capbtn_gap] = s.style == H ? 0 : 3;
  m[caption_align] = std::int16_t(s.align);
  m[caption_bold] = std::int16_t(s.bold);
  m[caption_gloss] = std::int16_t(s.gloss);
  m[caption_text_effect] = std::int16_t(s.effect);
  // A value above 0 also gives enabled buttons the engraved line in button_label(), so 0 would
  // remove both effects.
  m[button_gloss] = std::int16_t(s.dark ? 15 : 45);
  m[texture_strength] = std::int16_t(s.grain_strength);
  m[aero_strength] = s.dark ? 90 : (light_caption ? 85 : 75);
  return k;
}

// Without this check builtin_skins() would read past the end of a table that is too short, and
// would silently drop the extra rows of one that is too long.
static_assert(std::size(kSeeds) == kSkinCount,
              "one design for each skin of resources/skins/builtin_skins.inc");

}  // namespace

// Keeps the order of kSeeds, so element i belongs with kSkinLengths[i].
std::vector<SkinDesign> builtin_skins() {
  std::vector<SkinDesign> out;
  for (int i = 0; i < kSkinCount; ++i) out.push_back(derive(kSeeds[i], i));
  return out;
}

}  // namespace qskin::gen
