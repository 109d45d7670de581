#include "shell/path_split.h"

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace quorvel {
namespace {

struct SplitCase {
  const char* label;
  std::string path;
  std::string run_directory;
  std::string executable_name;
};

void ExpectSplits(std::span<const SplitCase> cases, LeadByteTest is_lead_byte, char separator) {
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.label);
    const ExecutablePath split = SplitExecutablePath(c.path, is_lead_byte, separator);
    EXPECT_EQ(split.run_directory, c.run_directory);
    EXPECT_EQ(split.executable_name, c.executable_name);
  }
}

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
  ExpectSplits(cases, IsLeadByte936, '\\');
}

TEST(SplitExecutablePath, LinuxPathsSplitAtTheLastSlash) {
  const SplitCase cases[] = {
      {"plain path", "/usr/bin/quorvel", "/usr/bin", "quorvel"},
      {"root folder", "/quorvel.tmp", "", "quorvel.tmp"},
      {"backslash is a name's byte", "/opt/a\\b/q", "/opt/a\\b", "q"},
      // 中 is E4 B8 AD; no byte of it is a separator.
      {"UTF-8 names", "/home/\xE4\xB8\xAD/\xE4\xB8\xAD.tmp", "/home/\xE4\xB8\xAD", "\xE4\xB8\xAD.tmp"},
  };
  ExpectSplits(cases, IsNeverLeadByte, '/');
  EXPECT_EQ(PosixCurrentDirectoryForm(""), "/");
  EXPECT_EQ(PosixCurrentDirectoryForm("/usr/bin"), "/usr/bin");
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

// 조선-😀: Hangul and an emoji (a surrogate pair), which code page 936 cannot hold.
const std::u16string kHangulEmoji = u"\uC870\uC120-\U0001F600";

TEST(ExactRunDirectory, Cases) {
  struct Case {
    const char* label;
    std::u16string path;
    std::u16string run_directory;
  } cases[] = {
      {"plain path", u"C:\\Tools\\Quorvel\\quorvel.exe", u"C:\\Tools\\Quorvel"},
      {"drive root", u"C:\\quorvel.exe", u"C:"},
      {"no separator", u"quorvel.exe", u""},
      {"UNC path", u"\\\\server\\share\\q.exe", u"\\\\server\\share"},
      {"long-path prefix", u"\\\\?\\C:\\d\\q.exe", u"\\\\?\\C:\\d"},
      {"Hangul and an emoji", u"C:\\" + kHangulEmoji + u"\\setup.tmp", u"C:\\" + kHangulEmoji},
      // 誠 (D5 5C in code page 936) is one unit here, of another value than the backslash.
      {"the character with the 0x5C trail byte", u"C:\\\u8AA0\\q.exe", u"C:\\\u8AA0"},
      {"name with an emoji", u"C:\\d\\\U0001F600.exe", u"C:\\d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ExactRunDirectory(c.path), c.run_directory);
  }
}

TEST(CurrentDirectoryForm, ADriveRootKeepsItsSeparator) {
  EXPECT_EQ(CurrentDirectoryForm(u"C:"), u"C:\\");
  EXPECT_EQ(CurrentDirectoryForm(u"C:\\Tools"), u"C:\\Tools");
  EXPECT_EQ(CurrentDirectoryForm(u"C:\\" + kHangulEmoji), u"C:\\" + kHangulEmoji);
  EXPECT_EQ(CurrentDirectoryForm(u"\\\\server\\share"), u"\\\\server\\share");
  EXPECT_EQ(CurrentDirectoryForm(u""), u"");
}

TEST(PathInDirectory, TheNameAfterOneSeparator) {
  EXPECT_EQ(PathInDirectory(u"C:\\Tools", u"SkinH_EL.dll"), u"C:\\Tools\\SkinH_EL.dll");
  EXPECT_EQ(PathInDirectory(u"C:", u"SkinH_EL.dll"), u"C:\\SkinH_EL.dll");  // a drive's root
  EXPECT_EQ(PathInDirectory(kHangulEmoji, u"x.dll"), kHangulEmoji + u"\\x.dll");
}

// A reader over a text of the given length that cuts as the system does: with a NUL in the
// last unit (from Windows Vista on) or without one (Windows XP).
struct CuttingReader {
  std::u16string text;
  bool terminates_cut_text;
  std::vector<std::size_t> sizes;  // the buffer sizes it was handed
  std::size_t operator()(char16_t* buffer, std::size_t size) {
    sizes.push_back(size);
    if (text.size() < size) {
      text.copy(buffer, text.size());
      buffer[text.size()] = u'\0';
      return text.size();
    }
    text.copy(buffer, size);
    if (terminates_cut_text) buffer[size - 1] = u'\0';
    return size;
  }
};

TEST(ReadGrowing, TheBufferGrowsUntilTheWholeTextFits) {
  for (bool terminates : {true, false}) {
    SCOPED_TRACE(terminates ? "cut text ends in a NUL" : "cut text without a NUL");
    struct Case {
      std::size_t length;
      std::vector<std::size_t> sizes;
    } cases[] = {
        {0, {260}}, {259, {260}}, {260, {260, 520}}, {600, {260, 520, 1040}},
        {32767, {260, 520, 1040, 2080, 4160, 8320, 16640, 32768}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.length);
      CuttingReader reader{std::u16string(c.length, u'd'), terminates, {}};
      const std::u16string read = ReadGrowing(std::ref(reader), 260, kLongestExactPath);
      EXPECT_EQ(read, reader.text);
      EXPECT_EQ(reader.sizes, c.sizes);
    }
  }
}

TEST(ReadGrowing, ATextLongerThanTheLimitIsCutThere) {
  CuttingReader vista{std::u16string(40000, u'd'), true, {}};
  EXPECT_EQ(ReadGrowing(std::ref(vista), 260, kLongestExactPath), std::u16string(32767, u'd'));
  CuttingReader xp{std::u16string(40000, u'd'), false, {}};
  EXPECT_EQ(ReadGrowing(std::ref(xp), 260, kLongestExactPath), std::u16string(32768, u'd'));
  EXPECT_EQ(ReadGrowing([](char16_t*, std::size_t) -> std::size_t { return 0; }, 260, 32768),
            u"");  // the call failed
}

}  // namespace
}  // namespace quorvel
