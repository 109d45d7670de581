// The end of the program on Linux where it differs by display server.
#pragma once

#include <QGuiApplication>
#include <QLatin1String>

namespace quorvel {

// The toolkit runs on one of its Wayland plugins ("wayland", "wayland-egl"), not on X11.
inline bool OnWayland() {
  return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// On Wayland the process ends with its window still mapped, and the toolkit is not torn
// down: Qt's Wayland plugin can free the frame callback of a frame still in flight twice
// when a window is hidden (an abort), and can deadlock joining its event threads when the
// connection is closed. The compositor takes the window, and everything else the
// connection holds, away when the process ends.
bool EndsWithWindowShown();

// The window has accepted a close there: nothing more reaches the program, and the loop
// ends (or is not entered).
void OnProgramWindowClosedShown();

}  // namespace quorvel
