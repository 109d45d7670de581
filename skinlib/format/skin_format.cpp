#include "skin_format.h"

#include <lzma.h>

#include <cstdlib>
#include <cstring>

namespace qskin {
namespace {

constexpr std::uint8_t kMagic[4] = {0x2E, 0x53, 0x48, 0x45};
constexpr std::uint8_t kVersion[2] = {0x00, 0x03};
constexpr std::uint8_t kContentMagic[4] = {'Q', 'S', 'K', 'N'};
// Decoder memory: the 8 MiB dictionary plus the coder's own state.
constexpr std::uint64_t kMemLimit = 16u << 20;

constexpr MetricInfo kMetrics[] = {
    {"corner_radius", 0, 12, 6},
    {"bottom_radius", 0, 12, 0},
    {"button_radius", 0, 10, 3},
    {"capbtn_width", 12, 48, 24},
    {"capbtn_close_width", 12, 64, 38},
    {"capbtn_height", 10, 40, 18},
    {"capbtn_style", 0, 1, capbtn_hanging},
    {"capbtn_gap", 0, 8, 1},
    {"caption_align", 0, 1, 0},
    {"caption_bold", 0, 1, 1},
    {"caption_gloss", 0, 100, 40},
    {"caption_text_effect", 0, 2, text_shadow},
    {"button_gloss", 0, 100, 45},
    {"texture_strength", 0, 64, 0},
    {"aero_strength", 0, 100, 70},
};

// One row for each slot: a slot added without its row would read as zeros.
static_assert(sizeof kMetrics / sizeof kMetrics[0] == metric_count);

constexpr const char* kColourNames[] = {
    "caption_active_top", "caption_active_bottom", "caption_inactive_top",
    "caption_inactive_bottom", "caption_text_active", "caption_text_inactive",
    "caption_text_glow", "frame_active", "frame_inactive", "frame_outline",
    "frame_highlight", "capbtn_face", "capbtn_hot", "capbtn_pressed", "close_face",
    "close_hot", "close_pressed", "capbtn_glyph", "capbtn_glyph_inactive", "capbtn_border",
    "background", "text", "button_top", "button_bottom", "button_hot_top",
    "button_hot_bottom", "button_pressed_top", "button_pressed_bottom", "button_disabled",
    "button_border", "button_border_hot", "button_border_pressed", "button_border_disabled",
    "button_border_default", "button_text", "button_text_disabled", "focus_ring",
    "edit_border", "edit_border_hot", "edit_border_focus", "edit_background", "edit_text",
    "aero_tint", "aero_glow",
};
static_assert(sizeof kColourNames / sizeof kColourNames[0] == colour_count);

// A quiet steel-blue look for any slot a skin leaves out.
constexpr Rgb kFallback[] = {
    {0x3A, 0x5F, 0x95}, {0x24, 0x41, 0x6E}, {0x8C, 0x9A, 0xAE}, {0x74, 0x82, 0x96},
    {0xFF, 0xFF, 0xFF}, {0xE4, 0xE8, 0xEE}, {0x10, 0x20, 0x38},
    {0x2A, 0x4A, 0x7A}, {0x80, 0x8C, 0x9E}, {0x14, 0x24, 0x3C}, {0x6E, 0x90, 0xC0},
    {0x30, 0x52, 0x84}, {0x4E, 0x74, 0xAC}, {0x1C, 0x34, 0x5C}, {0x30, 0x52, 0x84},
    {0xD8, 0x3C, 0x30}, {0x9C, 0x22, 0x1A}, {0xFF, 0xFF, 0xFF}, {0xD0, 0xD6, 0xDE},
    {0x1A, 0x2E, 0x4E},
    {0xEC, 0xEF, 0xF3}, {0x1E, 0x24, 0x2C},
    {0xFC, 0xFD, 0xFE}, {0xDE, 0xE4, 0xEC}, {0xF2, 0xF8, 0xFF}, {0xCC, 0xDE, 0xF4},
    {0xBE, 0xCC, 0xDE}, {0xD6, 0xE0, 0xEC}, {0xE6, 0xE8, 0xEB},
    {0x8A, 0x98, 0xAA}, {0x4A, 0x7C, 0xC0}, {0x36, 0x5A, 0x8E}, {0xB8, 0xBE, 0xC6},
    {0x3A, 0x6C, 0xB4}, {0x1A, 0x22, 0x2E}, {0x98, 0x9E, 0xA6}, {0x3A, 0x6C, 0xB4},
    {0x9A, 0xA6, 0xB6}, {0x6A, 0x8E, 0xC0}, {0x3A, 0x6C, 0xB4}, {0xFF, 0xFF, 0xFF},
    {0x14, 0x18, 0x20},
    {0x6C, 0x9C, 0xD8}, {0xFF, 0xFF, 0xFF},
};
static_assert(sizeof kFallback / sizeof kFallback[0] == colour_count);

std::uint16_t get16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t get32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool tag_is(const std::uint8_t* p, const char (&tag)[5]) { return std::memcmp(p, tag, 4) == 0; }

Status parse_name(const std::uint8_t* p, std::size_t n, char* out) {
  if (n == 0 || n > kMaxNameBytes) return Status::bad_value;
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] < 0x20 || p[i] == 0x7F) return Status::bad_value;
  std::memcpy(out, p, n);
  out[n] = '\0';
  return Status::ok;
}

