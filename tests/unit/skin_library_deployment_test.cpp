/*
 * Checks where and how the skin library is written to disk when it is missing. A fake file system
 * keeps files and attributes in memory and logs each call as text, so the tests compare the whole
 * sequence of steps and not just the final state. EnsureSkinLibrary first tries the executable's
 * folder; when no file can be placed there, it asks for the user's folder and tries that. Whatever
 * is already present is kept as it is, and a partly written file is removed. No failure is
 * reported to the caller, so the tests read the outcome from the fake.
 */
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
  // The result of writes that no entry of folder_writes matches.
  WriteResult next_write = WriteResult::kWritten;
  // Folders whose writes end otherwise, by the start of the path.
  std::map<std::string, WriteResult> folder_writes;

  bool Exists(const std::u16string& path) override {
    calls.push_back("exists " + Utf8(path));
    return files.count(Utf8(path)) != 0;
  }
  WriteResult WriteWholeFile(const std::u16string& wide_path,
                             std::span<const std::uint8_t> bytes) override {
    const std::string path = Utf8(wide_path);
    calls.push_back("write " + path);
    WriteResult result = next_write;
    // A matching folder overrides next_write. The map is sorted, so when one matching folder is
    // the start of another, the longer one comes later and wins.
    for (const auto& [folder, folder_result] : folder_writes) {
      if (path.rfind(folder, 0) == 0) result = folder_result;
    }
    // Nothing is stored in this case, so a later Exists still answers no.
    if (result == WriteResult::kNotCreated) return result;
    // A partial write leaves the first 10 bytes behind as a real file, which Exists would report
    // until Remove is called. The image handed in must have at least that many bytes.
    files[path].assign(bytes.begin(),
                       result == WriteResult::kWritten ? bytes.end() : bytes.begin() + 10);
    // A starting value other than the hidden one, so a test can tell whether the attributes were
    // set afterwards.
    attributes[path] = 0x20;
    return result;
  }
  bool SetAttributes(const std::u16string& wide_path, std::uint32_t value) override {
    const std::string path = Utf8(wide_path);
    calls.push_back("attributes " + path + " " + std::to_string(value));
    // The call is logged even though it changes nothing, which is how the attribute step after a
    // failed write becomes visible.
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
  void MakeFolder(const std::u16string& path) override {
    // Logged without any effect: writes here do not need the folder to exist, so its creation and
    // order are checked through the log alone.
    calls.push_back("folder " + Utf8(path));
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
    // Without a user folder query the executable's folder is the one place tried.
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
  // Run twice to show that neither call writes, hides or removes; each does a single existence
  // check.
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
    // Cleaning up matters because any file found at the next start is taken as it is, so a
    // truncated library would stay in place.
    if (c.removes) expected.push_back("remove " + path);
    // The attribute step follows the write whatever its result. Here it finds no file and has no
    // effect.
    expected.push_back("attributes " + path + " 2");
    EXPECT_EQ(fs.calls, expected);
    // The next start finds nothing and writes the library anew.
    fs.next_write = DeploymentFileSystem::WriteResult::kWritten;
    // Uses the same file system as the failed attempt, so a leftover would stop this write and the
    // comparison below would fail.
    EnsureSkinLibrary(fs, u"C:\\Tools", kImage);
    EXPECT_EQ(fs.files[path], kImage);
  }
}

const char kRun[] = "C:\\Program Files (x86)\\Quorvel";
const char kBeside[] = "C:\\Program Files (x86)\\Quorvel\\SkinH_EL.dll";
const char kLocal[] = "C:\\Users\\u\\AppData\\Local";
const char kUserFolder[] = "C:\\Users\\u\\AppData\\Local\\Quorvel\\1.0.0.0";
const char kUserCopy[] = "C:\\Users\\u\\AppData\\Local\\Quorvel\\1.0.0.0\\SkinH_EL.dll";

// The user's folder as the Windows layer names it, and how often it was asked for.
struct UserFolder {
  int queries = 0;
  std::u16string local = u"C:\\Users\\u\\AppData\\Local";
  UserLibraryFolderQuery Query() {
    // The query captures this object by address, so the UserFolder must outlive the call that uses
    // it. Each invocation is counted.
    return [this] {
      ++queries;
      return UserLibraryFolder(local, u"1.0.0.0");
    };
  }
};

TEST(UserLibraryFolder, TheProductAndTheVersionUnderTheLocalFolder) {
  EXPECT_EQ(Utf8(UserLibraryFolder(u"C:\\Users\\u\\AppData\\Local", u"1.0.0.0")), kUserFolder);
  EXPECT_EQ(UserLibraryFolder(u"", u"1.0.0.0"), u"");  // no local folder: no place
}

std::u16string Wide(const char* ascii) {
  // Widens byte by byte, which is right for ASCII text only.
  return {ascii, ascii + std::char_traits<char>::length(ascii)};
}

