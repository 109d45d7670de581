// Writes .she skin files: content records, raw LZMA stream, exact file length.
#pragma once

#include "../format/skin_format.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qskin::gen {

enum class Grain : std::uint8_t { fine, brushed, linen };

struct SkinDesign {
  std::string name;
  Rgb colour[colour_count];
  std::int16_t metric[metric_count];
  Grain grain = Grain::fine;
  int grain_amplitude = 12;  // +/- around 128 before the renderer's strength scaling
  std::uint32_t seed = 1;
};

// The content bytes: header, NAME, COLR, METR and (when width*height > 0) TXTR.
std::vector<std::uint8_t> build_content(const SkinDesign& design, std::uint16_t texture_width,
                                        std::uint16_t texture_height);

// The grain texture alone, deterministic for (design.seed, grain, amplitude, size).
std::vector<std::uint8_t> make_grain(const SkinDesign& design, std::uint16_t width,
                                     std::uint16_t height);

// The LZMA1 stream of content, without the 13-byte .lzma header. Empty on failure.
std::vector<std::uint8_t> compress(const std::vector<std::uint8_t>& content);

// 15-byte container header followed by the stream; no padding.
std::vector<std::uint8_t> wrap(const std::vector<std::uint8_t>& content,
                               const std::vector<std::uint8_t>& stream);

// A complete file of exactly `length` bytes: the texture is sized so the stream fills
// as much of it as fits, the rest is zero padding. Empty if the length cannot be met.
std::vector<std::uint8_t> make_skin_file(const SkinDesign& design, std::size_t length);

inline constexpr std::uint16_t kTextureWidth = 256;

}  // namespace qskin::gen