Status parse_colours(const std::uint8_t* p, std::size_t n, Rgb* out) {
  if (n % 4 != 0) return Status::bad_content;
  for (std::size_t i = 0; i < n; i += 4) {
    // Slots this reader does not know come from newer skins: skip them.
    if (p[i] < colour_count) out[p[i]] = Rgb{p[i + 1], p[i + 2], p[i + 3]};
  }
  return Status::ok;
}

Status parse_metrics(const std::uint8_t* p, std::size_t n, std::int16_t* out) {
  if (n % 4 != 0) return Status::bad_content;
  for (std::size_t i = 0; i < n; i += 4) {
    if (p[i] >= metric_count) continue;
    const auto v = static_cast<std::int16_t>(get16(p + i + 2));
    const MetricInfo& info = kMetrics[p[i]];
    if (v < info.min || v > info.max) return Status::bad_value;
    out[p[i]] = v;
  }
  return Status::ok;
}

struct TextureView {
  std::uint16_t width = 0, height = 0;
  const std::uint8_t* pixels = nullptr;
};

Status parse_texture(const std::uint8_t* p, std::size_t n, TextureView& out) {
  if (n < 6) return Status::bad_content;
  const std::uint16_t w = get16(p), h = get16(p + 2);
  if (p[4] != 0 || p[5] != 0) return Status::bad_value;  // kind: only grain so far
  if (w == 0 || h == 0 || w > kMaxTextureSide || h > kMaxTextureSide) return Status::bad_value;
  const std::uint32_t pixels = static_cast<std::uint32_t>(w) * h;
  if (pixels > kMaxTexturePixels) return Status::bad_value;
  if (n - 6 != pixels) return Status::bad_content;
  out = TextureView{w, h, p + 6};
  return Status::ok;
}

}  // namespace

const char* status_name(Status s) {
  switch (s) {
    case Status::ok: return "ok";
    case Status::null_input: return "null_input";
    case Status::too_short: return "too_short";
    case Status::bad_magic: return "bad_magic";
    case Status::bad_version: return "bad_version";
    case Status::bad_properties: return "bad_properties";
    case Status::bad_size: return "bad_size";
    case Status::out_of_memory: return "out_of_memory";
    case Status::lzma_error: return "lzma_error";
    case Status::truncated: return "truncated";
    case Status::bad_content: return "bad_content";
    case Status::bad_value: return "bad_value";
    case Status::missing_name: return "missing_name";
  }
  return "unknown";
}

const MetricInfo& metric_info(Metric m) { return kMetrics[m < metric_count ? m : 0]; }

const char* colour_name(Colour c) { return c < colour_count ? kColourNames[c] : "?"; }

void set_defaults(Theme& t) {
  std::memset(t.name, 0, sizeof t.name);
  for (int i = 0; i < colour_count; ++i) t.colour[i] = kFallback[i];
  for (int i = 0; i < metric_count; ++i) t.metric[i] = kMetrics[i].fallback;
  t.texture_width = t.texture_height = 0;
  t.texture = nullptr;
}

void release(Theme& t) {
  std::free(t.texture);
  t.texture = nullptr;
  t.texture_width = t.texture_height = 0;
}

void move_theme(Theme& dst, Theme& src) {
  if (&dst == &src) return;
  release(dst);
  dst = src;
  set_defaults(src);
}

