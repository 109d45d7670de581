// Bad input end to end: texts pasted into the number box reach the stand-in browser
// inside the address exactly as the box holds them, and the window stays usable, also
// when the address is too long for a command line.
#include <gtest/gtest.h>

#include <algorithm>

#include "reliability_support.h"
#include "trace_label.h"

namespace {

using namespace e2e;
using namespace reliability;

class BadInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(GetACP(), 936u) << "the tests expect the Chinese code page";
    window_ = program_.WaitForMainWindow();
    ASSERT_NE(window_, nullptr);
    box_ = Child(window_, kNumberBoxId);
    button_ = Child(window_, kButtonId);
  }

  // Clicks and waits for the next address; empty when none came in time.
  std::string ClickAndRecord(DWORD timeout_ms = 30000) {
    const std::size_t before = record_.Lines().size();
    const unsigned long long bytes = record_.Bytes();
    DWORD_PTR result = 0;
    EXPECT_NE(SendMessageTimeoutA(button_, BM_CLICK, 0, 0, SMTO_NORMAL, 60000, &result), 0)
        << "the click did not return";
    if (!record_.WaitForBytes(bytes + 1, timeout_ms)) return std::string();
    // The recorder writes its line in one piece; wait for the line to be complete.
    WaitUntil([&] { return record_.Lines().size() > before; }, 5000);
    const std::vector<std::string> lines = record_.Lines();
    return lines.size() > before ? lines[before] : std::string();
  }

  // The window still answers, takes a new text and opens its address.
  void ExpectUsable() {
    ASSERT_TRUE(PasteText(box_, "57319"));
    EXPECT_EQ(FullWindowText(box_), "57319");
    EXPECT_EQ(ClickAndRecord(), AvatarAddress("57319"));
  }

  BrowserRecord record_;
  TempFolder folder_{"input"};
  Program program_{ProgramPath(), folder_, "quorvel.exe"};
  HWND window_ = nullptr, box_ = nullptr, button_ = nullptr;
};

std::string Repeat(const std::string& piece, std::size_t length) {
  std::string text;
  while (text.size() < length) text += piece;
  text.resize(length);
  return text;
}

struct TextCase {
  std::string label;
  std::string text;
  // A single-line box keeps only what comes before a line break; what it keeps of such a
  // text is the system's business, what the address carries is the program's.
  bool has_line_break = false;
};

std::vector<TextCase> TextCases() {
  std::string controls;
  for (int c = 1; c < 0x20; ++c) {
    if (c != '\r' && c != '\n') controls += static_cast<char>(c);
  }
  controls += '\x7F';
  return {
      {"empty", ""},
      {"control characters", "1" + controls + "2"},
      {"percent sequences naming no variable", "%41%20%%25%1%s%n%~dp0%%QUORVEL_UNSET%%"},
      {"quotes", "\"57319\" 'x' \"\" \""},
      {"ampersands and blanks", "  57 & 319 &&a=b | ^ < >  "},
      {"CR LF", "12\r\n34", true},
      {"LF", "12\n34", true},
      {"lone CR", "12\r34", true},
  };
}

TEST_F(BadInputTest, PastedTextsReachTheBrowserAsTheBoxHoldsThem) {
  for (const TextCase& c : TextCases()) {
    QUORVEL_TRACE(c.label);
    ASSERT_TRUE(PasteText(box_, c.text));
    const std::string held = FullWindowText(box_);
    if (c.has_line_break) {
      EXPECT_EQ(c.text.rfind(held, 0), 0u) << "the box holds more than the pasted text";
    } else {
      EXPECT_EQ(held, c.text) << "the box changed the pasted text";
    }
    EXPECT_EQ(ClickAndRecord(), AvatarAddress(held));
  }
  ExpectUsable();
}

// The shell object's Run expands a %name% pair that names an environment variable before
// the address reaches the browser (Windows documents this of Run); the program hands the
// address over unexpanded and does not try to escape it.
TEST_F(BadInputTest, APercentPairNamingAVariableIsExpandedOnTheWay) {
  const std::string text = "1%PATH%2";
  ASSERT_TRUE(PasteText(box_, text));
  ASSERT_EQ(FullWindowText(box_), text);
  const std::string address = AvatarAddress(text);
  char expanded[32768] = {};
  ASSERT_GT(ExpandEnvironmentStringsA(address.c_str(), expanded, sizeof expanded), 0u);
  ASSERT_NE(std::string(expanded), address);
  EXPECT_EQ(ClickAndRecord(), Utf8FromAnsi(expanded));
  ExpectUsable();
}

