// Prints each start-up notification message the root window receives, as a desktop's
// launch feedback reads them: the _NET_STARTUP_INFO_BEGIN and _NET_STARTUP_INFO client
// messages, 20 bytes each, joined up to the message's NUL. One line per message, after a
// first line "ready" once it listens; it runs until it is ended.
//   startup_watch
#include <X11/Xlib.h>
#include <stdio.h>
#include <string.h>

int main(void) {
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) return 1;
  const Window root = DefaultRootWindow(display);
  const Atom begin = XInternAtom(display, "_NET_STARTUP_INFO_BEGIN", False);
  const Atom more = XInternAtom(display, "_NET_STARTUP_INFO", False);
  // The messages are sent to the root with the property-change mask.
  XSelectInput(display, root, PropertyChangeMask);
  XSync(display, False);
  printf("ready\n");
  fflush(stdout);
  char message[4096];
  size_t length = 0;
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != ClientMessage || event.xclient.format != 8) continue;
    if (event.xclient.message_type == begin) {
      length = 0;
    } else if (event.xclient.message_type != more) {
      continue;
    }
    for (int i = 0; i < 20; ++i) {
      const char c = event.xclient.data.b[i];
      if (c == 0) {
        message[length] = 0;
        printf("%s\n", message);
        fflush(stdout);
        length = 0;
        break;
      }
      if (length + 1 < sizeof message) message[length++] = c;
    }
  }
}
