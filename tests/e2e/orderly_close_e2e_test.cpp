// The orderly end after the window is closed in each way the user has: the skin library's
// hold is given back, then COM is ended, last, and the exit code is 0. The test build logs
// its library loads and releases and its COM calls in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <ostream>

#include "e2e_support.h"

namespace {

using namespace e2e;

enum class CloseWay { kCloseBox, kEscape, kAltF4 };

struct CloseCase {
  const char* label;
  CloseWay way;
};

void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.label; }

bool EndsWithNoCase(const std::string& text, const std::string& end) {
  return text.size() >= end.size() &&
         lstrcmpiA(text.c_str() + text.size() - end.size(), end.c_str()) == 0;
}

// The load handle of the skin library, empty when the log has none.
std::string SkinLibraryHandle(const std::vector<std::string>& log) {
  for (const std::string& line : log) {
    char handle[32] = {};
    if (std::sscanf(line.c_str(), "load %31s", handle) == 1 &&
        EndsWithNoCase(line, "SkinH_EL.dll")) {
      return handle;
    }
  }
  return "";
}

// The library releases and COM calls, in order.
std::vector<std::string> EndingLines(const std::vector<std::string>& log) {
  std::vector<std::string> lines;
  for (const std::string& line : log) {
    if (line.rfind("free ", 0) == 0 || line == "ole-uninitialize") lines.push_back(line);
  }
  return lines;
}

class OrderlyCloseTest : public ::testing::TestWithParam<CloseCase> {};

TEST_P(OrderlyCloseTest, SkinLibraryReleasedThenComEndedLastExitZero) {
  LoggedProgram run("quorvel_reliability.exe", "close");
  Program& program = run.program();
  HWND window = program.WaitForMainWindow();
  ASSERT_NE(window, nullptr);
  BringToFront(window);
  // Nothing is released while the window is up.
  EXPECT_EQ(EndingLines(run.Log()), std::vector<std::string>{});

  switch (GetParam().way) {
    case CloseWay::kCloseBox: {
      const POINT close_box = CloseBoxPoint(window);
      ASSERT_GE(close_box.x, 0) << "no close box found";
      ClickAt(close_box);
      break;
    }
    case CloseWay::kEscape:
      PressKey(VK_ESCAPE);
      break;
    case CloseWay::kAltF4:
      PressKey(VK_F4, false, true);
      break;
  }
  EXPECT_EQ(program.WaitForExit(), 0u);

  const std::vector<std::string> lines = run.Log();
  const std::string library = SkinLibraryHandle(lines);
  ASSERT_NE(library, "") << "the skin library's load is not in the log";
  const std::vector<std::string> ending = EndingLines(lines);
  ASSERT_FALSE(ending.empty());
  EXPECT_EQ(ending.back(), "ole-uninitialize") << "COM did not end last";
  EXPECT_EQ(std::count(ending.begin(), ending.end(), "ole-uninitialize"), 1);
  EXPECT_GT(std::count(ending.begin(), ending.end(), "free " + library), 0)
      << "the skin library was not released";
  // Every hold the program took is given back (each bound function of a library has one).
  std::map<std::string, int> holds;
  for (const std::string& line : lines) {
    char handle[32] = {};
    if (std::sscanf(line.c_str(), "load %31s", handle) == 1) ++holds[handle];
    if (std::sscanf(line.c_str(), "free %31s", handle) == 1) --holds[handle];
  }
  for (const auto& [handle, count] : holds) EXPECT_EQ(count, 0) << "library " << handle;
}

INSTANTIATE_TEST_SUITE_P(
    Ways, OrderlyCloseTest,
    ::testing::Values(CloseCase{"close_box", CloseWay::kCloseBox},
                      CloseCase{"escape", CloseWay::kEscape},
                      CloseCase{"alt_f4", CloseWay::kAltF4}),
    [](const ::testing::TestParamInfo<CloseCase>& info) {
      return std::string(info.param.label);
    });

}  // namespace
