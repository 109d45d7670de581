// The main window on Windows: building it hidden, showing it, its keyboard rules and the
// number box's text.
#pragma once

#include <windows.h>

#include <span>

#include "shell/text.h"
#include "ui/events.h"
#include "ui/main_window.h"
#include "ui/number_box.h"
#include "ui/window_description.h"

namespace quorvel {


// Where the window gets the accessibility annotation service that names the number box:
// CoCreateInstance unless a test puts a recorder in its place (nullptr restores it).
using CreateInstanceFunction = HRESULT(STDAPICALLTYPE*)(REFCLSID, LPUNKNOWN, DWORD, REFIID,
                                                         LPVOID*);
void SetAnnotationServicesSource(CreateInstanceFunction create);

// Raised by the banner for each feedback request; the requester is answered 0.
void RaiseBannerFeedback(std::int32_t first, std::int32_t second);
HWND MainWindowHandle();


// The window's look at keys before the focused element handles them; true when the
// message was consumed.
bool PreTranslateMainWindowMessage(const MSG& message);

}  // namespace quorvel
