#include "shell/path_split.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

struct SplitCase {
  const char* label;
  std::string path;
  std::string run_directory;
  std::string executable_name;
};

TEST(SplitExecutablePath, Cases) {
  const SplitCase cases[] = {
      {"plain path", "C:\\Tools\\Quorvel\\quorvel.exe", "C:\\Tools\\Quorvel", "quorvel.exe"},
      {"drive root", "C:\\quorvel.exe", "C:", "quorvel.exe"},
      {"no separator", "quorvel.exe", "", "quorvel.exe"},
      {"trailing separator", "C:\\dir\\", "C:\\dir", ""},
      {"UNC path", "\\\\server\\share\\q.exe", "\\\\server\\share", "q.exe"},
      // 誠 is D5 5C in code page 936: its trail byte has the value of the backslash.
      {"trail byte 0x5C in the directory", "C:\\\xD5\x5C\\q.exe", "C:\\\xD5\x5C", "q.exe"},
      {"trail byte 0x5C in the name", "C:\\d\\\xD5\x5C.exe", "C:\\d", "\xD5\x5C.exe"},
      {"lead byte at the very end", "C:\\d\\q\x81", "C:\\d", "q\x81"},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.label);
    const ExecutablePath split = SplitExecutablePath(c.path, IsLeadByte936);
    EXPECT_EQ(split.run_directory, c.run_directory);
    EXPECT_EQ(split.executable_name, c.executable_name);
  }
}

TEST(SplitExecutablePath, ByteScanWouldSplitInsideTheCharacter) {
  // Without the code page every 0x5C is a separator: the rule must not behave like that.
  const ExecutablePath split =
      SplitExecutablePath("C:\\\xD5\x5Cq.exe", [](unsigned char) { return false; });
  EXPECT_EQ(split.executable_name, "q.exe");
  const ExecutablePath aware = SplitExecutablePath("C:\\\xD5\x5Cq.exe", IsLeadByte936);
  EXPECT_EQ(aware.executable_name, "\xD5\x5Cq.exe");
}

TEST(CutToModulePathBuffer, KeepsAtMost259Bytes) {
  const std::string long_path = "C:\\" + std::string(300, 'd') + "\\quorvel.exe";
  EXPECT_EQ(CutToModulePathBuffer(long_path), long_path.substr(0, 259));
  EXPECT_EQ(CutToModulePathBuffer("C:\\q.exe"), "C:\\q.exe");
  const std::string exact(259, 'x');
  EXPECT_EQ(CutToModulePathBuffer(exact), exact);
  // A cut path is split like any other: the last separator is the one before the cut.
  const ExecutablePath split = SplitExecutablePath(CutToModulePathBuffer(long_path), IsLeadByte936);
  EXPECT_EQ(split.run_directory, "C:");
  EXPECT_EQ(split.executable_name, long_path.substr(3, 256));
}

}  // namespace
}  // namespace quorvel
