// Dressing the main window with the skin library, on the window's created event, while
// the window is still hidden.
#pragma once

#include "skin/skin_application.h"

namespace quorvel {

void ApplyBuiltInSkin(int number);
void EnableSkinAero();

}  // namespace quorvel
