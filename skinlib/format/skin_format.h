// Reader of .she skin files: container check, LZMA unpacking and the theme content.
// Portable on purpose (no windows.h) so the same code is unit-tested on the build host.
// Nothing here throws or uses the C++ runtime beyond malloc/free: the DLL is tiny.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qskin {

// Container header: ".SHE", 00 03, decoded size (u32 LE), LZMA properties 5D + 8 MiB.
inline constexpr std::size_t kHeaderSize = 15;
inline constexpr std::uint32_t kMaxContentSize = 1u << 20;
inline constexpr std::uint32_t kDictionarySize = 8u << 20;
inline constexpr std::uint8_t kLzmaProperties = 0x5D;

// Content header: "QSKN", major, minor, two reserved bytes, then records.
inline constexpr std::uint8_t kContentMajor = 1;
inline constexpr std::uint8_t kContentMinor = 0;
inline constexpr std::size_t kContentHeaderSize = 8;
inline constexpr std::size_t kRecordHeaderSize = 8;
inline constexpr std::size_t kMaxNameBytes = 63;
inline constexpr std::uint16_t kMaxTextureSide = 512;
inline constexpr std::uint32_t kMaxTexturePixels = 256u * 1024u;

enum class Status {
  ok,
  null_input,
  too_short,
  bad_magic,
  bad_version,
  bad_properties,
  bad_size,        // decoded size zero or above kMaxContentSize
  out_of_memory,
  lzma_error,      // corrupt LZMA data
  truncated,       // LZMA stream ends before the announced size
  bad_content,     // content header or record framing broken
  bad_value,       // a record is well framed but holds a value out of range
  missing_name,
};

const char* status_name(Status s);

struct Rgb {
  std::uint8_t r, g, b;
  friend constexpr bool operator==(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
};

// Colour slots; files store the ids, so new slots only ever go at the end.
enum Colour : std::uint8_t {
  caption_active_top, caption_active_bottom, caption_inactive_top, caption_inactive_bottom,
  caption_text_active, caption_text_inactive, caption_text_glow,
  frame_active, frame_inactive, frame_outline, frame_highlight,
  capbtn_face, capbtn_hot, capbtn_pressed, close_face, close_hot, close_pressed,
  capbtn_glyph, capbtn_glyph_inactive, capbtn_border,
  background, text,
  button_top, button_bottom, button_hot_top, button_hot_bottom,
  button_pressed_top, button_pressed_bottom, button_disabled,
  button_border, button_border_hot, button_border_pressed, button_border_disabled,
  button_border_default, button_text, button_text_disabled, focus_ring,
  edit_border, edit_border_hot, edit_border_focus, edit_background, edit_text,
  aero_tint, aero_glow,
  colour_count
};

// Metric slots, same rule. Each has a range; a value outside it rejects the skin.
enum Metric : std::uint8_t {
  corner_radius, bottom_radius, button_radius,
  capbtn_width, capbtn_close_width, capbtn_height, capbtn_style, capbtn_gap,
  caption_align, caption_bold, caption_gloss, caption_text_effect,
  button_gloss, texture_strength, aero_strength,
  metric_count
};

enum CaptionButtonStyle : std::int16_t { capbtn_floating = 0, capbtn_hanging = 1 };
enum CaptionTextEffect : std::int16_t { text_plain = 0, text_shadow = 1, text_glow = 2 };

struct MetricInfo {
  const char* name;
  std::int16_t min, max, fallback;
};

const MetricInfo& metric_info(Metric m);
const char* colour_name(Colour c);

struct Theme {
  char name[kMaxNameBytes + 1];
  Rgb colour[colour_count];
  std::int16_t metric[metric_count];
  // Optional grain texture, 8-bit, 128 = neutral; tiled over the frame.
  std::uint16_t texture_width;
  std::uint16_t texture_height;
  std::uint8_t* texture;  // owned: malloc'd, released by release()
};

// Fills every slot with the fallback look; texture none; name empty.
void set_defaults(Theme& t);
void release(Theme& t);
// Moves src into dst (dst's old texture is released); src is left with defaults.
void move_theme(Theme& dst, Theme& src);

// Checks the 15-byte header and decodes the LZMA stream into a malloc'd buffer of
// exactly the announced size. Bytes after the end of the stream are ignored.
// On success *out owns the buffer (free with std::free) and *out_size is set.
Status unpack(const void* data, std::size_t size, std::uint8_t** out, std::size_t* out_size);

// Parses decoded content. On failure t is left untouched.
Status parse_content(const std::uint8_t* data, std::size_t size, Theme& t);

// unpack + parse_content; the caller's bytes are not referenced afterwards.
Status load(const void* data, std::size_t size, Theme& t);

}  // namespace qskin
