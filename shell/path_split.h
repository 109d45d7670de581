// Splits the executable's full path into the run directory and the executable name.
#pragma once

#include <cstddef>
#include <string>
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
// scanned by characters, so a trail byte of value 0x5C is not a separator. Linux splits its
// UTF-8 paths at the last slash.
ExecutablePath SplitExecutablePath(std::string_view path, LeadByteTest is_lead_byte,
                                   char separator = '\\');

// The directory as the current directory is set to it on Linux: the root folder's run
// directory is empty, and "" names no folder.
Text PosixCurrentDirectoryForm(std::string_view run_directory);

// The exact path, in UTF-16 as the system's wide calls give and take it, is what the
// file-system work uses: the ANSI path has "?" for every character the code page cannot
// hold. The longest one the system hands out, in units with the terminating NUL:
inline constexpr std::size_t kLongestExactPath = 32768;

// Reads a text whose length shows only after the read: read(buffer, size) copies at most
// size units and returns how many, size itself when the text was cut. The buffer doubles
// from first_size until the text fits or limit is reached; a text cut even then keeps what
// comes before its first NUL. 0 from the reader gives an empty text.
template <typename Read>
std::u16string ReadGrowing(Read read, std::size_t first_size, std::size_t limit) {
  std::u16string buffer;
  for (std::size_t size = first_size > 0 ? first_size : 1;;
       size = size * 2 < limit ? size * 2 : limit) {
    buffer.assign(size, u'\0');
    const std::size_t length = read(buffer.data(), size);
    if (length < size) {
      buffer.resize(length);
      return buffer;
    }
    if (size >= limit) {
      const std::size_t end = std::u16string_view(buffer).find(u'\0');
      buffer.resize(end == std::u16string_view::npos ? size : end);
      return buffer;
    }
  }
}

// The run directory of the exact path: everything before its last backslash ("C:" for a
// drive's root folder), empty when it has none. No UTF-16 unit but the backslash itself has
// the value 0x5C, so the last one is the separator.
std::u16string_view ExactRunDirectory(std::u16string_view exact_path);

// The directory as the current directory is set to it: "C:" alone would mean the drive's
// current directory, so a drive's root keeps its separator.
std::u16string CurrentDirectoryForm(std::u16string_view run_directory);

// The file of that name in the directory: the directory, a backslash and the name.
std::u16string PathInDirectory(std::u16string_view directory, std::u16string_view name);

}  // namespace quorvel
