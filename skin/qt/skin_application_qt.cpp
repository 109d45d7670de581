#include "skin/skin_application.h"

namespace quorvel {

// The window keeps the toolkit's own look for now; this is where the skin will dress it,
// while the window is still hidden, as on Windows.
void OnMainWindowCreated() {}

}  // namespace quorvel
