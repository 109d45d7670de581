// Where the exe may lie: a drive's root folder, a folder whose name holds a double-byte
// character with a trail byte of 0x5C, a folder named like the library, and folders named
// in characters that the code page cannot hold. (Paths past 260 bytes are covered by the
// unit tests of the split: Wine's process creation fails on them before the program runs.)
#include <gtest/gtest.h>

#include <ostream>

#include "e2e_support.h"

namespace {

using namespace e2e;

// Runs the exe where it lies until its window shows, then closes it.
DWORD RunUntilWindowAndClose(const std::string& exe) {
  Program program(exe);
  HWND window = program.WaitForMainWindow();
  if (window == nullptr) return STILL_ACTIVE;
  PostMessageA(window, WM_CLOSE, 0, 0);
  return program.WaitForExit();
}

TEST(LocationTest, DriveRootGetsTheLibraryInTheRoot) {
  if (!FileExists("R:\\quorvel.exe")) GTEST_SKIP() << "drive R: is not set up";
  DeleteFileA("R:\\SkinH_EL.dll");
  EXPECT_EQ(RunUntilWindowAndClose("R:\\quorvel.exe"), 0u);
  EXPECT_EQ(ReadFileBytes("R:\\SkinH_EL.dll").size(), 88576u);
}

TEST(LocationTest, FolderNameWithTrailByte0x5C) {
  TempFolder folder("dbcs");
  const std::string inner = folder.File("\xD5\x5C");  // 誠, whose trail byte is "\"
  ASSERT_TRUE(CreateDirectoryA(inner.c_str(), nullptr));
  ASSERT_TRUE(CopyFileA(ProgramPath().c_str(), (inner + "\\quorvel.exe").c_str(), FALSE));
  EXPECT_EQ(RunUntilWindowAndClose(inner + "\\quorvel.exe"), 0u);
  // Split on the real last separator, the library lands beside the exe, not one level up
  // or in a folder named by the lead byte alone.
  EXPECT_EQ(ReadFileBytes(inner + "\\SkinH_EL.dll").size(), 88576u);
  EXPECT_FALSE(FileExists(folder.File("SkinH_EL.dll")));
  RemoveDirectoryA((inner + "\\SkinH_EL.dll").c_str());
  SetFileAttributesA((inner + "\\SkinH_EL.dll").c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileA((inner + "\\SkinH_EL.dll").c_str());
  DeleteFileA((inner + "\\quorvel.exe").c_str());
  RemoveDirectoryA(inner.c_str());
}

TEST(LocationTest, FolderNamedLikeTheLibraryCountsAsPresentAndIsFatal) {
  TempFolder folder("libfolder");
  ASSERT_TRUE(CreateDirectoryA(folder.File("SkinH_EL.dll").c_str(), nullptr));
  Program program(ProgramPath(), folder, "quorvel.exe");
  HWND box = program.WaitForMessageBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box),
            "A run-time error has occurred.\r\n\r\nIn the library file \"SkinH_EL.dll\", "
            "cannot find the output function \"SkinH_AttachRes\".");
  PressOk(box);
  EXPECT_EQ(program.WaitForExit(), kFatalExitCode);
  EXPECT_NE(GetFileAttributesA(folder.File("SkinH_EL.dll").c_str()) & FILE_ATTRIBUTE_DIRECTORY,
            0u);
}

// Copies the test build to the exe's place and runs it, started in the given folder, until
// its window shows; the current directories it had when the window was created, in UTF-8.
std::vector<std::string> CurrentDirectoriesOfRun(const std::wstring& exe,
                                                 const std::wstring& start_in) {
  std::vector<std::string> directories;
  TempFolder logs("directorylog");
  const std::string log = logs.File("log.txt");
  ScopedEnvironment log_setting("QUORVEL_TEST_LOG", log);
  if (!CopyFileW(WideFromAnsi(TestBuildPath("quorvel_reliability.exe")).c_str(), exe.c_str(),
                 FALSE)) {
    ADD_FAILURE() << "the test build cannot be copied there";
    return directories;
  }
  Program program(exe, start_in);
  HWND window = program.WaitForMainWindow();
  EXPECT_NE(window, nullptr);
  if (window != nullptr) PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.WaitForExit(), 0u);
  for (const std::string& line : ReadLines(log)) {
    if (line.rfind("directory ", 0) == 0) directories.push_back(line.substr(10));
  }
  return directories;
}

// Wherever it is started from, the exe's own folder becomes the current directory; for a
// drive's root folder that is the root with its separator ("R:" alone would name the
// drive's current directory instead).
struct DirectoryCase {
  const char* label;
  bool exe_in_drive_root;  // else in a folder of its own, started from drive C:'s root
};

void PrintTo(const DirectoryCase& c, std::ostream* out) { *out << c.label; }

class CurrentDirectoryTest : public ::testing::TestWithParam<DirectoryCase> {};

