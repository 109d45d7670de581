// Asks the window manager to change a window's state, as a pager or a key binding does:
// the _NET_WM_STATE client message to the root window.
//   wm_state WINDOW-ID add|remove STATE      STATE as _NET_WM_STATE_FULLSCREEN
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
  if (argc != 4 || (strcmp(argv[2], "add") != 0 && strcmp(argv[2], "remove") != 0)) {
    fprintf(stderr, "usage: wm_state WINDOW-ID add|remove STATE\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) return 1;
  XEvent event = {0};
  event.xclient.type = ClientMessage;
  event.xclient.window = (Window)strtoul(argv[1], NULL, 0);
  event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = strcmp(argv[2], "add") == 0 ? 1 : 0;
  event.xclient.data.l[1] = (long)XInternAtom(display, argv[3], False);
  event.xclient.data.l[3] = 1;  // from a normal application
  XSendEvent(display, DefaultRootWindow(display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}
