// The window the Linux baselines show: the program's client area and element places, so
// that all three draw their banner on the same spot of the screen.
#pragma once

#include "ui/layout.h"
#include "ui/qt/main_window_qt.h"
#include "ui/window_description.h"

namespace bench {

// With no window manager the client area is the whole X window.
inline constexpr int kClientWidth = quorvel::kClientWidth;
inline constexpr int kClientHeight = quorvel::kClientHeight;

inline constexpr const quorvel::ElementDescription& kFrame = quorvel::kMainWindowDescription[0];
inline constexpr const quorvel::ElementDescription& kBanner = quorvel::kMainWindowDescription[1];
inline constexpr const quorvel::ElementDescription& kButton = quorvel::kMainWindowDescription[2];
inline constexpr const quorvel::ElementDescription& kNumberBox =
    quorvel::kMainWindowDescription[3];

// A subject's top-level window: its size, and where the client area with the banner starts
// in it. The program draws its skin's frame itself, at the Windows window's outer size; the
// baselines are the bare client area.
struct WindowShape {
  int width, height, client_left, client_top;
};
inline constexpr WindowShape kProgramShape = {
    kFrame.width, kFrame.height, quorvel::kFrameWidth,
    quorvel::kFrameWidth + quorvel::kCaptionHeight};
inline constexpr WindowShape kBaselineShape = {kClientWidth, kClientHeight, 0, 0};

// Where the program puts its frame's top-left: centred by the outer size the window has on
// Windows, on the whole screen, by the program's own rule.
inline quorvel::Point CentredPlace(int screen_width, int screen_height) {
  return quorvel::CentreOnScreen(screen_width, screen_height, kFrame.width, kFrame.height);
}

// The baselines' plain banner: one colour, so its paint costs nothing but the fill.
inline constexpr unsigned kBannerRgb = 0x3A6EA5;

}  // namespace bench
