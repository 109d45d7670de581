#include "shell/start_signal.h"

namespace quorvel {

Text NameSuffix(std::string_view executable_name) {
  const std::size_t length = executable_name.size();
  Text suffix(executable_name.substr(length < 4 ? 0 : length - 4));
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    const auto byte = static_cast<unsigned char>(suffix[i]);
    if (byte >= 0x80) {
      ++i;  // the second byte of the character is not a letter
    } else if (byte >= 'A' && byte <= 'Z') {
      suffix[i] = static_cast<char>(byte - 'A' + 'a');
    }
  }
  return suffix;
}

bool SendsStartSignal(std::string_view executable_name) {
  return NameSuffix(executable_name) == kStartSignalSuffix;
}

Text FullWidth(std::string_view ascii) {
  Text wide;
  wide.reserve(ascii.size() * 2);
  for (char c : ascii) {
    wide.push_back(static_cast<char>(0xA3));
    wide.push_back(static_cast<char>(static_cast<unsigned char>(c) + 128));
  }
  return wide;
}

Text FullWidthUtf8(std::string_view ascii) {
  Text wide;
  wide.reserve(ascii.size() * 3);
  for (char c : ascii) {
    // U+FF01 + (c - '!'): EF BC xx up to U+FF3F, EF BD xx from U+FF40.
    const unsigned code = 0xFF01 + static_cast<unsigned char>(c) - '!';
    wide.push_back(static_cast<char>(0xE0 | (code >> 12)));
    wide.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    wide.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
  return wide;
}

Text PosixStartSignalObjectName() {
  return Concatenate({"/", FullWidthUtf8(kStartSignalSectionBaseName)});
}

std::array<Text, 2> StartSignalSectionNames() {
  return {FullWidth(kStartSignalSectionBaseName),
          Text("\xA3\xD3\xA3\xF5\xA3\xF0\xA3\xE5\xA3\xF2\xA3\xAD\xA3\xC5\xA3\xC3")};
}

}  // namespace quorvel
