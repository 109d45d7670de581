#include "shell/fatal_error_text.h"

#include <cstring>

namespace quorvel {

namespace {
}

void BoundedText::Append(std::string_view piece) {
  const std::size_t room = kCapacity - 1 - length_;
  const std::size_t count = piece.size() < room ? piece.size() : room;
  std::memcpy(bytes_ + length_, piece.data(), count);
  length_ += count;
  bytes_[length_] = '\0';
}

void BoundedText::AppendDecimal(std::int64_t value) {
  char digits[24];
  std::size_t count = 0;
  // Work on the magnitude as unsigned so that the most negative value needs no special case.
  std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value)
                                      : static_cast<std::uint64_t>(value);
  do {
    digits[sizeof digits - 1 - count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) digits[sizeof digits - 1 - count++] = '-';
  Append({digits + sizeof digits - count, count});
}

BoundedText FormatFatalErrorText(std::string_view message, std::int32_t code,
                                 std::string_view line_end) {
  BoundedText text;
  text.Append(kFatalErrorFirstLine);
  text.Append(line_end);
  text.Append(line_end);
  if (code != 0) {
    text.Append("Error code: ");
    text.AppendDecimal(code);
    text.Append(line_end);
    text.Append(line_end);
  }
  text.Append(message);
  return text;
}

BoundedText AllocationFailedMessage(std::size_t bytes) {
  BoundedText text;
  text.Append("Allocating ");
  text.AppendDecimal(static_cast<std::int64_t>(bytes));
  text.Append(" bytes failed.");
  return text;
}

}  // namespace quorvel
