// The main window built in this process: what another process cannot read of it (fonts,
// icons, class data) and the delivery of its events.
#include <gtest/gtest.h>

#include "ui/win32/main_window_win32.h"

namespace quorvel {
namespace {

struct Recorded {
  int created = 0;
  int clicked = 0;
  int feedback = 0;
  std::int32_t first = 0, second = 0;
};
Recorded g_recorded;

MainWindowEvents RecordingEvents() {
  return {[] { ++g_recorded.created; }, [] { ++g_recorded.clicked; },
          [](std::int32_t a, std::int32_t b) {
            ++g_recorded.feedback;
            g_recorded.first = a;
            g_recorded.second = b;
          }};
}

class MainWindowInProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    g_recorded = {};
    ASSERT_TRUE(CreateMainWindow(kMainWindowDescription, RecordingEvents()));
    window_ = MainWindowHandle();
    banner_ = GetDlgItem(window_, static_cast<int>(kBannerNumber));
    button_ = GetDlgItem(window_, static_cast<int>(kButtonNumber));
    box_ = GetDlgItem(window_, static_cast<int>(kNumberBoxNumber));
    ASSERT_TRUE(banner_ && button_ && box_);
  }
  void TearDown() override {
    if (MainWindowExists()) DestroyWindow(window_);
    EXPECT_FALSE(MainWindowExists());
  }
  static int IconWidth(HICON icon) {
    ICONINFO info = {};
    if (icon == nullptr || !GetIconInfo(icon, &info)) return 0;
    BITMAP bitmap = {};
    GetObjectA(info.hbmColor, sizeof bitmap, &bitmap);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return bitmap.bmWidth;
  }
  HWND window_ = nullptr, banner_ = nullptr, button_ = nullptr, box_ = nullptr;
};

TEST_F(MainWindowInProcess, BuiltHiddenWithElementsShownInside) {
  EXPECT_FALSE(IsWindowVisible(window_));
  for (HWND element : {banner_, button_, box_}) {
    EXPECT_NE(GetWindowLongA(element, GWL_STYLE) & WS_VISIBLE, 0);
  }
  EXPECT_EQ(g_recorded.created, 0);  // raised by the start-up, not by the build
  ShowMainWindow();
  EXPECT_TRUE(IsWindowVisible(window_));
  EXPECT_EQ(GetFocus(), box_);
}

TEST_F(MainWindowInProcess, DefaultGuiFontEverywhere) {
  const LRESULT font = reinterpret_cast<LRESULT>(GetStockObject(DEFAULT_GUI_FONT));
  for (HWND w : {window_, button_, box_}) EXPECT_EQ(SendMessageA(w, WM_GETFONT, 0, 0), font);
}

TEST_F(MainWindowInProcess, BigAndSmallIconsFromTheProgramIcon) {
  EXPECT_EQ(IconWidth(reinterpret_cast<HICON>(SendMessageA(window_, WM_GETICON, ICON_BIG, 0))),
            32);
  EXPECT_EQ(IconWidth(reinterpret_cast<HICON>(SendMessageA(window_, WM_GETICON, ICON_SMALL, 0))),
            16);
}

TEST_F(MainWindowInProcess, ClassesAsDesigned) {
  EXPECT_EQ(GetClassLongPtrA(window_, GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);
  EXPECT_EQ(GetClassLongA(banner_, GCL_STYLE) & (CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW),
            static_cast<DWORD>(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW));
  EXPECT_EQ(GetClassLongPtrA(banner_, GCLP_HBRBACKGROUND), 0);
  EXPECT_EQ(GetClassLongPtrA(banner_, GCLP_HCURSOR),
            reinterpret_cast<LONG_PTR>(LoadCursorA(nullptr, IDC_ARROW)));
}

TEST_F(MainWindowInProcess, NumberBoxTextIsReadAnewEachCall) {
  EXPECT_EQ(GetNumberBoxText(), "57319");
  SetWindowTextA(box_, "12 ab\xBB\xF1");
  EXPECT_EQ(GetNumberBoxText(), "12 ab\xBB\xF1");
  SetWindowTextA(box_, "");
  EXPECT_EQ(GetNumberBoxText(), "");
}

TEST_F(MainWindowInProcess, FeedbackRequestRaisesTheEventOnceWithItsArguments) {
  EXPECT_EQ(SendMessageA(banner_, kBannerFeedbackMessage, 7, 9), 0);
  EXPECT_EQ(g_recorded.feedback, 1);
  EXPECT_EQ(g_recorded.first, 7);
  EXPECT_EQ(g_recorded.second, 9);
  EXPECT_EQ(SendMessageA(banner_, kBannerFeedbackMessage, static_cast<WPARAM>(-1), 0x7FFFFFFF), 0);
  EXPECT_EQ(g_recorded.feedback, 2);
  EXPECT_EQ(g_recorded.first, -1);
  EXPECT_EQ(g_recorded.second, 0x7FFFFFFF);
}

TEST_F(MainWindowInProcess, ClicksOnlyFromTheButton) {
  SendMessageA(button_, BM_CLICK, 0, 0);
  EXPECT_EQ(g_recorded.clicked, 1);
  // Mouse clicks on the banner raise nothing.
  SendMessageA(banner_, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
  SendMessageA(banner_, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  SendMessageA(banner_, WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(g_recorded.clicked, 1);
  EXPECT_EQ(g_recorded.feedback, 0);
}

TEST_F(MainWindowInProcess, NumberBoxFilterDropsRefusedCharacters) {
  SetWindowTextA(box_, "");
  for (char c : std::string("1a2 3-.\x01")) SendMessageA(box_, WM_CHAR, static_cast<BYTE>(c), 1);
  EXPECT_EQ(GetNumberBoxText(), "123-");
  SendMessageA(box_, WM_CHAR, VK_BACK, 1);
  EXPECT_EQ(GetNumberBoxText(), "123");
}

TEST(MainWindowCreation, OnlyOneWindowAtATime) {
  ASSERT_TRUE(CreateMainWindow(kMainWindowDescription, {}));
  EXPECT_FALSE(CreateMainWindow(kMainWindowDescription, {}));
  DestroyWindow(MainWindowHandle());
  EXPECT_FALSE(MainWindowExists());
  EXPECT_FALSE(CreateMainWindow({}, {}));
}

}  // namespace
}  // namespace quorvel
