#include "shell/path_split.h"

namespace quorvel {

std::string_view CutToModulePathBuffer(std::string_view path) {
  return path.substr(0, kModulePathBufferSize - 1);
}

ExecutablePath SplitExecutablePath(std::string_view path, LeadByteTest is_lead_byte,
                                   char separator_byte) {
  std::size_t separator = std::string_view::npos;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto byte = static_cast<unsigned char>(path[i]);
    if (is_lead_byte(byte)) {
      ++i;  // the trail byte is part of this character, whatever its value
    } else if (byte == static_cast<unsigned char>(separator_byte)) {
      separator = i;
    }
  }
  if (separator == std::string_view::npos) return {Text(), Text(path)};
  return {Text(path.substr(0, separator)), Text(path.substr(separator + 1))};
}

std::u16string_view ExactRunDirectory(std::u16string_view exact_path) {
  const std::size_t separator = exact_path.rfind(u'\\');
  return separator == std::u16string_view::npos ? std::u16string_view()
                                                 : exact_path.substr(0, separator);
}

std::u16string CurrentDirectoryForm(std::u16string_view run_directory) {
  std::u16string directory(run_directory);
  if (directory.size() == 2 && directory[1] == u':') directory += u'\\';
  return directory;
}

Text PosixCurrentDirectoryForm(std::string_view run_directory) {
  return run_directory.empty() ? Text("/") : Text(run_directory);
}

std::u16string PathInDirectory(std::u16string_view directory, std::u16string_view name) {
  std::u16string path;
  path.reserve(directory.size() + 1 + name.size());
  path.append(directory).append(1, u'\\').append(name);
  return path;
}

}  // namespace quorvel
