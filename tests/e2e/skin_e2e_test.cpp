// The skin library end to end: written beside the exe on the first start, the window shown
// skinned with the aero effect, and the fatal errors of a library that is broken or absent.
#include <gtest/gtest.h>

#include <algorithm>

#include "e2e_support.h"
#include "quorvel_version.h"
#include "trace_label.h"

namespace {

using namespace e2e;

const char kFirstLine[] = "A run-time error has occurred.\r\n\r\n";

std::string Library(const TempFolder& folder) { return folder.File("SkinH_EL.dll"); }

// The caption strip and the button of a shown window, as the screen has them.
struct Look {
  std::vector<COLORREF> caption, button;
};

Look LookOf(HWND window) {
  BringToFront(window);
  RedrawWindow(window, nullptr, nullptr,
               RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Settle(window);
  Sleep(300);
  RECT outer = ScreenRect(window);
  RECT caption = {outer.left + 4, outer.top + 2, outer.right - 4, outer.top + 20};
  return {CapturePixels(caption), CapturePixels(ScreenRect(Child(window, kButtonId)))};
}

Look LookOfTestBuild(const char* created_request) {
  ScopedEnvironment request("QUORVEL_TEST_CREATED", created_request);
  TempFolder folder("look");
  Program program(TestBuildPath("quorvel_test_events.exe"), folder, "quorvel.exe");
  HWND window = program.WaitForMainWindow();
  if (window == nullptr) return {};
  Look look = LookOf(window);
  PostMessageA(window, WM_CLOSE, 0, 0);
  program.WaitForExit();
  return look;
}

TEST(SkinTest, FirstStartWritesTheHiddenLibraryAndShowsTheWindowSkinned) {
  TempFolder folder("first");
  Program program(ProgramPath(), folder, "quorvel.exe");
  HWND window = program.WaitForMainWindow();
  ASSERT_NE(window, nullptr);
  const std::vector<unsigned char> written = ReadFileBytes(Library(folder));
  EXPECT_EQ(written.size(), 88576u);
  EXPECT_EQ(written, ReadFileBytes(WindowsPath(QUORVEL_SKIN_LIBRARY)));
  EXPECT_EQ(GetFileAttributesA(Library(folder).c_str()) & ~FILE_ATTRIBUTE_ARCHIVE,
            static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
  const Look skinned = LookOf(window);
  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.WaitForExit(), 0u);

  const Look plain = LookOfTestBuild("");
  const Look without_aero = LookOfTestBuild("skin-without-aero");
  EXPECT_GT(DifferingShare(skinned.caption, plain.caption), 0.3);
  EXPECT_GT(DifferingShare(skinned.button, plain.button), 0.3);
  EXPECT_GT(DifferingShare(skinned.caption, without_aero.caption), 0.1)
      << "the aero effect does not show on the caption";
  EXPECT_GT(DifferingShare(without_aero.caption, plain.caption), 0.3);
}

TEST(SkinTest, TheLibraryIsWrittenOnceAndThenLeftAlone) {
  TempFolder folder("twice");
  for (int start = 0; start < 2; ++start) {
    QUORVEL_TRACE(start);
    Program program(ProgramPath(), folder, "quorvel.exe");
    HWND window = program.WaitForMainWindow();
    ASSERT_NE(window, nullptr);
    if (start == 0) {
      // The user makes the file visible; the next start must not touch it.
      SetFileAttributesA(Library(folder).c_str(), FILE_ATTRIBUTE_NORMAL);
    } else {
      EXPECT_EQ(GetFileAttributesA(Library(folder).c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    }
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.WaitForExit(), 0u);
  }
}

// Names each case of a table by its label.
template <typename Case>
std::string LabelOf(const ::testing::TestParamInfo<Case>& info) {
  return info.param.label;
}

// What a start of the program hands a recording library beside it: the program itself
// applies skin 9, the test build the skin number asked of it.
struct AttachCase {
  const char* label;
  const char* skin_number;  // nullptr: the program itself
  std::vector<std::string> calls;
  bool skin_9_handed;
};

void PrintTo(const AttachCase& c, std::ostream* out) { *out << c.label; }

class SkinCallsTest : public ::testing::TestWithParam<AttachCase> {};

TEST_P(SkinCallsTest, AttachResThenSetAeroWithTheirArguments) {
  const AttachCase& c = GetParam();
  TempFolder folder("calls");
  ASSERT_TRUE(CopyFileA(WindowsPath(QUORVEL_TEST_DLLS "/recording/SkinH_EL.dll").c_str(),
                        Library(folder).c_str(), FALSE));
  ScopedEnvironment request("QUORVEL_TEST_SKIN", c.skin_number != nullptr ? c.skin_number : "");
  Program program(c.skin_number != nullptr ? TestBuildPath("quorvel_reliability.exe")
                                           : ProgramPath(),
                  folder, "quorvel.exe");
  HWND window = program.WaitForMainWindow();
  ASSERT_NE(window, nullptr);
  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.WaitForExit(), 0u);
  // "copy": writable memory outside the exe's image; the empty text a real address of a NUL.
  EXPECT_EQ(ReadLines(folder.File("skin_calls.txt")), c.calls);
  EXPECT_EQ(FileExists(folder.File("attached_skin")), c.skin_9_handed);
  if (c.skin_9_handed) {
    EXPECT_EQ(ReadFileBytes(folder.File("attached_skin")),
              ReadFileBytes(WindowsPath(QUORVEL_SKINS "/skin09.she")));
  }
}

const std::vector<std::string> kNoSkinCalls = {"attach null 0 empty 0 0 0", "aero 1"};

INSTANTIATE_TEST_SUITE_P(
    Skins, SkinCallsTest,
    ::testing::Values(
        AttachCase{"program", nullptr, {"attach copy 13192 empty 0 0 0", "aero 1"}, true},
        AttachCase{"zero", "0", kNoSkinCalls, false},
        AttachCase{"thirty_four", "34", kNoSkinCalls, false},
        AttachCase{"minus_one", "-1", kNoSkinCalls, false},
        AttachCase{"most_negative", "-2147483648", kNoSkinCalls, false}),
    LabelOf<AttachCase>);

constexpr char kStackError[] =
    "Error code: 6\r\n\r\nA stack error was found after calling an outside-library function.";

struct BrokenLibraryCase {
  const char* label;
  const char* library;  // a test library to place, or nullptr for a damaged file
  std::string expected_text;
  bool attach_called;
};

void PrintTo(const BrokenLibraryCase& c, std::ostream* out) { *out << c.label; }

class BrokenLibraryTest : public ::testing::TestWithParam<BrokenLibraryCase> {};

TEST_P(BrokenLibraryTest, BoxBeforeTheWindowIsShownThenExitMinusOne) {
  const BrokenLibraryCase& c = GetParam();
  TempFolder folder("broken");
  std::vector<unsigned char> placed;
  if (c.library != nullptr) {
    ASSERT_TRUE(CopyFileA(WindowsPath(std::string(QUORVEL_TEST_DLLS) + "/" + c.library).c_str(),
                          Library(folder).c_str(), FALSE));
  } else {
    HANDLE file = CreateFileA(Library(folder).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, "MZ this is not a library", 24, &written, nullptr);
    CloseHandle(file);
  }
  placed = ReadFileBytes(Library(folder));
  Program program(ProgramPath(), folder, "quorvel.exe");
  HWND box = program.WaitForMessageBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box), kFirstLine + c.expected_text);
  HWND main = FindWindowA("QuorvelMainWindow", nullptr);
  EXPECT_TRUE(main == nullptr || !IsWindowVisible(main));
  EXPECT_EQ(FileExists(folder.File("attach_called")), c.attach_called);
  PressOk(box);
  EXPECT_EQ(program.WaitForExit(), kFatalExitCode);
  EXPECT_EQ(ReadFileBytes(Library(folder)), placed);  // never rewritten
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, BrokenLibraryTest,
    ::testing::Values(
        BrokenLibraryCase{"damaged", nullptr,
                          "In the library file \"SkinH_EL.dll\", cannot find the output "
                          "function \"SkinH_AttachRes\".",
                          false},
        BrokenLibraryCase{"without_aero", "without_aero/SkinH_EL.dll",
                          "In the library file \"SkinH_EL.dll\", cannot find the output "
                          "function \"SkinH_SetAero\".",
                          true},
        BrokenLibraryCase{"bad_stack", "bad_stack/SkinH_EL.dll", kStackError, true},
        // Declared for one argument more, which they overwrite: the word is the caller's.
        BrokenLibraryCase{"writes_attach", "writes_attach/SkinH_EL.dll", kStackError, true},
        BrokenLibraryCase{"writes_aero", "writes_aero/SkinH_EL.dll", kStackError, true}),
    LabelOf<BrokenLibraryCase>);

