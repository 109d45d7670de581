// The exe's bytes by what they are: code and its tables (every section but the resources,
// headers included), and the carried data in the resource section, read from the PE
// resource directory. Prints Markdown; with --resident, prints only the bytes of carried
// data a start needs in memory (the library image, the applied skin, the banner, the icon,
// the manifest the loader reads).
//   bench_size <exe> [--markdown <file>] [--targets <file>]
//   bench_size <exe> --resident
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "skin/builtin_skins.h"

namespace {

// 300 KB read the strict way: 300,000 bytes, not 300 KiB.
constexpr std::uint32_t kCodeLimit = 300 * 1000;
// The resource type numbers that PE files use at the first level of the resource tree; Kind and
// Resident match Resource::type against them.
constexpr std::uint32_t kIconType = 3, kRcdataType = 10, kGroupIconType = 14, kVersionType = 16,
                        kManifestType = 24;

class Image {
 public:
  explicit Image(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  // Little-endian: the bytes 4D 5A read as 0x5A4D. A read past the end gives 0 instead of failing,
  // so Parse can follow offsets from the file without checking each one, and a short or empty file
  // fails its signature tests.
  std::uint32_t U16(std::size_t at) const { return at + 2 <= bytes_.size() ? bytes_[at] | bytes_[at + 1] << 8 : 0; }
  std::uint32_t U32(std::size_t at) const { return U16(at) | U16(at + 2) << 16; }
  std::size_t size() const { return bytes_.size(); }
  // A section name fills up to 8 bytes padded with zeros; a name of exactly 8 has no terminator,
  // hence the limit beside the zero test.
  std::string Name(std::size_t at) const {
    std::string name;
    for (std::size_t i = 0; i < 8 && at + i < bytes_.size() && bytes_[at + i] != 0; ++i) {
      name += static_cast<char>(bytes_[at + i]);
    }
    return name;
  }

 private:
  std::vector<std::uint8_t> bytes_;
};

// virtual_size is what the section holds in memory, raw_size what it takes in the file after
// alignment; rva and raw_offset are where it starts in each.
struct Section {
  std::string name;
  std::uint32_t virtual_size, rva, raw_size, raw_offset;
};

struct Resource {
  std::uint32_t type, id, size;  // id 0: a named resource
};

// rsrc points into this object's own sections: adding a section after it is set, or copying the
// Pe, would leave it pointing at the wrong place.
struct Pe {
  std::vector<Section> sections;
  std::vector<Resource> resources;
  std::uint32_t headers = 0;
  const Section* rsrc = nullptr;
};

// False means not a PE32 image. An image without a resource section still gives true, with rsrc
// null, so callers must test both.
bool Parse(const Image& image, Pe& pe) {
  if (image.U16(0) != 0x5A4D) return false;
  const std::uint32_t header = image.U32(0x3C);
  if (image.U32(header) != 0x4550) return false;
  const std::uint32_t count = image.U16(header + 6);
  const std::uint32_t optional_size = image.U16(header + 20);
  const std::size_t optional = header + 24;
  if (image.U16(optional) != 0x10B) return false;  // PE32
  pe.headers = image.U32(optional + 60);
  // In PE32 the data directories start 96 bytes into the optional header, 8 bytes each, and
  // resources are number 2: 96 + 16 = 112. PE32+ places them elsewhere, which is why the magic is
  // tested first.
  const std::uint32_t resource_rva = image.U32(optional + 96 + 2 * 8);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t at = optional + optional_size + i * 40;
    pe.sections.push_back({image.Name(at), image.U32(at + 8), image.U32(at + 12),
                           image.U32(at + 16), image.U32(at + 20)});
  }
  // A loop of its own, because push_back may move the sections and the pointer may be taken only
  // once they are all in.
  for (const Section& s : pe.sections) {
    if (resource_rva >= s.rva && resource_rva < s.rva + s.virtual_size) pe.rsrc = &s;
  }
  if (pe.rsrc == nullptr) return true;
  // Turns the directory's memory address into a file offset. With rva and resource_rva both 0x8000
  // and raw_offset 0x5000, base is 0x5000; offsets inside the tree count from here.
  const std::size_t base = pe.rsrc->raw_offset + (resource_rva - pe.rsrc->rva);
  // Three levels: type, name, language; entries with the top bit set lead to a directory.
  const auto entries = [&](std::uint32_t directory, auto&& visit) {
    const std::size_t at = base + directory;
    // The 16-byte directory header ends with two counts, named entries and numbered ones; the
    // 8-byte entries of both kinds follow in one run.
    const std::uint32_t n = image.U16(at + 12) + image.U16(at + 14);
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint32_t name = image.U32(at + 16 + i * 8);
      const std::uint32_t target = image.U32(at + 16 + i * 8 + 4);
      visit(name & 0x80000000u ? 0u : name, target);
    }
  };
  entries(0, [&](std::uint32_t type, std::uint32_t types) {
    entries(types & 0x7FFFFFFFu, [&](std::uint32_t id, std::uint32_t names) {
      // The language is dropped, so a resource carried in two languages is listed, and counted,
      // twice. The leaf's second field, at +4, is the data's size without padding.
      entries(names & 0x7FFFFFFFu, [&](std::uint32_t, std::uint32_t data) {
        pe.resources.push_back({type, id, image.U32(base + (data & 0x7FFFFFFFu) + 4)});
      });
    });
  });
  return true;
}

