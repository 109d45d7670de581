// Where the exe may lie: a drive's root folder, a folder whose name holds a double-byte
// character with a trail byte of 0x5C, and a folder named like the library. (Paths past
// 260 bytes are covered by the unit tests of the split: Wine's process creation fails on
// them before the program runs.)
#include <gtest/gtest.h>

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

}  // namespace
