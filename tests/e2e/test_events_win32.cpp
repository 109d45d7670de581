// Event bindings of a test build of the exe: the created event does what the environment
// variable QUORVEL_TEST_CREATED asks: "fatal:<code>:<message>", "destroy", "skin" (the
// program's own handler), "skin-without-aero", or nothing (the window stays unskinned).
#include <windows.h>

#include <cstdlib>
#include <string>

#include "links/link_handlers.h"
#include "skin/builtin_skins.h"
#include "skin/win32/skin_application_win32.h"
#include "shell/win32/program_win32.h"
#include "ui/win32/main_window_win32.h"

namespace quorvel {

namespace {

void OnCreatedForTest() {
  char request[512] = {};
  GetEnvironmentVariableA("QUORVEL_TEST_CREATED", request, sizeof request);
  const std::string text = request;
  if (text.rfind("fatal:", 0) == 0) {
    const std::size_t colon = text.find(':', 6);
    const int code = std::atoi(text.substr(6, colon - 6).c_str());
    ReportFatalError(colon == std::string::npos ? "" : text.substr(colon + 1), code);
  }
  if (text == "destroy") DestroyWindow(MainWindowHandle());
  if (text == "skin") OnMainWindowCreated();
  if (text == "skin-without-aero") ApplyBuiltInSkin(kAppliedSkinNumber);
}

}  // namespace

MainWindowEvents ProgramMainWindowEvents() {
  return {OnCreatedForTest, OnAvatarButtonClicked, OnBannerFeedback};
}

}  // namespace quorvel
