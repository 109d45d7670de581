/*
 * Computes window placement, box height and picture tiling from plain numbers, with no toolkit
 * calls and no state.
 */
#include "ui/layout.h"

namespace quorvel {

Point CentreOnScreen(int screen_width, int screen_height, int width, int height) {
  // C++ division truncates toward zero, as the placement rule asks, even on a tiny screen.
  return {(screen_width - width) / 2, (screen_height - height) / 2};
}

int NumberBoxHeight(int designed_height, int font_line_height, int edge_thickness) {
  // A 16-pixel line with edges of 2 needs 16 + 2 * 2 = 20.
  const int least = font_line_height + 2 * edge_thickness;
  return designed_height < least ? least : designed_height;
}

std::vector<Point> TileOrigins(int label_width, int label_height, int picture_width,
                               int picture_height, Rect repaint) {
  std::vector<Point> origins;
  // A picture without size would never advance the loops below.
  if (picture_width <= 0 || picture_height <= 0) return origins;
  for (int y = 0; y < label_height; y += picture_height) {
    // Skips rows that merely touch the repaint area: one ending exactly at its top shares no pixel
    // with it.
    if (y + picture_height <= repaint.top || y >= repaint.bottom) continue;
    for (int x = 0; x < label_width; x += picture_width) {
      if (x + picture_width <= repaint.left || x >= repaint.right) continue;
      origins.push_back({x, y});
    }
  }
  return origins;
}

}  // namespace quorvel
