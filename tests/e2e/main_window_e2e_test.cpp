// The real exe, started in a folder of its own: its window as the user sees and drives it.
#include <gtest/gtest.h>

#include <iostream>

#include "e2e_support.h"
#include "trace_label.h"

namespace {

using namespace e2e;

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = program_.WaitForMainWindow();
    ASSERT_NE(window_, nullptr) << "the main window did not appear";
    banner_ = Child(window_, kBannerId);
    button_ = Child(window_, kButtonId);
    box_ = Child(window_, kNumberBoxId);
    ASSERT_TRUE(banner_ && button_ && box_);
  }

  void CloseAndExpectExitCode(DWORD expected) {
    EXPECT_EQ(program_.WaitForExit(), expected);
  }

  TempFolder folder_{"window"};
  Program program_{ProgramPath(), folder_, "quorvel.exe"};
  HWND window_ = nullptr, banner_ = nullptr, button_ = nullptr, box_ = nullptr;
};

TEST_F(MainWindowTest, GeometryCentredAndFixed) {
  const RECT outer = ScreenRect(window_);
  const int left = (GetSystemMetrics(SM_CXSCREEN) - 373) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - 174) / 2;
  EXPECT_EQ(outer.left, left);
  EXPECT_EQ(outer.top, top);
  EXPECT_EQ(outer.right - outer.left, 373);
  EXPECT_EQ(outer.bottom - outer.top, 174);
  if (GetSystemMetrics(SM_CXSCREEN) == 1920 && GetSystemMetrics(SM_CYSCREEN) == 1080) {
    EXPECT_EQ(outer.left, 773);
    EXPECT_EQ(outer.top, 453);
  }
  struct Expected { const char* label; HWND element; RECT rect; } elements[] = {
      {"banner", banner_, {16, 8, 352, 88}},
      {"button", button_, {208, 96, 296, 128}},
      {"number box", box_, {56, 96, 176, 120}},
  };
  for (const Expected& e : elements) {
    QUORVEL_TRACE(e.label);
    const RECT rect = RectInParentClient(e.element);
    EXPECT_EQ(rect.left, e.rect.left);
    EXPECT_EQ(rect.top, e.rect.top);
    EXPECT_EQ(rect.right, e.rect.right);
    EXPECT_EQ(rect.bottom, e.rect.bottom);
    EXPECT_TRUE(IsWindowVisible(e.element));
    EXPECT_TRUE(IsWindowEnabled(e.element));
  }
}

