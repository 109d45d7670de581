#include "skin/skin_library_deployment.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace quorvel {
namespace {

class FakeFileSystem : public DeploymentFileSystem {
 public:
  std::map<std::string, std::vector<std::uint8_t>> files;
  std::map<std::string, std::uint32_t> attributes;
  std::vector<std::string> calls;
  WriteResult next_write = WriteResult::kWritten;

  bool Exists(const Text& path) override {
    calls.push_back("exists " + path);
    return files.count(path) != 0;
  }
  WriteResult WriteWholeFile(const Text& path, std::span<const std::uint8_t> bytes) override {
    calls.push_back("write " + path);
    if (next_write == WriteResult::kNotCreated) return next_write;
    files[path].assign(bytes.begin(),
                       next_write == WriteResult::kWritten ? bytes.end() : bytes.begin() + 10);
    attributes[path] = 0x20;
    return next_write;
  }
  bool SetAttributes(const Text& path, std::uint32_t value) override {
    calls.push_back("attributes " + path + " " + std::to_string(value));
    if (files.count(path) == 0) return false;
    attributes[path] = value;
    return true;
  }
  bool Remove(const Text& path) override {
    calls.push_back("remove " + path);
    attributes.erase(path);
    return files.erase(path) != 0;
  }
};

const std::vector<std::uint8_t> kImage(kSkinLibraryImageSize, 0x4D);

TEST(SkinLibraryPath, BesideTheExecutable) {
  EXPECT_EQ(SkinLibraryPath("C:\\Tools"), "C:\\Tools\\SkinH_EL.dll");
  EXPECT_EQ(SkinLibraryPath("C:"), "C:\\SkinH_EL.dll");  // a drive's root folder
}

TEST(EnsureSkinLibrary, WritesTheWholeImageHiddenWhenAbsent) {
  FakeFileSystem fs;
  EnsureSkinLibrary(fs, "C:\\Tools", kImage);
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
  EnsureSkinLibrary(fs, "C:\\Tools", kImage);
  EnsureSkinLibrary(fs, "C:\\Tools", kImage);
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
    EnsureSkinLibrary(fs, "C:\\Tools", kImage);
    EXPECT_EQ(fs.files.count(path), 0u);
    std::vector<std::string> expected = {"exists " + path, "write " + path};
    if (c.removes) expected.push_back("remove " + path);
    expected.push_back("attributes " + path + " 2");
    EXPECT_EQ(fs.calls, expected);
    // The next start finds nothing and writes the library anew.
    fs.next_write = DeploymentFileSystem::WriteResult::kWritten;
    EnsureSkinLibrary(fs, "C:\\Tools", kImage);
    EXPECT_EQ(fs.files[path], kImage);
  }
}

}  // namespace
}  // namespace quorvel
