// The window the Linux baselines show: the program's client area and element places, so
// that all three draw their banner on the same spot of the screen.
#pragma once

#include "ui/window_description.h"

namespace bench {

// The client area of the program's window (what the Windows exe's client area measures);
// with no window manager it is the whole X window.
inline constexpr int kClientWidth = 367;
inline constexpr int kClientHeight = 149;

inline constexpr const quorvel::ElementDescription& kFrame = quorvel::kMainWindowDescription[0];
inline constexpr const quorvel::ElementDescription& kBanner = quorvel::kMainWindowDescription[1];
inline constexpr const quorvel::ElementDescription& kButton = quorvel::kMainWindowDescription[2];
inline constexpr const quorvel::ElementDescription& kNumberBox =
    quorvel::kMainWindowDescription[3];

// Where the program puts its frame's top-left: centred by the frame's size on the whole
// screen, truncated.
inline constexpr int CentredLeft(int screen_width) { return (screen_width - kFrame.width) / 2; }
inline constexpr int CentredTop(int screen_height) { return (screen_height - kFrame.height) / 2; }

// The baselines' plain banner: one colour, so its paint costs nothing but the fill.
inline constexpr unsigned kBannerRgb = 0x3A6EA5;

}  // namespace bench
