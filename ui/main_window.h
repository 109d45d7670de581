// The main window as the shell builds and shows it, on every platform.
#pragma once

#include <span>

#include "ui/events.h"
#include "ui/window_description.h"

namespace quorvel {

// Builds the window and its elements hidden; false when any of them cannot be created.
bool CreateMainWindow(std::span<const ElementDescription> description,
                      const MainWindowEvents& events);
// Shows the window and activates it; nothing when it no longer exists.
void ShowMainWindow();
bool MainWindowExists();

}  // namespace quorvel
