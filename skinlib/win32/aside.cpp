// Whether the skin draws, or steps aside and leaves every window to the system.
// It steps aside while a high-contrast scheme is on, so the user's colours and the
// system's frames stay, and on a screen of 256 colours or fewer, where the skin's
// gradients would come out black. Asked again at attach time and whenever a top-level
// window hears of a change of settings, colours, theme or display mode.
#include <windows.h>

#include <cstring>

#include "core/step_aside.h"
#include "skin_state.h"

namespace qskin::win {
namespace {

bool high_contrast_on() {
  HIGHCONTRASTW hc;
  std::memset(&hc, 0, sizeof hc);
  hc.cbSize = sizeof hc;
  return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof hc, &hc, 0) &&
         (hc.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

}  // namespace

bool skin_painting() { return g_shared.have_theme && !g_shared.aside; }

bool review_display() {
  int bits = 0, planes = 0;
  if (HDC screen = GetDC(nullptr)) {
    bits = GetDeviceCaps(screen, BITSPIXEL);
    planes = GetDeviceCaps(screen, PLANES);
    ReleaseDC(nullptr, screen);
  }
  const bool aside = steps_aside(high_contrast_on(), bits, planes);
  ThemeLock lock;
  if (aside == g_shared.aside) return false;
  g_shared.aside = aside;
  ++g_shared.generation;  // what was painted before is stale either way
  return true;
}

}  // namespace qskin::win