Status unpack(const void* data, std::size_t size, std::uint8_t** out, std::size_t* out_size) {
  *out = nullptr;
  *out_size = 0;
  if (data == nullptr) return Status::null_input;
  if (size < kHeaderSize) return Status::too_short;
  const auto* p = static_cast<const std::uint8_t*>(data);
  if (std::memcmp(p, kMagic, 4) != 0) return Status::bad_magic;
  if (std::memcmp(p + 4, kVersion, 2) != 0) return Status::bad_version;
  if (p[10] != kLzmaProperties || get32(p + 11) != kDictionarySize) return Status::bad_properties;
  const std::uint32_t content_size = get32(p + 6);
  if (content_size == 0 || content_size > kMaxContentSize) return Status::bad_size;

  // The stream is headerless; rebuild the 13-byte .lzma header with the known size so
  // the decoder stops at exactly that many bytes and ignores whatever follows.
  std::uint8_t header[13];
  header[0] = kLzmaProperties;
  std::memcpy(header + 1, p + 11, 4);
  for (int i = 0; i < 8; ++i)
    header[5 + i] = i < 4 ? static_cast<std::uint8_t>(content_size >> (8 * i)) : 0;

  auto* buffer = static_cast<std::uint8_t*>(std::malloc(content_size));
  if (buffer == nullptr) return Status::out_of_memory;

  lzma_stream strm = LZMA_STREAM_INIT;
  if (lzma_alone_decoder(&strm, kMemLimit) != LZMA_OK) {
    std::free(buffer);
    return Status::out_of_memory;
  }
  strm.next_out = buffer;
  strm.avail_out = content_size;
  strm.next_in = header;
  strm.avail_in = sizeof header;
  lzma_ret ret = lzma_code(&strm, LZMA_RUN);
  if (ret == LZMA_OK && strm.avail_in == 0) {
    strm.next_in = p + kHeaderSize;
    strm.avail_in = size - kHeaderSize;
    ret = lzma_code(&strm, LZMA_FINISH);
  }
  const bool complete = ret == LZMA_STREAM_END && strm.avail_out == 0;
  lzma_end(&strm);
  if (!complete) {
    std::free(buffer);
    if (ret == LZMA_MEM_ERROR || ret == LZMA_MEMLIMIT_ERROR) return Status::out_of_memory;
    if (ret == LZMA_BUF_ERROR || ret == LZMA_OK) return Status::truncated;
    return Status::lzma_error;
  }
  *out = buffer;
  *out_size = content_size;
  return Status::ok;
}

Status parse_content(const std::uint8_t* data, std::size_t size, Theme& t) {
  if (data == nullptr) return Status::null_input;
  if (size < kContentHeaderSize) return Status::bad_content;
  if (std::memcmp(data, kContentMagic, 4) != 0) return Status::bad_content;
  // A newer minor version only adds records; a newer major one changes their meaning.
  if (data[4] != kContentMajor) return Status::bad_version;

  Theme parsed;
  set_defaults(parsed);
  TextureView texture;
  bool have_name = false;

  std::size_t pos = kContentHeaderSize;
  while (pos < size) {
    if (size - pos < kRecordHeaderSize) return Status::bad_content;
    const std::uint8_t* rec = data + pos;
    const std::uint32_t len = get32(rec + 4);
    if (len > size - pos - kRecordHeaderSize) return Status::bad_content;
    const std::uint8_t* body = rec + kRecordHeaderSize;
    Status s = Status::ok;
    if (tag_is(rec, "NAME")) {
      s = parse_name(body, len, parsed.name);
      have_name = s == Status::ok;
    } else if (tag_is(rec, "COLR")) {
      s = parse_colours(body, len, parsed.colour);
    } else if (tag_is(rec, "METR")) {
      s = parse_metrics(body, len, parsed.metric);
    } else if (tag_is(rec, "TXTR")) {
      s = parse_texture(body, len, texture);
    }
    if (s != Status::ok) return s;
    pos += kRecordHeaderSize + len;
  }
  if (!have_name) return Status::missing_name;

  if (texture.pixels != nullptr) {
    const std::size_t n = static_cast<std::size_t>(texture.width) * texture.height;
    parsed.texture = static_cast<std::uint8_t*>(std::malloc(n));
    if (parsed.texture == nullptr) return Status::out_of_memory;
    std::memcpy(parsed.texture, texture.pixels, n);
    parsed.texture_width = texture.width;
    parsed.texture_height = texture.height;
  }
  move_theme(t, parsed);
  return Status::ok;
}

Status load(const void* data, std::size_t size, Theme& t) {
  std::uint8_t* content = nullptr;
  std::size_t content_size = 0;
  Status s = unpack(data, size, &content, &content_size);
  if (s != Status::ok) return s;
  s = parse_content(content, content_size, t);
  std::free(content);
  return s;
}

}  // namespace qskin