// Folders made by the mount fixture: a read-only one and a nearly full one.
std::string MountedFolder(const char* name) {
  const std::string root = WindowsPath(QUORVEL_MOUNTS);
  return FileExists(root + "\\ready") ? root + "\\" + name : std::string();
}

// Where the program keeps its copy of the library when the exe's folder takes none.
std::string UserCopy(const TempFolder& local) {
  return local.File("Quorvel\\" QUORVEL_VERSION_TEXT "\\SkinH_EL.dll");
}

// Every file under the folder, by its path below it.
void ListFiles(const std::string& folder, const std::string& below,
               std::vector<std::string>& files) {
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = entry.cFileName;
    if (name == "." || name == "..") continue;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      ListFiles(folder + "\\" + name, below + name + "\\", files);
    } else {
      files.push_back(below + name);
    }
  } while (FindNextFileA(search, &entry));
  FindClose(search);
}

std::vector<std::string> FilesUnder(const TempFolder& folder) {
  std::vector<std::string> files;
  ListFiles(folder.path(), "", files);
  return files;
}

// Started in its folder, the exe shows its window skinned, the button opens the avatar,
// and closing ends with 0. Wide, for paths longer than the ANSI calls take.
void ExpectSkinnedAndWorking(const std::string& exe) {
  TempFolder opened("opened");
  ScopedEnvironment log("QUORVEL_URL_LOG", opened.File("opened.txt"));
  const std::wstring wide = WideFromAnsi(exe);
  Program program(wide, wide.substr(0, wide.rfind(L'\\')));
  ASSERT_EQ(program.start_error(), 0u);
  HWND window = program.WaitForMainWindow();
  ASSERT_NE(window, nullptr) << "the program did not come up, exit " << program.WaitForExit(0);
  const Look skinned = LookOf(window);
  const RECT button = ScreenRect(Child(window, kButtonId));
  BringToFront(window);
  ClickAt({(button.left + button.right) / 2, (button.top + button.bottom) / 2});
  EXPECT_TRUE(WaitUntil([&] { return !ReadLines(opened.File("opened.txt")).empty(); }, 30000));
  EXPECT_EQ(ReadLines(opened.File("opened.txt")), std::vector<std::string>{AvatarAddress("57319")});
  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.WaitForExit(), 0u);
  const Look plain = LookOfTestBuild("");
  EXPECT_GT(DifferingShare(skinned.caption, plain.caption), 0.3) << "not skinned";
  EXPECT_GT(DifferingShare(skinned.button, plain.button), 0.3) << "not skinned";
}