// The label is also the key main sums by: resources given the same text share one row.
std::string Kind(const Resource& r) {
  if (r.type == kRcdataType && r.id == QUORVEL_SKIN_LIBRARY_ID) return "carried skin library image (RCDATA 300)";
  if (r.type == kRcdataType && r.id >= QUORVEL_FIRST_SKIN_ID &&
      r.id < QUORVEL_FIRST_SKIN_ID + quorvel::kBuiltInSkinCount) {
    return "skins (RCDATA " + std::to_string(QUORVEL_FIRST_SKIN_ID) + "-" +
           std::to_string(QUORVEL_FIRST_SKIN_ID + quorvel::kBuiltInSkinCount - 1) + ")";
  }
  if (r.type == kRcdataType && r.id == QUORVEL_BANNER_ID) return "banner (RCDATA 101)";
  if (r.type == kIconType || r.type == kGroupIconType) return "icon (ICON + GROUP_ICON)";
  if (r.type == kManifestType || r.type == kVersionType) {
    return "manifest and version block (MANIFEST 1, VERSION 1)";
  }
  return "other resources";
}

// The applied skin's number counts from 1, so number 1 is QUORVEL_FIRST_SKIN_ID itself. The
// version block is left out, though Kind groups it with the manifest.
bool Resident(const Resource& r) {
  return (r.type == kRcdataType &&
          (r.id == QUORVEL_SKIN_LIBRARY_ID || r.id == QUORVEL_BANNER_ID ||
           r.id == QUORVEL_FIRST_SKIN_ID + quorvel::kAppliedSkinNumber - 1)) ||
         r.type == kIconType || r.type == kGroupIconType || r.type == kManifestType;
}

std::string Bytes(std::uint64_t n) {
  std::string digits = std::to_string(n);
  // Commas go in from the right, so positions still to come stay valid: 1234567 gets one at 4,
  // then at 1, giving 1,234,567. The signed index lets numbers under three digits start below zero
  // and skip the loop.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, ",");
  return digits;
}

// total must not be 0; main has already turned away an empty file by then.
std::string Row(const std::string& what, std::uint64_t bytes, std::uint64_t total) {
  char row[256];
  std::snprintf(row, sizeof row, "| %s | %s | %.1f KiB | %.1f %% |\n", what.c_str(),
                Bytes(bytes).c_str(), bytes / 1024.0, 100.0 * bytes / total);
  return row;
}

void Save(const char* path, const std::string& text) {
  if (path == nullptr) return;
  if (FILE* file = std::fopen(path, "wb")) {
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
}

const char* Option(int argc, char** argv, const char* name) {
  // Starts after the exe's path and stops one short of the end, so an option given last without a
  // value counts as absent.
  for (int i = 2; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], name) == 0) return argv[i + 1];
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_size <exe> [--markdown <file>] [--targets <file>] | --resident\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  // A file that cannot be opened yields no bytes and is reported below as not a PE32 image.
  const Image image(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), {}));
  Pe pe;
  if (!Parse(image, pe) || pe.rsrc == nullptr) {
    std::fprintf(stderr, "%s: not a PE32 image with resources\n", argv[1]);
    return 1;
  }
  if (argc > 2 && std::strcmp(argv[2], "--resident") == 0) {
    std::uint64_t resident = 0;
    for (const Resource& r : pe.resources) resident += Resident(r) ? r.size : 0;
    std::printf("%llu\n", static_cast<unsigned long long>(resident));
    return 0;
  }

  // Code is what the sections hold, not the padding that aligns them in the file.
  const std::uint64_t total = image.size();
  std::uint64_t code = 0;
  std::string table = "| part | bytes in the file | | share of the file |\n|---|---|---|---|\n";
  table += Row("headers", pe.headers, total);
  for (const Section& s : pe.sections) {
    if (&s == pe.rsrc || s.raw_size == 0) continue;
    // The smaller of the two: 4,660 bytes padded to 5,120 count as 4,660, while a zero-filled tail
    // that exists only in memory is not counted.
    const std::uint64_t contents = s.virtual_size < s.raw_size ? s.virtual_size : s.raw_size;
    code += contents;
    table += Row("section " + s.name + " (holds " + Bytes(contents) + ")", s.raw_size, total);
  }
  // A subtotal that takes in the header and section rows above, so the column does not add up to
  // the file's size.
  table += Row("**code and its tables** (all but .rsrc, with headers and alignment)",
               total - pe.rsrc->raw_size, total);
  std::map<std::string, std::uint64_t> carried;
  std::uint64_t data = 0;
  for (const Resource& r : pe.resources) {
    carried[Kind(r)] += r.size;
    data += r.size;
  }
  for (const auto& [kind, bytes] : carried) table += Row(kind, bytes, total);
  table += Row("resource directory and alignment", pe.rsrc->raw_size - data, total);
  table += Row("**the whole file**", total, total);

  // Judged on the file's bytes outside .rsrc, alignment included: what the code costs
  // on disk; what the sections hold is shown beside it.
  const std::uint64_t code_in_file = total - pe.rsrc->raw_size;
  char target[384];
  // The limit is strict: 299,999 bytes pass, 300,000 fail.
  std::snprintf(target, sizeof target,
                "| code without carried data: the file's bytes but .rsrc, headers and alignment "
                "included (the sections hold %s) | %s bytes (%.1f KiB) | under %s bytes (300 KB) | %s |\n",
                Bytes(code).c_str(), Bytes(code_in_file).c_str(), code_in_file / 1024.0,
                Bytes(kCodeLimit).c_str(), code_in_file < kCodeLimit ? "pass" : "**FAIL**");
  std::fputs(table.c_str(), stdout);
  std::fputs(target, stdout);
  Save(Option(argc, argv, "--markdown"), table);
  Save(Option(argc, argv, "--targets"), target);
  // A missed limit shows only in the text; the exit status stays 0.
  return 0;
}