TEST_P(CurrentDirectoryTest, TheExesFolderWhereverItIsStartedFrom) {
  const DirectoryCase& c = GetParam();
  if (c.exe_in_drive_root) {
    if (!FileExists("R:\\quorvel.exe")) GTEST_SKIP() << "drive R: is not set up";
    // Started from a folder of the same drive, which is also the drive's current directory
    // as a shell records it for each drive ("=R:"): where "R:" alone would lead.
    const std::string elsewhere = "R:\\quorvel-elsewhere";
    ASSERT_TRUE(CreateDirectoryA(elsewhere.c_str(), nullptr));
    const std::wstring exe = L"R:\\quorvel-directory.exe";
    {
      ScopedEnvironment drive_directory("=R:", elsewhere);
      EXPECT_EQ(CurrentDirectoriesOfRun(exe, WideFromAnsi(elsewhere)),
                std::vector<std::string>{"R:\\"});
    }
    DeleteFileW(exe.c_str());
    RemoveDirectoryA(elsewhere.c_str());
  } else {
    TempFolder folder("cwd");
    EXPECT_EQ(CurrentDirectoriesOfRun(WideFromAnsi(folder.File("quorvel.exe")), L"C:\\"),
              std::vector<std::string>{Utf8FromAnsi(folder.path())});
  }
}

INSTANTIATE_TEST_SUITE_P(
    StartedElsewhere, CurrentDirectoryTest,
    ::testing::Values(DirectoryCase{"exe_in_a_folder_started_from_a_drive_root", false},
                      DirectoryCase{"exe_in_a_drive_root_started_from_a_folder", true}),
    [](const ::testing::TestParamInfo<DirectoryCase>& info) {
      return std::string(info.param.label);
    });

// A folder of any name: the exe copied there under the name, with the section of the start
// signal present, then started from another folder, clicked and closed.
struct FolderCase {
  const char* label;
  const wchar_t* folder;
  const char* exe_name;
  bool in_code_page;  // whether code page 936 holds every character of the folder's name
  bool signals;
};

void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.label; }

class FolderOfAnyNameTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(FolderOfAnyNameTest, ShownSkinnedLibraryBesideClickSignalAndCurrentDirectory) {
  const FolderCase& c = GetParam();
  ASSERT_EQ(GetACP(), 936u) << "the tests expect the Chinese code page";
  // The row's name is what it says: its ANSI form is exact, or has "?" where characters go.
  const std::wstring name = c.folder;
  EXPECT_EQ(WideFromAnsi(MultiByteFromWide(name, CP_ACP)) == name, c.in_code_page);

  TempFolder base("anyname");
  const std::wstring folder = WideFromAnsi(base.path()) + L"\\" + name;
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  const std::wstring exe = folder + L"\\" + WideFromAnsi(c.exe_name);
  const std::wstring library = folder + L"\\SkinH_EL.dll";
  ASSERT_TRUE(CopyFileW(WideFromAnsi(ProgramPath()).c_str(), exe.c_str(), FALSE));
  Section section(kStartSignalSection, 4096);
  ASSERT_TRUE(section.ok());
  const std::string opened = base.File("opened.txt");
  ScopedEnvironment url_log("QUORVEL_URL_LOG", opened);
  // Started from another folder, as a peer may start it: the program sets its own.
  const std::wstring elsewhere = WideFromAnsi(base.path());
  {
    Program program(exe, elsewhere);
    HWND window = program.WaitForMainWindow();
    if (window == nullptr) {
      HWND box = program.WaitForMessageBox(1000);
      FAIL() << "no window; the box says: " << (box != nullptr ? MessageBoxText(box) : "");
    }
    // The skin's frame gives the window its region; the system's frame has none.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    const int kind = GetWindowRgn(window, region);
    DeleteObject(region);
    EXPECT_TRUE(kind == SIMPLEREGION || kind == COMPLEXREGION) << "not skinned: " << kind;
    EXPECT_EQ(ReadFileBytes(library), ReadFileBytes(WindowsPath(QUORVEL_SKIN_LIBRARY)));
    EXPECT_EQ(GetFileAttributesW(library.c_str()) & ~FILE_ATTRIBUTE_ARCHIVE,
              static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
    const std::vector<unsigned char> signalled = {0, 0, 0, 0x44};
    const std::vector<unsigned char> untouched = {0x11, 0x22, 0x33, 0x44};
    EXPECT_EQ(section.FirstBytes(4), c.signals ? signalled : untouched);

    const RECT button = ScreenRect(Child(window, kButtonId));
    BringToFront(window);
    ClickAt({(button.left + button.right) / 2, (button.top + button.bottom) / 2});
    Settle(window);
    WaitUntil([&] { return !ReadLines(opened).empty(); }, 30000);
    EXPECT_EQ(ReadLines(opened), std::vector<std::string>{AvatarAddress("57319")});
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.WaitForExit(), 0u);
  }

  // The test build of the same program says which current directory it was given.
  EXPECT_EQ(CurrentDirectoriesOfRun(exe, elsewhere),
            std::vector<std::string>{MultiByteFromWide(folder, CP_UTF8)});
}

INSTANTIATE_TEST_SUITE_P(
    Folders, FolderOfAnyNameTest,
    ::testing::Values(
        FolderCase{"ascii", L"plain", "quorvel.exe", true, false},
        FolderCase{"chinese", L"\u5934\u50CF", "quorvel.exe", true, false},  // 头像
        // 誠, D5 5C in code page 936: its trail byte has the value of the backslash.
        FolderCase{"trail_byte_5c", L"\u8AA0", "quorvel.exe", true, false},
        FolderCase{"hangul", L"\uC870\uC120", "quorvel.exe", false, false},  // 조선
        FolderCase{"emoji", L"\U0001F600", "quorvel.exe", false, false},
        FolderCase{"tmp_name_in_hangul_emoji_folder", L"\uC870\uC120-\U0001F600", "setup.tmp",
                   false, true}),
    [](const ::testing::TestParamInfo<FolderCase>& info) {
      return std::string(info.param.label);
    });

}  // namespace