TEST(SkinTest, ReadOnlyProgramFolderPutsTheLibraryInTheUserFolderOnce) {
  const std::string folder = MountedFolder("Program Files (x86)\\Quorvel");
  if (folder.empty()) GTEST_SKIP() << "no read-only folder: mounting needs root";
  TempFolder local("local");
  ScopedLocalAppData redirect(local.path());
  ExpectSkinnedAndWorking(folder + "\\quorvel.exe");
  EXPECT_FALSE(FileExists(folder + "\\SkinH_EL.dll"));
  EXPECT_EQ(FilesUnder(local),
            std::vector<std::string>{"Quorvel\\" QUORVEL_VERSION_TEXT "\\SkinH_EL.dll"});
  EXPECT_EQ(ReadFileBytes(UserCopy(local)), ReadFileBytes(WindowsPath(QUORVEL_SKIN_LIBRARY)));

  // The next start takes the copy there as it is: a recording library in its place is
  // loaded from there and not written over.
  const std::string recording = WindowsPath(QUORVEL_TEST_DLLS "/recording/SkinH_EL.dll");
  ASSERT_TRUE(CopyFileA(recording.c_str(), UserCopy(local).c_str(), FALSE));
  Program again(folder + "\\quorvel.exe");
  HWND window = again.WaitForMainWindow();
  ASSERT_NE(window, nullptr);
  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(again.WaitForExit(), 0u);
  EXPECT_EQ(ReadLines(local.File("Quorvel\\" QUORVEL_VERSION_TEXT "\\skin_calls.txt")),
            (std::vector<std::string>{"attach copy 13192 empty 0 0 0", "aero 1"}));
  EXPECT_EQ(ReadFileBytes(UserCopy(local)), ReadFileBytes(recording));
}

