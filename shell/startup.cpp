// Start-up in its fixed order, the same on every platform.
#include "shell/fatal_error_text.h"
#include "shell/program.h"
#include "ui/events.h"
#include "ui/main_window.h"
#include "ui/window_description.h"

namespace quorvel {

void LoadStartupWindow(std::uint32_t window_number) {
  const MainWindowEvents events = ProgramMainWindowEvents();
  if (window_number != kMainWindowNumber ||
      !CreateMainWindow(kMainWindowDescription, events)) {
    ReportFatalError(kStartupWindowFailedMessage, 0);
  }
  // The window is still hidden here, so the user first sees it as the handler left it.
  if (events.created) events.created();
  // The position and size events come next; the program binds no handler to either.
  if (MainWindowExists() && kMainWindowDescription[0].visible) ShowMainWindow();
}

std::int32_t RunProgram() {
  PrepareProcess();
  SendStartSignal();
  LoadStartupWindow(kMainWindowNumber);
  RunMessageLoop();
  return 0;
}

}  // namespace quorvel
