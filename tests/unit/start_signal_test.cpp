#include "shell/start_signal.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(StartSignal, LinuxObjectNameIsTheFullWidthNameInUtf8) {
  // U+FF3A U+FF49 U+FF52 U+FF49 U+FF5A U+FF0D U+FF21 U+FF24
  EXPECT_EQ(PosixStartSignalObjectName(),
            "/\xEF\xBC\xBA\xEF\xBD\x89\xEF\xBD\x92\xEF\xBD\x89\xEF\xBD\x9A\xEF\xBC\x8D"
            "\xEF\xBC\xA1\xEF\xBC\xA4");
  // The ends of the full-width range.
  EXPECT_EQ(FullWidthUtf8("!~"), "\xEF\xBC\x81\xEF\xBD\x9E");
}

TEST(StartSignal, SuffixAndMatch) {
  struct Case { const char* label; std::string name; std::string suffix; bool sends; } cases[] = {
      {"small letters", "setup.tmp", ".tmp", true},
      {"capitals", "SETUP.TMP", ".tmp", true},
      {"mixed case", "Setup.TmP", ".tmp", true},
      {"exactly .tmp", ".tmp", ".tmp", true},
      {"Chinese name", "\xD6\xD0\xCE\xC4.TMP", ".tmp", true},
      {"tmp in the middle", "a.tmp.exe", ".exe", false},
      {"no dot", "tmp", "tmp", false},
      {"exe", "x.exe", ".exe", false},
      {"shorter than four", "a.T", "a.t", false},
      {"empty", "", "", false},
      // The last four bytes hold the end of a double-byte character: its second byte, here
      // the value of "T", is not a letter and stays capital.
      {"double-byte character", "a\x81Tmp", "\x81Tmp", false},
      {"lead byte last", "x.tm\xB1", ".tm\xB1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(NameSuffix(c.name), c.suffix);
    EXPECT_EQ(SendsStartSignal(c.name), c.sends);
  }
}

TEST(StartSignal, SectionNames) {
  const std::array<Text, 2> names = StartSignalSectionNames();
  // Ｚｉｒｉｚ－ＡＤ in code page 936.
  EXPECT_EQ(names[0], "\xA3\xDA\xA3\xE9\xA3\xF2\xA3\xE9\xA3\xFA\xA3\xAD\xA3\xC1\xA3\xC4");
  EXPECT_EQ(names[1], "\xA3\xD3\xA3\xF5\xA3\xF0\xA3\xE5\xA3\xF2\xA3\xAD\xA3\xC5\xA3\xC3");
  for (const Text& name : names) EXPECT_EQ(name.size(), 16u);
  EXPECT_EQ(FullWidth(""), "");
  EXPECT_EQ(kStartSignalBytes, (std::array<std::uint8_t, 3>{0, 0, 0}));
}

}  // namespace
}  // namespace quorvel
