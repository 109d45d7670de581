// Layout rules of the main window, as plain arithmetic.
#pragma once

#include <vector>

namespace quorvel {

struct Point {
  int x, y;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
  int left, top, right, bottom;  // right and bottom exclusive
};

// The frame the skinned window has on Windows, the system's metrics there: a fixed frame of
// 3 pixels and a caption of 19 above the client area. A platform that draws the frame itself
// or leaves it to a window manager keeps the client area this leaves of the outer size.
inline constexpr int kFrameWidth = 3;
inline constexpr int kCaptionHeight = 19;

// Centred on the whole primary screen, each quotient truncated toward zero.
Point CentreOnScreen(int screen_width, int screen_height, int width, int height);

// A one-line box is never lower than one line of its font plus twice the edge thickness.
int NumberBoxHeight(int designed_height, int font_line_height, int edge_thickness);

// Top-left corners, relative to the label, of the picture's copies that tile a label
// from its top-left corner rightwards and downwards and meet the area being repainted.
std::vector<Point> TileOrigins(int label_width, int label_height, int picture_width,
                               int picture_height, Rect repaint);

}  // namespace quorvel
