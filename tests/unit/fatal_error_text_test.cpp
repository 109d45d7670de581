#include "shell/fatal_error_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace quorvel {
namespace {

TEST(FormatFatalErrorText, LayoutByCodeAndMessage) {
  const std::string first = std::string(kFatalErrorFirstLine) + "\r\n\r\n";
  struct Case {
    const char* label;
    std::string_view message;
    std::int32_t code;
    std::string expected;
  } cases[] = {
      {"code 6 with message", "stack moved", 6, first + "Error code: 6\r\n\r\nstack moved"},
      {"code 0 with message", "Allocating 8 bytes failed.", 0,
       first + "Allocating 8 bytes failed."},
      {"code 0, no message", "", 0, first},
      {"code without message", "", 6, first + "Error code: 6\r\n\r\n"},
      {"negative code", "m", -5, first + "Error code: -5\r\n\r\nm"},
      {"most negative code", "", std::numeric_limits<std::int32_t>::min(),
       first + "Error code: -2147483648\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(FormatFatalErrorText(c.message, c.code).view(), c.expected);
  }
}

TEST(FormatFatalErrorText, LinuxLinesEndInLineFeeds) {
  EXPECT_EQ(FormatFatalErrorText("stack moved", 6, kLinuxLineEnd).view(),
            std::string(kFatalErrorFirstLine) + "\n\nError code: 6\n\nstack moved");
  EXPECT_EQ(FormatFatalErrorText("", 0, kLinuxLineEnd).view(),
            std::string(kFatalErrorFirstLine) + "\n\n");
}

TEST(FormatFatalErrorText, LongMessageIsCutAndStaysTerminated) {
  const std::string message(5000, 'm');
  const BoundedText text = FormatFatalErrorText(message, 0);
  EXPECT_EQ(text.view().size(), BoundedText::kCapacity - 1);
  EXPECT_EQ(std::string(text.c_str()).size(), text.view().size());
}

TEST(AllocationFailedMessage, NamesTheByteCount) {
  EXPECT_EQ(AllocationFailedMessage(0).view(), "Allocating 0 bytes failed.");
  EXPECT_EQ(AllocationFailedMessage(88576).view(), "Allocating 88576 bytes failed.");
  EXPECT_EQ(AllocationFailedMessage(4294967295u).view(), "Allocating 4294967295 bytes failed.");
}

}  // namespace
}  // namespace quorvel
