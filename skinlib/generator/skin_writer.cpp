/*
 * Turns a SkinDesign into the bytes of a .she file. make_skin_file() drives the rest: for each
 * texture height it tries, build_content() lays out the records and draws the grain, compress()
 * packs them into a bare LZMA stream, and wrap() puts the container header in front. The functions
 * share no state and hand byte vectors along; an empty one from compress() or make_skin_file()
 * means failure. Numbers are written low byte first whatever the host's order, and the grain is
 * seeded by the design, so a design gives the same content everywhere.
 */
#include "skin_writer.h"

#include <lzma.h>

#include <algorithm>

namespace qskin::gen {
namespace {

void put16(std::vector<std::uint8_t>& v, std::uint32_t x) {
  v.push_back(static_cast<std::uint8_t>(x));
  v.push_back(static_cast<std::uint8_t>(x >> 8));
}

void put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
  put16(v, x & 0xFFFF);
  put16(v, x >> 16);
}

// Copies exactly four characters of tag, without a terminator. The length counts the body alone,
// not these eight bytes.
void record(std::vector<std::uint8_t>& v, const char* tag, const std::vector<std::uint8_t>& body) {
  v.insert(v.end(), tag, tag + 4);
  put32(v, static_cast<std::uint32_t>(body.size()));
  v.insert(v.end(), body.begin(), body.end());
}

// xorshift32: fixed, portable sequence so the files never depend on the host's rand().
struct Rng {
  // Must not be 0: shifts and xors turn zero into zero, so each number after it would be 0 too.
  std::uint32_t s;
  std::uint32_t next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  // The mean of two even draws, so values near 0 are common and the ends rare. With amplitude 10
  // both draws lie in 0 to 20, and their mean less 10 in -10 to 10. Each call uses up two numbers,
  // so one call more or less changes all the grain after it.
  int symmetric(int amplitude) {  // triangular in [-amplitude, amplitude]
    const int span = 2 * amplitude + 1;
    const int a = static_cast<int>(next() % static_cast<std::uint32_t>(span));
    const int b = static_cast<int>(next() % static_cast<std::uint32_t>(span));
    return (a + b) / 2 - amplitude;
  }
};

std::uint8_t clamp_byte(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

std::vector<std::uint8_t> make_grain(const SkinDesign& design, std::uint16_t width,
                                     std::uint16_t height) {
  // The product wraps at 32 bits and sets neighbouring seeds far apart; seed 1 starts at
  // 0x3C6EF36A.
  Rng rng{design.seed * 2654435761u + 0x9E3779B9u};
  const int amp = std::max(1, design.grain_amplitude);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height);
  // Carried from row to row, while run restarts in each row. The height just ends the loop, so a
  // shorter grain equals the top rows of a taller one.
  std::vector<int> column(width, 0);
  for (int y = 0; y < height; ++y) {
    int run = 0;
    for (int x = 0; x < width; ++x) {
      int v = 0;
      switch (design.grain) {
        case Grain::fine:
          v = rng.symmetric(amp);
          break;
        case Grain::brushed:
          // Long horizontal strokes: a leaky running value plus a little fresh noise.
          run = (run * 3 + rng.symmetric(amp) * 2) / 4;
          // run stays within twice amp, because at that limit (3 * 2 + 2) * amp / 4 is 2 * amp
          // again.
          v = run + rng.symmetric(amp / 3 + 1);
          break;
        case Grain::linen:
          // Weave: row and column threads crossing, each with its own noise.
          column[x] = (column[x] + rng.symmetric(amp)) / 2;
          run = (run + rng.symmetric(amp)) / 2;
          // A checkerboard: odd squares show the column's thread, even ones the row's.
          v = ((x + y) & 1 ? column[x] : run) + rng.symmetric(amp / 4 + 1);
          break;
      }
      out[static_cast<std::size_t>(y) * width + x] = clamp_byte(128 + v);
    }
  }
  return out;
}

std::vector<std::uint8_t> build_content(const SkinDesign& design, std::uint16_t texture_width,
                                        std::uint16_t texture_height) {
  std::vector<std::uint8_t> v = {'Q', 'S', 'K', 'N', kContentMajor, kContentMinor, 0, 0};
  record(v, "NAME", std::vector<std::uint8_t>(design.name.begin(), design.name.end()));

  std::vector<std::uint8_t> colours;
  for (int i = 0; i < colour_count; ++i) {
    colours.push_back(static_cast<std::uint8_t>(i));
    colours.push_back(design.colour[i].r);
    colours.push_back(design.colour[i].g);
    colours.push_back(design.colour[i].b);
  }
  record(v, "COLR", colours);

  std::vector<std::uint8_t> metrics;
  for (int i = 0; i < metric_count; ++i) {
    metrics.push_back(static_cast<std::uint8_t>(i));
    metrics.push_back(0);
    // The cast keeps the two's complement bits, so a negative metric is stored intact.
    put16(metrics, static_cast<std::uint16_t>(design.metric[i]));
  }
  record(v, "METR", metrics);

  // A zero side leaves the whole record out; make_skin_file() uses this for its smallest file.
  if (texture_width > 0 && texture_height > 0) {
    std::vector<std::uint8_t> body;
    put16(body, texture_width);
    put16(body, texture_height);
    body.push_back(0);  // kind: grain
    body.push_back(0);
    const auto grain = make_grain(design, texture_width, texture_height);
    body.insert(body.end(), grain.begin(), grain.end());
    record(v, "TXTR", body);
  }
  return v;
}

std::vector<std::uint8_t> compress(const std::vector<std::uint8_t>& content) {
  lzma_options_lzma opt;
  if (lzma_lzma_preset(&opt, 6)) return {};
  opt.dict_size = kDictionarySize;
  // These three make up the properties byte: (2 * 5 + 0) * 9 + 3 = 93, which is 0x5D. Changing one
  // without kLzmaProperties fails the comparison below.
  opt.lc = 3;
  opt.lp = 0;
  opt.pb = 2;
  lzma_stream strm = LZMA_STREAM_INIT;
  if (lzma_alone_encoder(&strm, &opt) != LZMA_OK) return {};
  std::vector<std::uint8_t> out(content.size() + content.size() / 2 + 4096);
  strm.next_in = content.data();
  strm.avail_in = content.size();
  strm.next_out = out.data();
  strm.avail_out = out.size();
  // All the input goes in at once, so any result but LZMA_STREAM_END, such as a full output
  // buffer, counts as failure.
  const lzma_ret ret = lzma_code(&strm, LZMA_FINISH);
  const std::size_t produced = out.size() - strm.avail_out;
  lzma_end(&strm);
  if (ret != LZMA_STREAM_END || produced < 13) return {};
  // The .lzma header: properties, dictionary size, then "size unknown".
  const std::uint8_t expected[5] = {kLzmaProperties, 0x00, 0x00, 0x80, 0x00};
  if (!std::equal(expected, expected + 5, out.begin())) return {};
  // Drops the 5 bytes just compared and the 8 of the unknown size; wrap() writes the real size
  // instead.
  return std::vector<std::uint8_t>(out.begin() + 13, out.begin() + static_cast<long>(produced));
}

std::vector<std::uint8_t> wrap(const std::vector<std::uint8_t>& content,
                               const std::vector<std::uint8_t>& stream) {
  std::vector<std::uint8_t> v = {0x2E, 0x53, 0x48, 0x45, 0x00, 0x03};
  put32(v, static_cast<std::uint32_t>(content.size()));
  v.push_back(kLzmaProperties);
  put32(v, kDictionarySize);
  v.insert(v.end(), stream.begin(), stream.end());
  return v;
}

std::vector<std::uint8_t> make_skin_file(const SkinDesign& design, std::size_t length) {
  auto file_for = [&](std::uint16_t rows) {
    const auto content = build_content(design, rows ? kTextureWidth : 0, rows);
    const auto stream = compress(content);
    if (stream.empty() || content.size() > kMaxContentSize) return std::vector<std::uint8_t>{};
    return wrap(content, stream);
  };
  // The stream grows with the texture's height: find the tallest one that still fits.
  std::vector<std::uint8_t> best = file_for(0);
  // If the file does not fit without a texture, no height can help.
  if (best.empty() || best.size() > length) return {};
  int lo = 1, hi = kMaxTextureSide;
  while (lo <= hi) {
    // At most ten tries cover 1 to 512. A file replaces best just when it fits, so the result
    // stays within length even if a taller texture happens to pack smaller.
    const int mid = (lo + hi) / 2;
    auto f = file_for(static_cast<std::uint16_t>(mid));
    if (!f.empty() && f.size() <= length) {
      best = std::move(f);
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  // best is no longer than length here, so this can pad but not cut. unpack() ignores what follows
  // the stream.
  best.resize(length, 0);
  return best;
}

}  // namespace qskin::gen
