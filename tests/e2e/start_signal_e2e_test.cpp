// The start signal end to end: this test plays the other program, which creates the
// section with known bytes and reads them once the window has appeared.
#include <gtest/gtest.h>

#include "e2e_support.h"
#include "exe_identity.h"
#include "trace_label.h"

namespace {

using namespace e2e;

const char* const kZirizAd = kStartSignalSection;
const char kOlderName[] = "\xA3\xD3\xA3\xF5\xA3\xF0\xA3\xE5\xA3\xF2\xA3\xAD\xA3\xC5\xA3\xC3";
// The name in plain ASCII, which the program never opens.
const char kAsciiName[] = "Ziriz-AD";
const std::vector<unsigned char> kSignalled = {0, 0, 0, 0x44};
const std::vector<unsigned char> kUntouched = {0x11, 0x22, 0x33, 0x44};

DWORD RunUntilWindow(const std::string& name) {
  TempFolder folder("signal");
  Program program(ProgramPath(), folder, name);
  HWND window = program.WaitForMainWindow();
  if (window == nullptr) return STILL_ACTIVE;
  PostMessageA(window, WM_CLOSE, 0, 0);
  return program.WaitForExit();
}

TEST(StartSignalTest, MatchingNamesZeroTheFirstThreeBytes) {
  struct Case { const char* name; bool signals; } cases[] = {
      {"setup.tmp", true}, {"SETUP.TMP", true}, {"Setup.TmP", true}, {".tmp", true},
      {"a.tmp.exe", false}, {"x.exe", false}, {"quorvel.exe", false},
  };
  for (const Case& c : cases) {
    QUORVEL_TRACE(c.name);
    // Every name a peer may have made is there: only the full-width "Ziriz-AD" is
    // signalled, the older name only stands in for it, and a name that does not match
    // signals none.
    Section section(kZirizAd, 4096);
    Section older(kOlderName, 4096);
    Section ascii(kAsciiName, 4096);
    ASSERT_TRUE(section.ok() && older.ok() && ascii.ok());
    EXPECT_EQ(RunUntilWindow(c.name), 0u);
    EXPECT_EQ(section.FirstBytes(4), c.signals ? kSignalled : kUntouched);
    EXPECT_EQ(older.FirstBytes(4), kUntouched);
    EXPECT_EQ(ascii.FirstBytes(4), kUntouched);
  }
}

// Once the signal is written the program holds no handle to the section (the view stays
// mapped): while its window is up, the only handle is this test's. For either name.
TEST(StartSignalTest, TheSectionHandleIsClosedAfterTheWrite) {
  for (const char* name : {kZirizAd, kOlderName}) {
    QUORVEL_TRACE(name == kZirizAd ? "full-width name" : "older name");
    Section section(name, 4096);
    ASSERT_TRUE(section.ok());
    ASSERT_EQ(section.HandleCount(), 1u);
    TempFolder folder("signalhandle");
    Program program(ProgramPath(), folder, "setup.tmp");
    HWND window = program.WaitForMainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(section.FirstBytes(4), kSignalled);
    EXPECT_EQ(section.HandleCount(), 1u) << "the program still holds the section";
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.WaitForExit(), 0u);
  }
}

TEST(StartSignalTest, ThePeersOlderSectionNameIsSignalledToo) {
  Section section(kOlderName, 4096);
  ASSERT_TRUE(section.ok());
  EXPECT_EQ(RunUntilWindow("setup.tmp"), 0u);
  EXPECT_EQ(section.FirstBytes(4), (std::vector<unsigned char>{0, 0, 0, 0x44}));
}

// A peer starts the program under a name an installer would have. Without a requested run
// level Windows would guess an installer from "setup" in the name and refuse the start with
// ERROR_ELEVATION_REQUIRED. Wine makes no such guess, and it even starts a program whose
// manifest is broken, where Windows fails the start with ERROR_SXS_CANT_GEN_ACTCTX; so the
// test makes the activation context from the started file as Windows' loader does, and
// checks that it is made and asks to run as the starter, and that the signal arrives.
TEST(StartSignalTest, APeerStartsTheProgramUnderAnInstallerLikeName) {
  Section section(kZirizAd, 4096);
  ASSERT_TRUE(section.ok());
  TempFolder folder("setupname");
  const std::string name = "quorvel-setup.tmp";
  Program program(ProgramPath(), folder, name);
  ASSERT_EQ(program.start_error(), 0u) << "CreateProcess failed";
  wchar_t started_file[MAX_PATH] = {};
  MultiByteToWideChar(CP_ACP, 0, folder.File(name).c_str(), -1, started_file, MAX_PATH);
  const identity::ManifestContext started = identity::ReadManifestContext(started_file, {});
  EXPECT_EQ(started.error, 0u);
  EXPECT_EQ(started.run_level, ACTCTX_RUN_LEVEL_AS_INVOKER);
  HWND window = program.WaitForMainWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(section.FirstBytes(4), (std::vector<unsigned char>{0, 0, 0, 0x44}));
  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.WaitForExit(), 0u);
}

TEST(StartSignalTest, WithoutASectionTheProgramStartsAndEndsNormally) {
  EXPECT_EQ(RunUntilWindow("setup.tmp"), 0u);
}

TEST(StartSignalTest, ASectionThatRefusesWritersIsLeftAlone) {
  Section section(kZirizAd, 4, true);
  ASSERT_TRUE(section.ok());
  EXPECT_EQ(RunUntilWindow("setup.tmp"), 0u);
  EXPECT_EQ(section.FirstBytes(4), (std::vector<unsigned char>{0x11, 0x22, 0x33, 0x44}));
}

TEST(StartSignalTest, TheSmallestSectionTakesTheSignal) {
  Section section(kZirizAd, 3);
  ASSERT_TRUE(section.ok());
  EXPECT_EQ(RunUntilWindow("setup.tmp"), 0u);
  EXPECT_EQ(section.FirstBytes(3), (std::vector<unsigned char>{0, 0, 0}));
}

}  // namespace
