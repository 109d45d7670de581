/*
 * Checks the window geometry as pure arithmetic: centring, the number box height and the origins
 * of a tiled picture. Each case is a set of sizes with its exact result, so rounding and edge
 * rules are fixed to the pixel.
 */
#include "ui/layout.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(CentreOnScreen, TruncatesTowardZero) {
  struct Case { int screen_w, screen_h; Point expected; } cases[] = {
      {1920, 1080, {773, 453}},
      {1024, 768, {325, 297}},
      {1366, 768, {496, 297}},
      {374, 175, {0, 0}},    // half a pixel is dropped
      {100, 100, {-136, -37}},  // smaller than the window: truncation toward zero, not floor
  };
  // (1920 - 373) / 2 is 773.5 and gives 773; (100 - 373) / 2 is -136.5 and gives -136, where floor
  // would give -137.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.screen_w) + "x" + std::to_string(c.screen_h));
    EXPECT_EQ(CentreOnScreen(c.screen_w, c.screen_h, 373, 174), c.expected);
  }
}

TEST(NumberBoxHeight, GrowsOnlyWhenTooLow) {
  // The text height plus the border on both sides must fit: 21 + 2 * 2 = 25 exceeds 24, while 20 +
  // 2 * 2 just fits.
  EXPECT_EQ(NumberBoxHeight(24, 16, 2), 24);  // the default GUI font fits
  EXPECT_EQ(NumberBoxHeight(24, 20, 2), 24);  // exactly enough
  EXPECT_EQ(NumberBoxHeight(24, 21, 2), 25);
  EXPECT_EQ(NumberBoxHeight(10, 13, 2), 17);
}

TEST(TileOrigins, Cases) {
  const Rect whole = {0, 0, 336, 80};
  struct Case {
    const char* label;
    int picture_w, picture_h;
    Rect repaint;
    std::vector<Point> expected;
  } cases[] = {
      {"the banner: one copy", 627, 80, whole, {{0, 0}}},
      {"200 x 40: two across, two down", 200, 40, whole, {{0, 0}, {200, 0}, {0, 40}, {200, 40}}},
      {"only copies meeting the repaint area", 200, 40, {210, 50, 300, 60}, {{200, 40}}},
      {"repaint on a copy's edge", 200, 40, {199, 0, 201, 1}, {{0, 0}, {200, 0}}},
      {"exact fit", 168, 80, whole, {{0, 0}, {168, 0}}},
      {"no picture", 0, 0, whole, {}},
  };
  // Origins are compared in order, row by row from the top. A 168-wide picture fits twice into
  // 336, so no third copy starts at the right edge.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(TileOrigins(336, 80, c.picture_w, c.picture_h, c.repaint), c.expected);
  }
}

}  // namespace
}  // namespace quorvel
