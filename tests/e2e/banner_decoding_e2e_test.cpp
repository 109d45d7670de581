// The banner's picture is decoded at the first paint and serves every later one; a picture
// that fails to decode is not tried again. The test builds log each paint of the banner and
// each start of the decoder, so the decodes are counted, not guessed from the colours.
#include <gtest/gtest.h>

#include <ostream>

#include "e2e_support.h"

namespace {

using namespace e2e;

struct DecodeCase {
  const char* label;
  const char* build;
  bool decodable;
};

void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.label; }

class BannerDecodingTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(BannerDecodingTest, DecodedAtTheFirstPaintOnlyHoweverOftenItIsPainted) {
  LoggedProgram run(GetParam().build, "decode");
  Program& program = run.program();
  HWND window = program.WaitForMainWindow();
  ASSERT_NE(window, nullptr);
  HWND banner = Child(window, kBannerId);
  BringToFront(window);
  Settle(window);
  // Whole repaints, a part of it, and the window minimised and brought back.
  for (int i = 0; i < 4; ++i) {
    RedrawWindow(banner, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Settle(window);
  }
  const RECT part = {100, 20, 140, 60};
  RedrawWindow(banner, &part, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  Settle(window);
  SendMessageA(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  Settle(window);
  SendMessageA(window, WM_SYSCOMMAND, SC_RESTORE, 0);
  Settle(window);
  RedrawWindow(banner, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  Settle(window);

  std::size_t paints = 0, decodes = 0, paints_before_decode = 0;
  for (const std::string& line : run.Log()) {
    if (line == "paint") ++paints;
    if (line == "decode" && ++decodes == 1) paints_before_decode = paints;
  }
  EXPECT_GE(paints, 6u) << "the banner was not painted as often as asked";
  EXPECT_EQ(decodes, 1u);
  EXPECT_EQ(paints_before_decode, 1u) << "the decode did not come with the first paint";
  const RECT shown = ScreenRect(banner);
  const COLORREF middle = ScreenPixel({(shown.left + shown.right) / 2, shown.top + 40});
  EXPECT_EQ(middle != GetSysColor(COLOR_BTNFACE), GetParam().decodable);

  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.WaitForExit(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, BannerDecodingTest,
    ::testing::Values(DecodeCase{"decodable", "quorvel_reliability.exe", true},
                      DecodeCase{"undecodable", "quorvel_reliability_bad_banner.exe", false}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) {
      return std::string(info.param.label);
    });

}  // namespace
