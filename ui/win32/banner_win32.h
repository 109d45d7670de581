// The banner label: a child window of the program's own class that paints all of itself,
// its picture tiled from the top-left corner over the 3D face colour.
#pragma once

#include <windows.h>

namespace quorvel {

extern const char kBannerClassName[];
bool RegisterBannerClass(HINSTANCE instance);

}  // namespace quorvel