TEST(EnsureSkinLibrary, TheUserFolderOnlyWhenTheExecutablesFolderTakesNoFile) {
  using Write = DeploymentFileSystem::WriteResult;
  const std::string beside = kBeside, copy = kUserCopy, local = kLocal;
  // The parent folder is made before its child, and both before the write. No attribute step
  // follows, unlike beside the executable.
  const std::vector<std::string> into_the_user_folder = {
      "exists " + copy, "folder " + local + "\\Quorvel", "folder " + std::string(kUserFolder),
      "write " + copy};
  struct Case {
    const char* label;
    bool present_beside;
    Write beside_write;
    std::vector<std::string> calls;  // after the attempt beside the exe
    bool user_copy;
  } cases[] = {
      {"a file beside the exe", true, Write::kWritten, {}, false},
      {"written beside the exe", false, Write::kWritten, {}, false},
      {"the folder refuses the file", false, Write::kNotCreated, into_the_user_folder, true},
      {"the disk fills beside the exe", false, Write::kPartlyWritten, into_the_user_folder, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FakeFileSystem fs;
    UserFolder user;
    if (c.present_beside) fs.files[beside] = {1, 2, 3};  // the user's own, whatever it is
    // Applies to paths starting with the executable's folder; the user's folder lies elsewhere and
    // keeps the default result, kWritten.
    fs.folder_writes[kRun] = c.beside_write;
    EnsureSkinLibrary(fs, Wide(kRun), kImage, user.Query());
    std::vector<std::string> expected = {"exists " + beside};
    if (!c.present_beside) {
      expected.push_back("write " + beside);
      // The partial file is removed before the attribute step, so that step is logged but finds
      // nothing.
      if (c.beside_write == Write::kPartlyWritten) expected.push_back("remove " + beside);
      expected.push_back("attributes " + beside + " 2");
    }
    expected.insert(expected.end(), c.calls.begin(), c.calls.end());
    EXPECT_EQ(fs.calls, expected);
    EXPECT_EQ(user.queries, c.user_copy ? 1 : 0) << "asked for without need";
    // One file is there both when it was present from the start and when the write succeeded; a
    // refused or partial write leaves none.
    EXPECT_EQ(fs.files.count(beside), c.beside_write == Write::kWritten ? 1u : 0u);
    if (c.user_copy) {
      EXPECT_EQ(fs.files[copy], kImage);
      EXPECT_EQ(fs.attributes[copy], 0x20u) << "the user's copy needs no hiding";
    } else {
      EXPECT_EQ(fs.files.count(copy), 0u);
    }
  }
}

TEST(EnsureSkinLibrary, TheUserCopyIsWrittenOnceAndThenLeftAlone) {
  const std::string beside = kBeside, copy = kUserCopy;
  // The executable's folder is tried again on each call because nothing is there. The existing
  // copy then ends the sequence before any folder is made or file written.
  const std::vector<std::string> reuse = {"exists " + beside, "write " + beside,
                                          "attributes " + beside + " 2", "exists " + copy};
  FakeFileSystem fs;
  UserFolder user;
  fs.folder_writes[kRun] = DeploymentFileSystem::WriteResult::kNotCreated;
  EnsureSkinLibrary(fs, Wide(kRun), kImage, user.Query());
  ASSERT_EQ(fs.files[copy], kImage);
  // The second call of the run, and a later start: the copy there is taken as it is.
  fs.files[copy] = {1, 2, 3};
  // Drops the log of the first call, so the comparison covers the second one alone.
  fs.calls.clear();
  EnsureSkinLibrary(fs, Wide(kRun), kImage, user.Query());
  EXPECT_EQ(fs.calls, reuse);
  EXPECT_EQ(fs.files[copy], (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST(EnsureSkinLibrary, NoUserFolderOrOneThatTakesNoFileIsSilent) {
  const std::string beside = kBeside, copy = kUserCopy, local = kLocal;
  struct Case {
    const char* label;
    std::u16string local;
    DeploymentFileSystem::WriteResult user_write;
    std::vector<std::string> calls;  // after the attempt beside the exe
  } cases[] = {
      {"no local folder", u"", DeploymentFileSystem::WriteResult::kWritten, {}},
      {"a local folder that refuses the file", Wide(kLocal),
       DeploymentFileSystem::WriteResult::kNotCreated,
       {"exists " + copy, "folder " + local + "\\Quorvel", "folder " + std::string(kUserFolder),
        "write " + copy}},
      {"a local folder that fills", Wide(kLocal),
       DeploymentFileSystem::WriteResult::kPartlyWritten,
       {"exists " + copy, "folder " + local + "\\Quorvel", "folder " + std::string(kUserFolder),
        "write " + copy, "remove " + copy}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FakeFileSystem fs;
    UserFolder user;
    user.local = c.local;
    // The executable's folder refuses the file in each case, so the outcome depends on the user's
    // folder.
    fs.folder_writes[kRun] = DeploymentFileSystem::WriteResult::kNotCreated;
    // The entry matches by the start of the path, so it covers the copy several folders below.
    fs.folder_writes[kLocal] = c.user_write;
    EnsureSkinLibrary(fs, Wide(kRun), kImage, user.Query());
    std::vector<std::string> expected = {"exists " + beside, "write " + beside,
                                         "attributes " + beside + " 2"};
    expected.insert(expected.end(), c.calls.begin(), c.calls.end());
    EXPECT_EQ(fs.calls, expected);
    // Neither place keeps a file, not even the 10 bytes of the partial write.
    EXPECT_TRUE(fs.files.empty());
  }
}

}  // namespace
}  // namespace quorvel
