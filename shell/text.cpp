#include "shell/text.h"

namespace quorvel {

bool IsNeverLeadByte(unsigned char) { return false; }

bool IsLeadByte936(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }

Text Concatenate(std::initializer_list<std::string_view> pieces) {
  std::size_t length = 0;
  for (std::string_view piece : pieces) length += piece.size();
  Text joined;
  joined.reserve(length);  // one allocation, one pass over the bytes
  for (std::string_view piece : pieces) joined.append(piece);
  return joined;
}

}  // namespace quorvel
