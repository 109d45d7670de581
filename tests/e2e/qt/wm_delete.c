// Asks a window to close as a window manager does: the WM_DELETE_WINDOW client message of
// the WM_PROTOCOLS protocol (xdotool's windowclose destroys the window instead).
//   wm_delete WINDOW-ID     fails when the window does not take part in the protocol
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: wm_delete WINDOW-ID\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) return 1;
  Window window = (Window)strtoul(argv[1], NULL, 0);
  Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
  Atom* listed = NULL;
  int count = 0, takes_part = 0;
  if (XGetWMProtocols(display, window, &listed, &count)) {
    for (int i = 0; i < count; ++i) takes_part |= listed[i] == delete_window;
    XFree(listed);
  }
  if (!takes_part) {
    fprintf(stderr, "wm_delete: window %s does not list WM_DELETE_WINDOW\n", argv[1]);
    return 1;
  }
  XEvent event = {0};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = protocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = (long)delete_window;
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}
