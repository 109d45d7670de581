// The skin on a real screen of few colours. CTest runs this on an Xvfb of its own at the
// depth QUORVEL_SCREEN_DEPTH names: at 256 colours the skin steps aside and the window is
// the system's, readable; at 16 bits it draws the skin.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "test_window.h"
#include "tests/trace_label.h"

namespace qskin::test {
namespace {

int screen_bits() {
  HDC screen = GetDC(nullptr);
  const int bits = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
  ReleaseDC(nullptr, screen);
  return bits;
}

Rgb rgb_of_ref(COLORREF c) { return Rgb{GetRValue(c), GetGValue(c), GetBValue(c)}; }

// A band of the button's face, top to bottom, clear of its border and left of its text.
template <typename F>
void each_face_pixel(const Pixels& p, const ProgramWindow& w, F f) {
  RECT r;
  GetClientRect(w.button, &r);
  for (int y = 4; y < r.bottom - 4; ++y)
    for (int x = 4; x < 20; ++x) {
      const POINT at = in_main(w, w.button, x, y);
      f(p.at(at.x, at.y));
    }
}

int black_in_face(const Pixels& p, const ProgramWindow& w) {
  int n = 0;
  each_face_pixel(p, w, [&](std::uint32_t px) { n += px == 0; });
  return n;
}

Rgb face_mean(const Pixels& p, const ProgramWindow& w) {
  int r = 0, g = 0, b = 0, n = 0;
  each_face_pixel(p, w, [&](std::uint32_t px) {
    const Rgb c = rgb_of(px);
    r += c.r;
    g += c.g;
    b += c.b;
    ++n;
  });
  return Rgb{std::uint8_t(r / n), std::uint8_t(g / n), std::uint8_t(b / n)};
}

TEST(ScreenDepth, SkinnedWindowStaysReadable) {
  const char* depth = std::getenv("QUORVEL_SCREEN_DEPTH");
  ASSERT_NE(depth, nullptr) << "runs from CTest, on a screen of the depth it names";
  const int bits = screen_bits();
  ASSERT_EQ(bits, std::atoi(depth)) << "the screen is not of the depth asked for";
  ThemeOf t(9);
  ASSERT_TRUE(t.ok);
  auto expect_readable = [&](const ProgramWindow& w, const Pixels& plain) {
    const Pixels p = screen_of(w.main);
    EXPECT_EQ(black_in_face(p, w), 0) << "a black button face";
    if (bits <= 8) {
      // Stepped aside: the window is just as the system draws it unskinned.
      EXPECT_FALSE(has_region(w.main));
      EXPECT_EQ(differing(plain, p, p.h), 0);
      // The system's face colour, dithered from the palette's: it is so on average.
      SKIN_EXPECT_NEAR(face_mean(p, w), rgb_of_ref(GetSysColor(COLOR_BTNFACE)), 16);
    } else {
      // 16 bits keep five or six of each channel's eight: the skin, a little coarser.
      EXPECT_TRUE(has_region(w.main));
      const POINT s = caption_sample(w.main);
      SKIN_EXPECT_NEAR(rgb_of(p.at(s.x, s.y)), expected_caption(t, w.main, s.y), 16 + 8);
      const POINT face = in_main(w, w.button, 8, 30);
      SKIN_EXPECT_NEAR(rgb_of(p.at(face.x, face.y)), button_face(t, button_top, button_bottom, w.button, 30), 6 + 8);
      SKIN_EXPECT_NEAR(rgb_of(p.at(p.w / 2, 0)), t.colour[frame_outline], 2 + 8);
    }
  };
  on_fresh_thread([&] {
    ProgramWindow before = make_program_window();
    const Pixels plain = screen_of(before.main);
    ASSERT_TRUE(attach(9));
    pump(300);
    {
      QUORVEL_TRACE("a window made before the skin");
      expect_readable(before, plain);
    }
    DestroyWindow(before.main);
    ProgramWindow after = make_program_window();
    pump(200);
    {
      QUORVEL_TRACE("a window made after");
      expect_readable(after, plain);
    }
    DestroyWindow(after.main);
  });
}

}  // namespace
}  // namespace qskin::test