TEST(SkinTest, ReadOnlyFolderWithTheLibraryBesideTheExeMakesNoUserFolder) {
  const std::string folder = MountedFolder("readonly-library");
  if (folder.empty()) GTEST_SKIP() << "no read-only folder: mounting needs root";
  TempFolder local("local");
  ScopedLocalAppData redirect(local.path());
  ExpectSkinnedAndWorking(folder + "\\quorvel.exe");
  // Found nowhere else, the library was the one beside the exe.
  EXPECT_FALSE(FileExists(local.File("Quorvel")));
}

TEST(SkinTest, RunFolderPastThePathLimitPutsTheLibraryInTheUserFolder) {
  // 250 characters: the library's path beside the exe passes the limit of Windows, which
  // the test build enforces as Windows does. The exe's own path must stay below it for the
  // system to start it, hence a short name.
  TempFolder top("long");
  std::string folder = top.path();
  while (folder.size() < 250) {
    folder += "\\" + std::string(std::min<std::size_t>(120, 250 - folder.size() - 1), 'p');
    ASSERT_TRUE(CreateDirectoryW(WideFromAnsi(folder).c_str(), nullptr));
  }
  ASSERT_EQ(folder.size(), 250u);
  ASSERT_TRUE(CopyFileW(WideFromAnsi(TestBuildPath("quorvel_path_limit.exe")).c_str(),
                        WideFromAnsi(folder + "\\q.exe").c_str(), FALSE));
  TempFolder local("local");
  ScopedLocalAppData redirect(local.path());
  ExpectSkinnedAndWorking(folder + "\\q.exe");
  EXPECT_EQ(GetFileAttributesW(WideFromAnsi(folder + "\\SkinH_EL.dll").c_str()),
            INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(ReadFileBytes(UserCopy(local)), ReadFileBytes(WindowsPath(QUORVEL_SKIN_LIBRARY)));
}

TEST(SkinTest, ReadOnlyFolderUsesTheLibraryOnTheSearchPath) {
  const std::string folder = MountedFolder("readonly");
  if (folder.empty()) GTEST_SKIP() << "no read-only folder: mounting needs root";
  // A user folder that takes no file either, so the standard search is reached.
  ScopedLocalAppData redirect(folder);
  TempFolder elsewhere("searchpath");
  ASSERT_TRUE(CopyFileA(WindowsPath(QUORVEL_SKIN_LIBRARY).c_str(),
                        Library(elsewhere).c_str(), FALSE));
  char path[32768] = {};
  GetEnvironmentVariableA("PATH", path, sizeof path);
  ScopedEnvironment search_path("PATH", elsewhere.path() + ";" + path);
  Program program(folder + "\\quorvel.exe");
  HWND window = program.WaitForMainWindow();
  ASSERT_NE(window, nullptr) << "the program did not come up";
  EXPECT_FALSE(FileExists(folder + "\\SkinH_EL.dll"));
  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.WaitForExit(), 0u);
}

TEST(SkinTest, ReadOnlyFolderAndAUserFolderThatTakesNoFileIsFatal) {
  const std::string folder = MountedFolder("readonly");
  if (folder.empty()) GTEST_SKIP() << "no read-only folder: mounting needs root";
  ScopedLocalAppData redirect(folder);
  Program program(folder + "\\quorvel.exe");
  HWND box = program.WaitForMessageBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box),
            std::string(kFirstLine) + "In the library file \"SkinH_EL.dll\", cannot find the "
                                      "output function \"SkinH_AttachRes\".");
  PressOk(box);
  EXPECT_EQ(program.WaitForExit(), kFatalExitCode);
  EXPECT_FALSE(FileExists(folder + "\\Quorvel"));
}

TEST(SkinTest, DiskFullDuringTheWriteLeavesNoPartialFileAndUsesTheUserFolder) {
  const std::string folder = MountedFolder("full");
  if (folder.empty()) GTEST_SKIP() << "no small filesystem: mounting needs root";
  TempFolder local("local");
  ScopedLocalAppData redirect(local.path());
  for (int start = 0; start < 2; ++start) {
    QUORVEL_TRACE(start);
    Program program(folder + "\\quorvel.exe");
    HWND window = program.WaitForMainWindow();
    ASSERT_NE(window, nullptr) << "the program did not come up";
    EXPECT_FALSE(FileExists(folder + "\\SkinH_EL.dll")) << "a partial library was left";
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.WaitForExit(), 0u);
    EXPECT_EQ(ReadFileBytes(UserCopy(local)), ReadFileBytes(WindowsPath(QUORVEL_SKIN_LIBRARY)));
  }
}

}  // namespace
