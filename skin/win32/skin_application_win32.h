// Dressing the main window with the skin library, on the window's created event.
#pragma once

#include <cstdint>

namespace quorvel {

void OnMainWindowCreated();

}  // namespace quorvel
