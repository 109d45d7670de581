// When the skin leaves the windows to the system: a high-contrast scheme must keep its
// own colours, and a palette screen of 256 colours or fewer has no room for the skin's
// gradients and blended edges (they come out black or broken up).
#pragma once

namespace qskin {

// bits_per_pixel and planes as the screen reports them; an unknown depth (0) counts as
// too few colours, so the windows stay readable whatever the screen.
bool steps_aside(bool high_contrast, int bits_per_pixel, int planes);

}  // namespace qskin
