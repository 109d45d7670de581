// The X floor: one plain window of the program's size, mapped, its banner's spot filled on
// the first Expose, gone on the window manager's delete request. Nothing else.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include "bench/qt/baseline_shape.h"

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);
  const quorvel::Point place =
      bench::CentredPlace(DisplayWidth(display, screen), DisplayHeight(display, screen));
  const Window window = XCreateSimpleWindow(display, root, place.x, place.y, bench::kClientWidth,
                                            bench::kClientHeight, 0, BlackPixel(display, screen),
                                            WhitePixel(display, screen));
  XStoreName(display, window, "Quorvel baseline");
  Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, window, &delete_window, 1);
  // How the driver tells this window from any other, as it does the Qt ones.
  const long pid = getpid();
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
  XSelectInput(display, window, ExposureMask);
  XMapWindow(display, window);

  XGCValues values = {};
  values.foreground = bench::kBannerRgb;  // a TrueColor screen of 24 bits: the pixel is the RGB
  const GC gc = XCreateGC(display, window, GCForeground, &values);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == Expose && event.xexpose.count == 0) {
      XFillRectangle(display, window, gc, bench::kBanner.left, bench::kBanner.top,
                     bench::kBanner.width, bench::kBanner.height);
      XFlush(display);
    } else if (event.type == ClientMessage &&
               static_cast<Atom>(event.xclient.data.l[0]) == delete_window) {
      break;
    }
  }
  XFreeGC(display, gc);
  XDestroyWindow(display, window);
  XCloseDisplay(display);
  return 0;
}
