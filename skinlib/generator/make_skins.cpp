// Writes the built-in skins: make_skins OUTPUT_DIR
// Each file is checked by reading it back with the library's own reader.
#include <cstdio>
#include <fstream>
#include <string>

#include "../format/skin_format.h"
#include "palettes.h"
#include "skin_writer.h"

// Stops at the first failure with status 1, or with 2 for a wrong argument count. Files written
// before that stay on disk.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  const auto skins = qskin::gen::builtin_skins();
  for (int i = 0; i < qskin::gen::kSkinCount; ++i) {
    // Design and length are paired by index. An empty result means that no usable stream was made,
    // or that even the file without a texture is longer than the length.
    const auto bytes = qskin::gen::make_skin_file(skins[i], qskin::gen::kSkinLengths[i]);
    if (bytes.empty()) {
      std::fprintf(stderr, "skin %d (%s): cannot fit %zu bytes\n", i + 1, skins[i].name.c_str(),
                   qskin::gen::kSkinLengths[i]);
      return 1;
    }
    qskin::Theme theme;
    // Theme has no initialisers, so its texture pointer is indeterminate until this call sets it
    // to none.
    qskin::set_defaults(theme);
    const qskin::Status st = qskin::load(bytes.data(), bytes.size(), theme);
    if (st != qskin::Status::ok) {
      std::fprintf(stderr, "skin %d: reads back as %s\n", i + 1, qskin::status_name(st));
      return 1;
    }
    char name[32];
    std::snprintf(name, sizeof name, "skin%02d.she", i + 1);
    const std::string path = dir + "/" + name;
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!f) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s  %-9s %6zu bytes, texture %ux%u\n", name, theme.name, bytes.size(),
                theme.texture_width, theme.texture_height);
    // The texture belongs to theme, which has no destructor, so each pass has to free its own.
    qskin::release(theme);
  }
  return 0;
}
