// Writes the applied built-in skin's content, unpacked from its file in the given folder, for
// the Linux program to carry beside the file: its first frame then has nothing to unpack.
// A skin that cannot be read gives an empty file, and the program reads the skin file itself,
// as it would without this.
//
//   unpack_applied_skin <skin folder> <output file>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <fstream>
#include <string>
#include <vector>

#include "skin/builtin_skins.h"
#include "skinlib/format/skin_format.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: unpack_applied_skin <skin folder> <output file>\n");
    return 2;
  }
  char name[16];
  std::snprintf(name, sizeof name, "/skin%02d.she", quorvel::kAppliedSkinNumber);
  std::ifstream in(std::string(argv[1]) + name, std::ios::binary);
  const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in),
                                       std::istreambuf_iterator<char>()};
  std::uint8_t* content = nullptr;
  std::size_t size = 0;
  if (qskin::unpack(file.data(), file.size(), &content, &size) == qskin::Status::ok) {
    qskin::Theme theme;
    qskin::set_defaults(theme);
    if (qskin::parse_content(content, size, theme) != qskin::Status::ok) size = 0;
    qskin::release(theme);
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(content), static_cast<std::streamsize>(size));
  std::free(content);
  out.close();
  if (!out) {
    std::fprintf(stderr, "unpack_applied_skin: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
