#include "core/step_aside.h"

namespace qskin {

bool steps_aside(bool high_contrast, int bits_per_pixel, int planes) {
  if (high_contrast) return true;
  if (bits_per_pixel <= 0 || planes <= 0) return true;
  // Colours come from bits and planes together: four planes of one bit are 16 colours.
  return static_cast<long long>(bits_per_pixel) * planes <= 8;
}

}  // namespace qskin