TEST_F(MainWindowTest, StylesCaptionsAndStacking) {
  const LONG style = GetWindowLongA(window_, GWL_STYLE);
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN),
            WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN);
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX | WS_POPUP | WS_CHILD), 0);
  // The system adds the window edge to every captioned window; nothing else is set.
  EXPECT_EQ(GetWindowLongA(window_, GWL_EXSTYLE) & ~WS_EX_WINDOWEDGE, 0);
  EXPECT_EQ(GetWindow(window_, GW_OWNER), nullptr);
  EXPECT_EQ(WindowText(window_), "Quorvel   BY:Tarnwick");

  EXPECT_EQ(ClassName(banner_), "QuorvelBanner");
  EXPECT_EQ(WindowText(banner_), "");
  EXPECT_EQ(GetWindowLongA(banner_, GWL_STYLE) & WS_TABSTOP, 0);

  EXPECT_STRCASEEQ(ClassName(button_).c_str(), "Button");
  EXPECT_EQ(WindowText(button_), "\xBB\xF1\xC8\xA1");  // 获取
  const LONG button_style = GetWindowLongA(button_, GWL_STYLE);
  EXPECT_EQ(button_style & 0x0F, BS_PUSHBUTTON);
  EXPECT_EQ(button_style & (BS_CENTER | BS_VCENTER | BS_MULTILINE | WS_TABSTOP | WS_CLIPSIBLINGS),
            BS_CENTER | BS_VCENTER | BS_MULTILINE | WS_TABSTOP | WS_CLIPSIBLINGS);

  EXPECT_STRCASEEQ(ClassName(box_).c_str(), "Edit");
  EXPECT_EQ(WindowText(box_), "57319");
  const LONG box_style = GetWindowLongA(box_, GWL_STYLE);
  EXPECT_NE(box_style & ES_AUTOHSCROLL, 0);
  EXPECT_EQ(box_style & (ES_MULTILINE | ES_PASSWORD | ES_READONLY | ES_NUMBER | ES_UPPERCASE |
                         ES_LOWERCASE | ES_NOHIDESEL | WS_HSCROLL | WS_VSCROLL),
            0);
  EXPECT_NE(box_style & WS_TABSTOP, 0);
  EXPECT_NE(GetWindowLongA(box_, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
  EXPECT_GE(SendMessageA(box_, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);

  for (HWND element : {banner_, button_, box_}) {
    EXPECT_NE(GetWindowLongA(element, GWL_STYLE) & WS_CLIPSIBLINGS, 0) << ClassName(element);
  }

  // Stacking follows the description: banner topmost, then the button, then the box.
  EXPECT_EQ(GetWindow(window_, GW_CHILD), banner_);
  EXPECT_EQ(GetWindow(banner_, GW_HWNDNEXT), button_);
  EXPECT_EQ(GetWindow(button_, GW_HWNDNEXT), box_);
}

// A point of the caption where the window itself says it is: a third of the way across,
// half way down the caption's band.
POINT CaptionPoint(HWND window) {
  const RECT outer = ScreenRect(window);
  const int x = outer.left + (outer.right - outer.left) / 3;
  int first = -1, last = -1;
  for (int y = outer.top; y < outer.top + 60; ++y) {
    if (SendMessageA(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) != HTCAPTION) continue;
    if (first < 0) first = y;
    last = y;
  }
  return {first < 0 ? -1 : x, (first + last) / 2};
}

// Whether the thread is in the state of the flag (GUI_INMOVESIZE, GUI_INMENUMODE, ...).
bool ThreadIn(DWORD thread_id, DWORD flag) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(thread_id, &info) && (info.flags & flag) != 0;
}

void ExpectMovedBy(const RECT& before, const RECT& after, int dx, int dy) {
  EXPECT_EQ(after.left, before.left + dx);
  EXPECT_EQ(after.top, before.top + dy);
  EXPECT_EQ(after.right - after.left, 373);
  EXPECT_EQ(after.bottom - after.top, 174);
}

TEST_F(MainWindowTest, DraggingTheCaptionMovesTheWindow) {
  BringToFront(window_);
  struct Drag { const char* label; bool (*drag)(POINT, POINT); int dx, dy; } drags[] = {
      {"through the system's input queue", [](POINT from, POINT to) {
         DragAt(from, to);
         return true;
       }, -150, 120},
      {"with the X server's pointer", DragThroughTheXServer, 90, -70},
  };
  for (const Drag& d : drags) {
    QUORVEL_TRACE(d.label);
    const RECT before = ScreenRect(window_);
    const POINT from = CaptionPoint(window_);
    ASSERT_GE(from.x, 0) << "no caption found";
    if (!d.drag(from, {from.x + d.dx, from.y + d.dy})) {
      std::cout << "no drag " << d.label << " on this system\n";
      continue;
    }
    EXPECT_TRUE(WaitUntil([&] { return !ThreadIn(program_.thread_id(), GUI_INMOVESIZE); }));
    Settle(window_);
    ExpectMovedBy(before, ScreenRect(window_), d.dx, d.dy);
  }
  // The elements go with it.
  EXPECT_EQ(RectInParentClient(button_).left, 208);
}

TEST_F(MainWindowTest, SystemMenuMoveWithTheArrowKeysMovesTheWindow) {
  BringToFront(window_);
  const RECT before = ScreenRect(window_);
  PressKey(VK_SPACE, false, true);  // the system menu, then its Move entry by its mnemonic
  ASSERT_TRUE(WaitUntil([&] { return ThreadIn(program_.thread_id(), GUI_INMENUMODE); }))
      << "the system menu did not open";
  PressKey('M');
  ASSERT_TRUE(WaitUntil([&] { return ThreadIn(program_.thread_id(), GUI_INMOVESIZE); }))
      << "the move did not start";
  for (WORD key : {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_DOWN, VK_DOWN}) PressKey(key);
  PressKey(VK_RETURN);
  EXPECT_TRUE(WaitUntil([&] { return !ThreadIn(program_.thread_id(), GUI_INMOVESIZE); }));
  Settle(window_);
  const RECT after = ScreenRect(window_);
  // The system sets the step of a key; it is the same across and down.
  const int step = (after.left - before.left) / 3;
  EXPECT_GT(step, 0);
  ExpectMovedBy(before, after, 3 * step, 2 * step);
  EXPECT_TRUE(IsWindow(window_));
}

TEST_F(MainWindowTest, FocusStartsInTheBoxWithTheCaretBeforeTheText) {
  BringToFront(window_);
  EXPECT_EQ(FocusOf(program_.thread_id()), box_);
  DWORD start = 1, end = 1;
  SendMessageA(box_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 0u);
}

TEST_F(MainWindowTest, TabAndShiftTabCycleBetweenBoxAndButton) {
  BringToFront(window_);
  ASSERT_EQ(FocusOf(program_.thread_id()), box_);
  struct Step { const char* label; bool shift; HWND* expected; } steps[] = {
      {"Tab", false, &button_},       {"Tab again", false, &box_},
      {"Shift+Tab", true, &button_},  {"Shift+Tab again", true, &box_},
  };
  for (const Step& step : steps) {
    QUORVEL_TRACE(step.label);
    PressKey(VK_TAB, step.shift);
    Settle(window_);
    EXPECT_EQ(FocusOf(program_.thread_id()), *step.expected);
  }
}

TEST_F(MainWindowTest, FocusComesBackAfterReactivation) {
  BringToFront(window_);
  PressKey(VK_TAB);
  Settle(window_);
  ASSERT_EQ(FocusOf(program_.thread_id()), button_);
  SendMessageA(window_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  Settle(window_);
  EXPECT_TRUE(IsIconic(window_));
  SendMessageA(window_, WM_SYSCOMMAND, SC_RESTORE, 0);
  BringToFront(window_);
  EXPECT_FALSE(IsIconic(window_));
  EXPECT_EQ(FocusOf(program_.thread_id()), button_);
}

TEST_F(MainWindowTest, TypedCharactersAreFilteredPasteIsNot) {
  BringToFront(window_);
  SendMessageA(box_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
  // Each step types its characters, or presses its key, where the caret is.
  struct Step { const char* label; const char* typed; WORD key; const char* text; } steps[] = {
      {"digits and a letter", "12a3", 0, "123"},
      {"hyphen-minus at the end, twice", "-x -", 0, "123--"},
      {"Home", nullptr, VK_HOME, "123--"},
      {"hyphen-minus at the start", "-", 0, "-123--"},
      {"Right", nullptr, VK_RIGHT, "-123--"},
      {"hyphen-minus in the middle", "-", 0, "-1-23--"},
      {"Backspace: control characters always pass", nullptr, VK_BACK, "-123--"},
      {"End", nullptr, VK_END, "-123--"},
      {"hyphen-minus at the end again", "-", 0, "-123---"},
      {"Enter neither moves the focus nor changes the text", nullptr, VK_RETURN, "-123---"},
  };
  for (const Step& step : steps) {
    QUORVEL_TRACE(step.label);
    if (step.typed != nullptr) {
      TypeText(step.typed);
    } else {
      PressKey(step.key);
    }
    Settle(window_);
    EXPECT_EQ(WindowText(box_), step.text);
  }
  EXPECT_EQ(FocusOf(program_.thread_id()), box_);

  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, 4);
  memcpy(GlobalLock(memory), "abc", 4);
  GlobalUnlock(memory);
  SetClipboardData(CF_TEXT, memory);
  CloseClipboard();
  SendMessageA(box_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
  PressKey('V', false, false, true);
  Settle(window_);
  EXPECT_EQ(WindowText(box_), "abc");
}

TEST_F(MainWindowTest, EscapeFromTheBoxEndsWithZero) {
  BringToFront(window_);
  ASSERT_EQ(FocusOf(program_.thread_id()), box_);
  PressKey(VK_ESCAPE);
  CloseAndExpectExitCode(0);
}

TEST_F(MainWindowTest, EscapeFromTheButtonEndsWithZero) {
  BringToFront(window_);
  PressKey(VK_TAB);
  Settle(window_);
  ASSERT_EQ(FocusOf(program_.thread_id()), button_);
  PressKey(VK_ESCAPE);
  CloseAndExpectExitCode(0);
}

TEST_F(MainWindowTest, ModifiedEscapeDoesNotClose) {
  BringToFront(window_);
  PressKey(VK_ESCAPE, true);
  Settle(window_);
  EXPECT_TRUE(IsWindow(window_));
  EXPECT_EQ(program_.WaitForExit(200), STILL_ACTIVE);
}

TEST_F(MainWindowTest, CloseBoxEndsWithZero) {
  BringToFront(window_);
  const POINT close_box = CloseBoxPoint(window_);
  ASSERT_GE(close_box.x, 0) << "no close box found";
  ClickAt(close_box);
  CloseAndExpectExitCode(0);
}

TEST_F(MainWindowTest, AltF4EndsWithZero) {
  BringToFront(window_);
  PressKey(VK_F4, false, true);
  CloseAndExpectExitCode(0);
}

TEST_F(MainWindowTest, FeedbackRequestIsAnsweredWithZero) {
  DWORD_PTR result = 12345;
  ASSERT_NE(SendMessageTimeoutA(banner_, 0x8075, 7, 9, SMTO_NORMAL, 10000, &result), 0);
  EXPECT_EQ(result, 0u);
  EXPECT_TRUE(IsWindow(window_));
}

TEST_F(MainWindowTest, BannerShowsThePictureNotTheFaceColour) {
  BringToFront(window_);
  RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Settle(window_);
  const RECT banner = ScreenRect(banner_);
  int differing = 0;
  for (int x = banner.left + 5; x < banner.right; x += 40) {
    if (ScreenPixel({x, banner.top + 40}) != GetSysColor(COLOR_BTNFACE)) ++differing;
  }
  EXPECT_GT(differing, 4);
}

TEST(BadBannerTest, UndecodablePictureLeavesTheFaceColourAndTheProgramRuns) {
  TempFolder folder("badbanner");
  Program program(TestBuildPath("quorvel_bad_banner.exe"), folder, "quorvel.exe");
  HWND window = program.WaitForMainWindow();
  ASSERT_NE(window, nullptr);
  BringToFront(window);
  HWND banner = Child(window, kBannerId);
  RedrawWindow(banner, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);  // a second paint
  Settle(window);
  const RECT rect = ScreenRect(banner);
  for (POINT p : {POINT{rect.left + 1, rect.top + 1}, POINT{rect.left + 160, rect.top + 40},
                  POINT{rect.right - 2, rect.bottom - 2}}) {
    EXPECT_EQ(ScreenPixel(p), GetSysColor(COLOR_BTNFACE)) << p.x << "," << p.y;
  }
  EXPECT_EQ(WindowText(Child(window, kNumberBoxId)), "57319");
  PressKey(VK_ESCAPE);
  EXPECT_EQ(program.WaitForExit(), 0u);
}

}  // namespace
