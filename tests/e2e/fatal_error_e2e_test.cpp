// The fatal-error box as the user sees it, and the process ending with -1 after it.
#include <gtest/gtest.h>

#include <algorithm>

#include "e2e_support.h"

namespace {

using namespace e2e;

struct FatalCase {
  const char* label;
  const char* request;
  const char* expected_text;
};

void PrintTo(const FatalCase& c, std::ostream* out) { *out << c.label; }

class FatalErrorTest : public ::testing::TestWithParam<FatalCase> {};

HWND FindIconStatic(HWND box) {
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) return child;
  }
  return nullptr;
}

TEST_P(FatalErrorTest, BoxLayoutThenExitMinusOne) {
  const FatalCase& c = GetParam();
  SetEnvironmentVariableA("QUORVEL_TEST_CREATED", c.request);
  TempFolder folder("fatal");
  Program program(TestBuildPath("quorvel_test_events.exe"), folder, "quorvel.exe");
  SetEnvironmentVariableA("QUORVEL_TEST_CREATED", nullptr);

  HWND box = program.WaitForMessageBox();
  ASSERT_NE(box, nullptr) << "no message box";
  EXPECT_EQ(WindowText(box), "Error");
  EXPECT_EQ(MessageBoxText(box), c.expected_text);
  EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr);
  EXPECT_NE(FindIconStatic(box), nullptr);
  EXPECT_NE(GetDlgItem(box, IDOK), nullptr);
  EXPECT_EQ(GetDlgItem(box, IDCANCEL), nullptr);
  // The created event runs while the window is hidden, so it is never shown.
  HWND main = FindWindowA("QuorvelMainWindow", nullptr);
  EXPECT_TRUE(main == nullptr || !IsWindowVisible(main));

  PressOk(box);
  EXPECT_EQ(program.WaitForExit(), kFatalExitCode);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, FatalErrorTest,
    ::testing::Values(
        FatalCase{"code6", "fatal:6:Something moved.",
                  "A run-time error has occurred.\r\n\r\nError code: 6\r\n\r\nSomething moved."},
        FatalCase{"code0_message", "fatal:0:Only a message.",
                  "A run-time error has occurred.\r\n\r\nOnly a message."},
        FatalCase{"code0_nothing", "fatal:0", "A run-time error has occurred.\r\n\r\n"},
        FatalCase{"code_empty_message", "fatal:-3:",
                  "A run-time error has occurred.\r\n\r\nError code: -3\r\n\r\n"}),
    [](const ::testing::TestParamInfo<FatalCase>& info) { return std::string(info.param.label); });

// The top-level windows the test build saw become visible, in order ("shown" lines).
std::vector<std::string> ShownWindows(const std::vector<std::string>& log) {
  std::vector<std::string> shown;
  for (const std::string& line : log) {
    if (line.rfind("shown ", 0) == 0) shown.push_back(line.substr(6));
  }
  return shown;
}

// The main window or one of its elements refused by the system: the box for the start-up
// window, exit -1, and the window never shown. The test build makes the system refuse
// the creation of the first window of the class.
class WindowRefusedTest : public ::testing::TestWithParam<const char*> {};

TEST_P(WindowRefusedTest, StartUpWindowBoxThenExitMinusOne) {
  ScopedEnvironment refusal("QUORVEL_TEST_REFUSE_WINDOW", GetParam());
  LoggedProgram run("quorvel_reliability.exe", "refusewindow");
  Program& program = run.program();
  HWND box = program.WaitForMessageBox();
  ASSERT_NE(box, nullptr) << "no message box";
  EXPECT_EQ(WindowText(box), "Error");
  EXPECT_EQ(MessageBoxText(box),
            "A run-time error has occurred.\r\n\r\nLoading the start-up window failed.");
  PressOk(box);
  EXPECT_EQ(program.WaitForExit(), kFatalExitCode);
  const std::vector<std::string> lines = run.Log();
  EXPECT_EQ(ShownWindows(lines), std::vector<std::string>{"#32770"});
  EXPECT_NE(std::find(lines.begin(), lines.end(), "ole-uninitialize"), lines.end())
      << "COM was not ended";
}

INSTANTIATE_TEST_SUITE_P(Classes, WindowRefusedTest,
                         ::testing::Values("QuorvelMainWindow", "QuorvelBanner", "Button",
                                           "Edit"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

TEST(CreatedEventTest, HandlerThatDestroysTheWindowEndsWithZeroAndNothingShown) {
  ScopedEnvironment request("QUORVEL_TEST_CREATED", "destroy");
  LoggedProgram run("quorvel_test_events.exe", "destroy");
  Program& program = run.program();
  bool seen_visible = false;
  WaitUntil([&] {
    seen_visible = seen_visible || program.HasVisibleWindow();
    return WaitForSingleObject(program.process(), 0) == WAIT_OBJECT_0;
  }, 20000);
  EXPECT_EQ(program.WaitForExit(), 0u);
  EXPECT_FALSE(seen_visible);
  // A show undone at once escapes the look from outside; the process's own record does not.
  EXPECT_EQ(ShownWindows(run.Log()), std::vector<std::string>{});
}

// The same record when the handler leaves the window alone: the window is shown once, and
// the record has it.
TEST(CreatedEventTest, HandlerThatLeavesTheWindowHasItShownOnce) {
  LoggedProgram run("quorvel_test_events.exe", "leave");
  Program& program = run.program();
  HWND window = program.WaitForMainWindow();
  ASSERT_NE(window, nullptr);
  Settle(window);
  EXPECT_EQ(ShownWindows(run.Log()), std::vector<std::string>{"QuorvelMainWindow"});
  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.WaitForExit(), 0u);
}

}  // namespace
