// Subclassing entry points, used by the exports.
#pragma once

#include <windows.h>

#include "skin_state.h"

namespace qskin::win {

// Decides whether a window is one we skin, and as what.
bool classify(HWND hwnd, LONG style, LONG ex, Kind& kind);
// Subclasses hwnd if it is one we skin and not already ours; returns its new state.
WindowState* skin_window(HWND hwnd, LONG style, LONG ex);
// Subclasses a top-level window and all its descendants.
void adopt_existing(HWND top);
// Repaints frame, background and controls (and remakes the region) after a change.
void refresh_window(HWND hwnd, bool region);
// The same for every window of the threads the skin has hooked, each on the thread that
// owns it (exports.cpp).
void refresh_all(bool region);

}  // namespace qskin::win