// Every lead byte with every trail byte, one lead byte a click: 190 characters stand four
// times in an address of under a thousand characters, which the handler's command takes.
// A few openings run at once, so the record is compared without regard to order.
TEST_F(BadInputTest, EveryGbkPairReachesTheBrowser) {
  std::vector<std::string> expected;
  unsigned long long expected_bytes = 0;
  std::size_t held_unchanged = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    std::string text;
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      text += static_cast<char>(lead);
      text += static_cast<char>(trail);
    }
    QUORVEL_TRACE(::testing::Message() << "lead byte " << std::hex << lead);
    ASSERT_TRUE(PasteText(box_, text));
    const std::string held = FullWindowText(box_);
    EXPECT_EQ(held, AnsiRoundTrip(text));
    held_unchanged += held == text;
    expected.push_back(Utf8FromAnsi(AvatarAddress(held)));
    DWORD_PTR result = 0;
    ASSERT_NE(SendMessageTimeoutA(button_, BM_CLICK, 0, 0, SMTO_NORMAL, 60000, &result), 0);
    // At most four openings under way: wait for all but the last four to be recorded.
    if (expected.size() > 4) {
      expected_bytes += expected[expected.size() - 5].size() + 1;
      ASSERT_TRUE(record_.WaitForBytes(expected_bytes)) << "openings stopped arriving";
    }
  }
  for (std::size_t i = expected.size() > 4 ? expected.size() - 4 : 0; i < expected.size(); ++i) {
    expected_bytes += expected[i].size() + 1;
  }
  ASSERT_TRUE(record_.WaitForBytes(expected_bytes));
  EXPECT_TRUE(WaitForHelpersToEnd(60000));
  std::vector<std::string> opened = record_.Lines();
  std::sort(opened.begin(), opened.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(opened, expected);
  std::printf("all 23940 pairs: %zu of 126 lead bytes held unchanged, %zu addresses opened\n",
              held_unchanged, opened.size());
  ExpectUsable();
}

// An address far longer than a command line may be (32,767 characters; and the handler
// commands of some systems take far fewer): the click returns, no address arrives whole,
// the program runs on and the window takes the next text. The soak run pastes 1 MiB.
TEST_F(BadInputTest, AnAddressTooLongForACommandLineOpensNothingAndTheWindowStaysUsable) {
  const std::size_t length = CountSetting("QUORVEL_SOAK_LONG_TEXT_BYTES", 64 * 1024);
  // Wine's edit control takes time growing with the square of its text's length to take
  // it and to paint it (about 10 s for 64 KiB), and answers nothing meanwhile.
  const double pieces = static_cast<double>(length) / (64 * 1024);
  const auto patience = static_cast<DWORD>(60000 + 20000 * pieces * pieces);
  const std::string text = Repeat("1234567890", length);
  const DWORD start = GetTickCount();
  ASSERT_TRUE(PasteText(box_, text, patience));
  const DWORD pasted = GetTickCount();
  const std::string held = FullWindowText(box_, patience);
  const DWORD answered = GetTickCount();
  ASSERT_EQ(held.size(), length);
  const std::string address = AvatarAddress(held);
  DWORD_PTR result = 0;
  ASSERT_NE(SendMessageTimeoutA(button_, BM_CLICK, 0, 0, SMTO_NORMAL, patience, &result), 0)
      << "the click did not return";
  const DWORD clicked = GetTickCount();
  EXPECT_TRUE(WaitForHelpersToEnd(60000)) << "the starts of the browser did not end";
  std::size_t whole = 0;
  for (const std::string& line : record_.Lines()) whole += line == address;
  EXPECT_EQ(whole, 0u);
  std::printf("a %zu-character address: %zu starts of the browser recorded; the paste took "
              "%lu s, the box answered %lu s later, the click %lu s\n",
              address.size(), record_.Lines().size(), (pasted - start) / 1000,
              (answered - pasted) / 1000, (clicked - answered) / 1000);
  EXPECT_EQ(WaitForSingleObject(program_.process(), 0), static_cast<DWORD>(WAIT_TIMEOUT))
      << "the program ended";
  ASSERT_TRUE(PasteText(box_, "57319", patience));
  EXPECT_EQ(FullWindowText(box_, patience), "57319");
  EXPECT_EQ(ClickAndRecord(), AvatarAddress("57319"));
  PostMessageA(window_, WM_CLOSE, 0, 0);
  EXPECT_EQ(program_.WaitForExit(patience), 0u);
}

}  // namespace
