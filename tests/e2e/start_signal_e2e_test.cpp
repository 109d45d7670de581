// The start signal end to end: this test plays the other program, which creates the
// section with known bytes and reads them once the window has appeared.
#include <gtest/gtest.h>

#include "e2e_support.h"

namespace {

using namespace e2e;

const char* const kZirizAd = kStartSignalSection;
const char kOlderName[] = "\xA3\xD3\xA3\xF5\xA3\xF0\xA3\xE5\xA3\xF2\xA3\xAD\xA3\xC5\xA3\xC3";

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
    SCOPED_TRACE(c.name);
    Section section(kZirizAd, 4096);
    ASSERT_TRUE(section.ok());
    EXPECT_EQ(RunUntilWindow(c.name), 0u);
    const std::vector<unsigned char> expected =
        c.signals ? std::vector<unsigned char>{0, 0, 0, 0x44}
                  : std::vector<unsigned char>{0x11, 0x22, 0x33, 0x44};
    EXPECT_EQ(section.FirstBytes(4), expected);
  }
}

TEST(StartSignalTest, ThePeersOlderSectionNameIsSignalledToo) {
  Section section(kOlderName, 4096);
  ASSERT_TRUE(section.ok());
  EXPECT_EQ(RunUntilWindow("setup.tmp"), 0u);
  EXPECT_EQ(section.FirstBytes(4), (std::vector<unsigned char>{0, 0, 0, 0x44}));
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
