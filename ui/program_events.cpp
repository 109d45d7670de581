// The handlers the program binds to its window's events.
#include "links/link_handlers.h"
#include "skin/skin_application.h"
#include "ui/events.h"

namespace quorvel {

MainWindowEvents ProgramMainWindowEvents() {
  return {OnMainWindowCreated, OnAvatarButtonClicked, OnBannerFeedback};
}

}  // namespace quorvel
