#include "shell/path_split.h"

namespace quorvel {

std::string_view CutToModulePathBuffer(std::string_view path) {
  return path.substr(0, kModulePathBufferSize - 1);
}

ExecutablePath SplitExecutablePath(std::string_view path, LeadByteTest is_lead_byte) {
  std::size_t separator = std::string_view::npos;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto byte = static_cast<unsigned char>(path[i]);
    if (is_lead_byte(byte)) {
      ++i;  // the trail byte is part of this character, whatever its value
    } else if (byte == '\\') {
      separator = i;
    }
  }
  if (separator == std::string_view::npos) return {Text(), Text(path)};
  return {Text(path.substr(0, separator)), Text(path.substr(separator + 1))};
}

}  // namespace quorvel
