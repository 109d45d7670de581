#include "skin/skin_library_deployment.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "utf8_test_support.h"

namespace quorvel {
namespace {

class FakeFileSystem : public DeploymentFileSystem {
 public:
  std::map<std::string, std::vector<std::uint8_t>> files;
  std::map<std::string, std::uint32_t> attributes;
  std::vector<std::string> calls;
  WriteResult next_write = WriteResult::kWritten;

  bool Exists(const std::u16string& path) override {
    calls.push_back("exists " + Utf8(path));
    return files.count(Utf8(path)) != 0;
  }
  WriteResult WriteWholeFile(const std::u16string& wide_path,
                             std::span<const std::uint8_t> bytes) override {
    const std::string path = Utf8(wide_path);
    calls.push_back("write " + path);
    if (next_write == WriteResult::kNotCreated) return next_write;
    files[path].assign(bytes.begin(),
                       next_write == WriteResult::kWritten ? bytes.end() : bytes.begin() + 10);
    attributes[path] = 0x20;
    return next_write;
  }
  bool SetAttributes(const std::u16string& wide_path, std::uint32_t value) override {
    const std::string path = Utf8(wide_path);
    calls.push_back("attributes " + path + " " + std::to_string(value));
    if (files.count(path) == 0) return false;
    attributes[path] = value;
    return true;
  }
  bool Remove(const std::u16string& wide_path) override {
    const std::string path = Utf8(wide_path);
    calls.push_back("remove " + path);
    attributes.erase(path);
    return files.erase(path) != 0;
  }
};

const std::vector<std::uint8_t> kImage(kSkinLibraryImageSize, 0x4D);

TEST(SkinLibraryPath, BesideTheExecutable) {
  EXPECT_EQ(SkinLibraryPath(u"C:\\Tools"), u"C:\\Tools\\SkinH_EL.dll");
  EXPECT_EQ(SkinLibraryPath(u"C:"), u"C:\\SkinH_EL.dll");  // a drive's root folder
}

TEST(EnsureSkinLibrary, GoesByTheExactDirectoryWhateverItsCharacters) {
  // 조선-😀 and 誠: the written file is named in UTF-16, so no character is lost to "?".
  struct Case { const char* label; std::u16string directory; const char* library; } cases[] = {
      {"Hangul and an emoji", u"C:\\\uC870\uC120-\U0001F600",
       "C:\\\xEC\xA1\xB0\xEC\x84\xA0-\xF0\x9F\x98\x80\\SkinH_EL.dll"},
      {"the character with the 0x5C trail byte", u"D:\\\u8AA0",
       "D:\\\xE8\xAA\xA0\\SkinH_EL.dll"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FakeFileSystem fs;
    EnsureSkinLibrary(fs, c.directory, kImage);
    const std::string path = c.library;
    EXPECT_EQ(fs.calls, (std::vector<std::string>{"exists " + path, "write " + path,
                                                  "attributes " + path + " 2"}));
    EXPECT_EQ(fs.files[path], kImage);
  }
}

TEST(EnsureSkinLibrary, WritesTheWholeImageHiddenWhenAbsent) {
  FakeFileSystem fs;
  EnsureSkinLibrary(fs, u"C:\\Tools", kImage);
  const std::string path = "C:\\Tools\\SkinH_EL.dll";
  EXPECT_EQ(fs.calls, (std::vector<std::string>{"exists " + path, "write " + path,
                                                "attributes " + path + " 2"}));
  EXPECT_EQ(fs.files[path], kImage);
  EXPECT_EQ(fs.attributes[path], kAttributeHidden);
}

TEST(EnsureSkinLibrary, AnythingPresentIsLeftUntouched) {
  FakeFileSystem fs;
  const std::string path = "C:\\Tools\\SkinH_EL.dll";
  fs.files[path] = {1, 2, 3};  // another version, visible
  fs.attributes[path] = 0x20;
  EnsureSkinLibrary(fs, u"C:\\Tools", kImage);
  EnsureSkinLibrary(fs, u"C:\\Tools", kImage);
  EXPECT_EQ(fs.calls, (std::vector<std::string>{"exists " + path, "exists " + path}));
  EXPECT_EQ(fs.files[path], (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(fs.attributes[path], 0x20u);
}

TEST(EnsureSkinLibrary, FailedWritesLeaveNoFile) {
  const std::string path = "C:\\Tools\\SkinH_EL.dll";
  struct Case { const char* label; DeploymentFileSystem::WriteResult write; bool removes; } cases[] = {
      {"not created", DeploymentFileSystem::WriteResult::kNotCreated, false},
      {"disk full part-way", DeploymentFileSystem::WriteResult::kPartlyWritten, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FakeFileSystem fs;
    fs.next_write = c.write;
    EnsureSkinLibrary(fs, u"C:\\Tools", kImage);
    EXPECT_EQ(fs.files.count(path), 0u);
    std::vector<std::string> expected = {"exists " + path, "write " + path};
    if (c.removes) expected.push_back("remove " + path);
    expected.push_back("attributes " + path + " 2");
    EXPECT_EQ(fs.calls, expected);
    // The next start finds nothing and writes the library anew.
    fs.next_write = DeploymentFileSystem::WriteResult::kWritten;
    EnsureSkinLibrary(fs, u"C:\\Tools", kImage);
    EXPECT_EQ(fs.files[path], kImage);
  }
}

}  // namespace
}  // namespace quorvel
