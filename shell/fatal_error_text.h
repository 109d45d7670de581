// The texts of the fatal-error box. They are built in a fixed buffer and never touch the
// heap, because the same box reports an allocation that failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quorvel {

inline constexpr char kFatalErrorCaption[] = "Error";
inline constexpr char kFatalErrorFirstLine[] = "A run-time error has occurred.";
inline constexpr char kStartupWindowFailedMessage[] = "Loading the start-up window failed.";
inline constexpr char kStackErrorMessage[] =
    "A stack error was found after calling an outside-library function.";
inline constexpr std::int32_t kStackErrorCode = 6;

// A NUL-terminated text of bounded length; what does not fit is cut off.
class BoundedText {
 public:
  static constexpr std::size_t kCapacity = 2048;

  void Append(std::string_view piece);
  void AppendDecimal(std::int64_t value);
  const char* c_str() const { return bytes_; }
  std::string_view view() const { return {bytes_, length_}; }

 private:
  char bytes_[kCapacity] = {};
  std::size_t length_ = 0;
};

// The box's text: the first line and an empty line; then, for a non-zero code, a line with
// the code and an empty line; then, when there is a message, the message line.
// Lines end as the platform's message box takes them: CR LF on Windows, LF on Linux.
inline constexpr std::string_view kWindowsLineEnd = "\r\n";
inline constexpr std::string_view kLinuxLineEnd = "\n";
BoundedText FormatFatalErrorText(std::string_view message, std::int32_t code,
                                 std::string_view line_end = kWindowsLineEnd);

// "Allocating n bytes failed.", n in decimal.
BoundedText AllocationFailedMessage(std::size_t bytes);

}  // namespace quorvel
