// Helpers shared by the reader's unit tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "format/skin_format.h"
#include "generator/skin_writer.h"

namespace qskin::test {

// A theme that releases its texture when it goes out of scope.
struct OwnedTheme : Theme {
  OwnedTheme() { set_defaults(*this); }
  ~OwnedTheme() { release(*this); }
  OwnedTheme(const OwnedTheme&) = delete;
  OwnedTheme& operator=(const OwnedTheme&) = delete;
};

// Runs the reader on a heap block of exactly the input's size, so that a read past the
// end is caught by the address sanitizer instead of landing in the vector's slack.
inline Status load_exact(const std::vector<std::uint8_t>& bytes, Theme& t) {
  std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[bytes.size() ? bytes.size() : 1]);
  if (!bytes.empty()) std::memcpy(copy.get(), bytes.data(), bytes.size());
  return load(copy.get(), bytes.size(), t);
}

inline Status parse_exact(const std::vector<std::uint8_t>& bytes, Theme& t) {
  std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[bytes.size() ? bytes.size() : 1]);
  if (!bytes.empty()) std::memcpy(copy.get(), bytes.data(), bytes.size());
  return parse_content(copy.get(), bytes.size(), t);
}

// A small valid skin: fallback colours, two changed, a 4x3 texture.
inline gen::SkinDesign small_design() {
  gen::SkinDesign s;
  s.name = "Fixture";
  Theme d;
  set_defaults(d);
  for (int i = 0; i < colour_count; ++i) s.colour[i] = d.colour[i];
  for (int i = 0; i < metric_count; ++i) s.metric[i] = d.metric[i];
  s.colour[caption_active_top] = Rgb{1, 2, 3};
  s.colour[aero_glow] = Rgb{250, 251, 252};
  s.metric[corner_radius] = 9;
  return s;
}

inline std::vector<std::uint8_t> small_content() { return gen::build_content(small_design(), 4, 3); }

inline std::vector<std::uint8_t> small_file() {
  const auto content = small_content();
  return gen::wrap(content, gen::compress(content));
}

inline void put32(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = std::uint8_t(x >> (8 * i));
}

// Content header followed by the given records (tag + body each).
struct Rec {
  const char* tag;
  std::vector<std::uint8_t> body;
};
inline std::vector<std::uint8_t> content_of(std::initializer_list<Rec> recs,
                                            std::uint8_t major = kContentMajor) {
  std::vector<std::uint8_t> v = {'Q', 'S', 'K', 'N', major, 0, 0, 0};
  for (const Rec& r : recs) {
    v.insert(v.end(), r.tag, r.tag + 4);
    const auto n = std::uint32_t(r.body.size());
    for (int i = 0; i < 4; ++i) v.push_back(std::uint8_t(n >> (8 * i)));
    v.insert(v.end(), r.body.begin(), r.body.end());
  }
  return v;
}

inline std::vector<std::uint8_t> bytes_of(const char* s) {
  return std::vector<std::uint8_t>(s, s + std::strlen(s));
}

}  // namespace qskin::test
