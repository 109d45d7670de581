// A click on the button and a feedback request to the banner, end to end: the address
// that the system's URL-protocol handler receives, recorded by a stand-in browser.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "e2e_support.h"
#include "trace_label.h"

namespace {

using namespace e2e;

// The recorder is the http protocol's handler while the tests run.
class RecorderEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { registration_.Install(); }
  void TearDown() override { registration_.Restore(); }

 private:
  RecorderRegistration registration_;
};

const ::testing::Environment* const kRecorder =
    ::testing::AddGlobalTestEnvironment(new RecorderEnvironment);

class LinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(GetACP(), 936u) << "the tests expect the Chinese code page";
    SetEnvironmentVariableA("QUORVEL_URL_LOG", log_.c_str());
    StartProgram();
  }
  void TearDown() override { SetEnvironmentVariableA("QUORVEL_URL_LOG", nullptr); }

  virtual void StartProgram() {
    program_ = std::make_unique<Program>(ProgramPath(), folder_, "quorvel.exe");
    window_ = program_->WaitForMainWindow();
    ASSERT_NE(window_, nullptr);
    button_ = Child(window_, kButtonId);
    box_ = Child(window_, kNumberBoxId);
    banner_ = Child(window_, kBannerId);
  }

  // The addresses recorded so far, one a line, with the quotes of the command template gone.
  std::vector<std::string> Opened() const {
    std::ifstream file(log_, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
  }
  std::vector<std::string> WaitForOpened(std::size_t count, DWORD timeout_ms = 30000) const {
    WaitUntil([&] { return Opened().size() >= count; }, timeout_ms);
    Sleep(500);  // a further, unexpected opening would show up now
    return Opened();
  }
  void SetBoxText(const std::string& text) {
    SendMessageA(box_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  void ClickButton() {
    const RECT rect = ScreenRect(button_);
    BringToFront(window_);
    ClickAt({(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
    Settle(window_);
  }

  TempFolder folder_{"links"};
  std::string log_ = folder_.File("opened.txt");
  std::unique_ptr<Program> program_;
  HWND window_ = nullptr, button_ = nullptr, box_ = nullptr, banner_ = nullptr;
};

TEST_F(LinksTest, ClickWithTheInitialTextOpensItsAvatar) {
  ClickButton();
  EXPECT_EQ(WaitForOpened(1), std::vector<std::string>{AvatarAddress("57319")});
}

TEST_F(LinksTest, BoxTextsReachTheHandlerUnchanged) {
  struct Case { const char* label; std::string text; } cases[] = {
      {"emptied box", ""},
      {"blank and letter", "57 3a"},
      {"Chinese characters", "\xBB\xF1\xC8\xA1" "42"},  // 获取42, as GBK bytes
  };
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    QUORVEL_TRACE(c.label);
    SetBoxText(c.text);
    SendMessageA(button_, BM_CLICK, 0, 0);
    expected.push_back(Utf8FromAnsi(AvatarAddress(c.text)));
    // One opening at a time, so that the order of the lines is the order of the clicks.
    ASSERT_EQ(WaitForOpened(expected.size()), expected);
  }
}

TEST_F(LinksTest, SpaceOnTheFocusedButtonClicksOnce) {
  BringToFront(window_);
  PressKey(VK_TAB);
  Settle(window_);
  ASSERT_EQ(FocusOf(program_->thread_id()), button_);
  PressKey(VK_SPACE);
  EXPECT_EQ(WaitForOpened(1), std::vector<std::string>{AvatarAddress("57319")});
}

TEST_F(LinksTest, EnterInTheBoxOpensNothing) {
  BringToFront(window_);
  PressKey(VK_RETURN);
  EXPECT_TRUE(WaitForOpened(1, 3000).empty());
}

TEST_F(LinksTest, TwoQuickClicksStartTwoOpenings) {
  SendMessageA(button_, BM_CLICK, 0, 0);
  SendMessageA(button_, BM_CLICK, 0, 0);
  const std::vector<std::string> opened = WaitForOpened(2);
  EXPECT_EQ(opened, (std::vector<std::string>{AvatarAddress("57319"), AvatarAddress("57319")}));
}

TEST_F(LinksTest, FeedbackRequestOpensTheHomePageAndIsAnsweredZero) {
  DWORD_PTR result = 99;
  ASSERT_NE(SendMessageTimeoutA(banner_, 0x8075, 7, 9, SMTO_NORMAL, 20000, &result), 0);
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(WaitForOpened(1), std::vector<std::string>{QUORVEL_HOME_PAGE});
  ASSERT_NE(SendMessageTimeoutA(banner_, 0x8075, static_cast<WPARAM>(-1), 0x7FFFFFFF,
                                SMTO_NORMAL, 20000, &result), 0);
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(WaitForOpened(2),
            (std::vector<std::string>{QUORVEL_HOME_PAGE, QUORVEL_HOME_PAGE}));
}

// With "WScript.Shell" unregistered for the test, nothing opens and the window stays usable.
class LinksWithoutShellObjectTest : public LinksTest {
 protected:
  void SetUp() override {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "WScript.Shell\\CLSID", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    char clsid[128] = {};
    DWORD size = sizeof clsid;
    RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(clsid), &size);
    RegCloseKey(key);
    clsid_ = clsid;
    ASSERT_FALSE(clsid_.empty());
    ASSERT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, "WScript.Shell\\CLSID"), ERROR_SUCCESS);
    LinksTest::SetUp();
  }
  void TearDown() override {
    LinksTest::TearDown();
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_CLASSES_ROOT, "WScript.Shell\\CLSID", 0, nullptr, 0, KEY_ALL_ACCESS,
                    nullptr, &key, nullptr);
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(clsid_.c_str()),
                   static_cast<DWORD>(clsid_.size() + 1));
    RegCloseKey(key);
  }
  std::string clsid_;
};

TEST_F(LinksWithoutShellObjectTest, ClickReturnsAndNothingOpens) {
  DWORD_PTR result = 0;
  EXPECT_NE(SendMessageTimeoutA(button_, BM_CLICK, 0, 0, SMTO_NORMAL, 20000, &result), 0);
  EXPECT_NE(SendMessageTimeoutA(banner_, 0x8075, 1, 2, SMTO_NORMAL, 20000, &result), 0);
  EXPECT_EQ(result, 0u);
  EXPECT_TRUE(WaitForOpened(1, 4000).empty());
  SetBoxText("123");
  EXPECT_EQ(WindowText(box_), "123");
  BringToFront(window_);
  PressKey(VK_ESCAPE);
  EXPECT_EQ(program_->WaitForExit(), 0u);
}

}  // namespace
