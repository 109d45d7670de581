// The executable path's split, under the code page 936 rule and under a rule without
// double-byte characters: the separator is a character of its own, and the two parts
// put together with it give the path back. The same for the exact (UTF-16) path.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "shell/path_split.h"

namespace {

bool NoLeadBytes(unsigned char) { return false; }

// The character starts of the text under the rule, in order.
bool IsCharacterStart(std::string_view text, std::size_t at, quorvel::LeadByteTest is_lead) {
  std::size_t i = 0;
  while (i < at) i += is_lead(static_cast<unsigned char>(text[i])) ? 2 : 1;
  return i == at;
}

bool HasBackslashCharacter(std::string_view text, quorvel::LeadByteTest is_lead) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (is_lead(static_cast<unsigned char>(text[i]))) {
      ++i;
    } else if (text[i] == '\\') {
      return true;
    }
  }
  return false;
}

void CheckSplit(std::string_view path, quorvel::LeadByteTest is_lead) {
  const quorvel::ExecutablePath split = quorvel::SplitExecutablePath(path, is_lead);
  FUZZ_CHECK(!HasBackslashCharacter(split.executable_name, is_lead));
  if (!HasBackslashCharacter(path, is_lead)) {
    FUZZ_CHECK(split.run_directory.empty());
    FUZZ_CHECK(split.executable_name == path);
    return;
  }
  FUZZ_CHECK(split.run_directory + "\\" + split.executable_name == path);
  FUZZ_CHECK(IsCharacterStart(path, split.run_directory.size(), is_lead));
}

// The exact path's split: the last backslash unit separates, and the run directory with
// the name joined on gives the path back.
void CheckExactSplit(std::u16string_view path) {
  const std::u16string_view directory = quorvel::ExactRunDirectory(path);
  const std::size_t last = path.rfind(u'\\');
  if (last == std::u16string_view::npos) {
    FUZZ_CHECK(directory.empty());
    return;
  }
  FUZZ_CHECK(directory.size() == last);
  const std::u16string_view name = path.substr(last + 1);
  FUZZ_CHECK(name.find(u'\\') == std::u16string_view::npos);
  FUZZ_CHECK(quorvel::PathInDirectory(directory, name) == path);
  const std::u16string current = quorvel::CurrentDirectoryForm(directory);
  FUZZ_CHECK(current.substr(0, directory.size()) == directory);
  FUZZ_CHECK(current.size() == directory.size() + (directory.size() == 2 && directory[1] == u':'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view path(reinterpret_cast<const char*>(data), size);
  const std::string_view cut = quorvel::CutToModulePathBuffer(path);
  const std::size_t kept = quorvel::kModulePathBufferSize - 1;
  FUZZ_CHECK(cut.size() == (size < kept ? size : kept));
  FUZZ_CHECK(path.substr(0, cut.size()) == cut);
  for (quorvel::LeadByteTest rule : {&quorvel::IsLeadByte936, &NoLeadBytes}) {
    CheckSplit(path, rule);
    CheckSplit(cut, rule);
  }
  std::u16string units;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    units += static_cast<char16_t>(data[i] | data[i + 1] << 8);
  }
  CheckExactSplit(units);
  return 0;
}
