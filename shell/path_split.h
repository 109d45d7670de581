// Splits the executable's full path into the run directory and the executable name.
#pragma once

#include <cstddef>
#include <string_view>

#include "shell/text.h"

namespace quorvel {

// The buffer the path is read into; a longer path is cut to fit, NUL included.
inline constexpr std::size_t kModulePathBufferSize = 260;

struct ExecutablePath {
  Text run_directory;    // no trailing separator; "C:" for a drive's root folder
  Text executable_name;  // the last element, extension included
};

// Cuts a path as the module-path buffer does: at most 259 bytes are kept.
std::string_view CutToModulePathBuffer(std::string_view path);

// The separator is the last backslash that is a character of its own: the path is
// scanned by characters, so a trail byte of value 0x5C is not a separator.
ExecutablePath SplitExecutablePath(std::string_view path, LeadByteTest is_lead_byte);

}  // namespace quorvel
