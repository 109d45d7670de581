// The handlers the program binds to its window's events.
#include "links/win32/link_handlers_win32.h"
#include "skin/win32/skin_application_win32.h"
#include "ui/win32/main_window_win32.h"

namespace quorvel {

MainWindowEvents ProgramMainWindowEvents() {
  return {OnMainWindowCreated, OnAvatarButtonClicked, OnBannerFeedback};
}

}  // namespace quorvel
