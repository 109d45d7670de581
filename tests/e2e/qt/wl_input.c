// The tests' hands on a Wayland compositor: one virtual keyboard and one virtual pointer,
// made before the program under test starts and kept for the whole test (a seat offers a
// keyboard only while one exists, and keys sent before a client has taken it are lost),
// driven by lines on the standard input. Each line is answered "ok" once the compositor has taken its
// events, or "error: ..." when it could not be done.
//   key NAME...          press and let go of each key: xkb names, modifiers joined by "+"
//                        (Tab, shift+Tab, alt+F4, ctrl+v, KP_Enter)
//   type DELAY_MS TEXT   type each character of the UTF-8 text
//   move X Y             the pointer to that point of the screen
//   down N / up N        press or let go of mouse button N (1 left, 2 middle, 3 right)
//   click N COUNT DELAY_MS
// The keyboard's keymap holds a key for each printable ASCII character and the usual named
// keys, and for each other key sym once it is used, on one level, with the modifiers sent
// as state, so any character can be typed without a layout that holds it. A compositor may
// lose the first key after a new keymap as well, so each new keymap is followed by a key
// that nothing acts on.
#define _GNU_SOURCE
#include <errno.h>
#include <linux/input-event-codes.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

enum { kShift = 1, kControl = 4, kAlt = 8, kSuper = 64 };  // the real modifiers' bits
enum { kMaxKeys = 240 };

static struct wl_seat* seat;
static struct zwp_virtual_keyboard_manager_v1* keyboard_manager;
static struct zwlr_virtual_pointer_manager_v1* pointer_manager;
static struct wl_output* output;
static int output_width, output_height;
static struct wl_display* display;
static struct zwp_virtual_keyboard_v1* keyboard;
static struct zwlr_virtual_pointer_v1* pointer;
static xkb_keysym_t keys[kMaxKeys];
static int key_count;

static void on_global(void* data, struct wl_registry* registry, uint32_t name,
                      const char* interface, uint32_t version) {
  (void)data;
  (void)version;
  if (strcmp(interface, wl_seat_interface.name) == 0 && seat == NULL) {
    seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
  } else if (strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
    keyboard_manager =
        wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1);
  } else if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
    pointer_manager =
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
  } else if (strcmp(interface, wl_output_interface.name) == 0 && output == NULL) {
    output = wl_registry_bind(registry, name, &wl_output_interface, 1);
  }
}

static void on_global_remove(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data;
  (void)registry;
  (void)name;
}

static const struct wl_registry_listener registry_listener = {on_global, on_global_remove};

static void on_geometry(void* data, struct wl_output* o, int32_t x, int32_t y, int32_t pw,
                        int32_t ph, int32_t subpixel, const char* make, const char* model,
                        int32_t transform) {
  (void)data, (void)o, (void)x, (void)y, (void)pw, (void)ph, (void)subpixel, (void)make,
      (void)model, (void)transform;
}

static void on_mode(void* data, struct wl_output* o, uint32_t flags, int32_t width,
                    int32_t height, int32_t refresh) {
  (void)data, (void)o, (void)refresh;
  if (flags & WL_OUTPUT_MODE_CURRENT) {
    output_width = width;
    output_height = height;
  }
}

static void on_done(void* data, struct wl_output* o) { (void)data, (void)o; }
static void on_scale(void* data, struct wl_output* o, int32_t factor) {
  (void)data, (void)o, (void)factor;
}

static const struct wl_output_listener output_listener = {
    .geometry = on_geometry, .mode = on_mode, .done = on_done, .scale = on_scale};

static uint32_t now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (uint32_t)(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

static void pause_ms(int ms) {
  struct timespec t = {ms / 1000, (long)(ms % 1000) * 1000000L};
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

static void tap(int code, uint32_t modifiers);
enum { kSpentKey = 1 };  // the evdev code of the keymap's first key, VoidSymbol

// Uploads a keymap whose key i + 1 (evdev code) gives keys[i].
static int upload_keymap(void) {
  size_t size = 4096 + (size_t)key_count * 64;
  char* text = malloc(size);
  if (text == NULL) return -1;
  int n = snprintf(text, size, "xkb_keymap {\nxkb_keycodes \"quorvel\" {\nminimum = 8;\n"
                               "maximum = %d;\n", 9 + kMaxKeys);
  for (int i = 0; i < key_count; ++i) n += snprintf(text + n, size - n, "<K%d> = %d;\n", i, i + 9);
  n += snprintf(text + n, size - n,
                "};\nxkb_types \"quorvel\" { include \"complete\" };\n"
                "xkb_compatibility \"quorvel\" { include \"complete\" };\n"
                "xkb_symbols \"quorvel\" {\n");
  for (int i = 0; i < key_count; ++i) {
    char name[64];
    if (xkb_keysym_get_name(keys[i], name, sizeof name) < 0) strcpy(name, "NoSymbol");
    n += snprintf(text + n, size - n, "key <K%d> {[ %s ]};\n", i, name);
  }
  n += snprintf(text + n, size - n, "};\n};\n");
  int fd = memfd_create("quorvel-keymap", MFD_CLOEXEC);
  if (fd < 0 || write(fd, text, (size_t)n + 1) != n + 1) {
    free(text);
    if (fd >= 0) close(fd);
    return -1;
  }
  zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                 (uint32_t)n + 1);
  free(text);
  wl_display_roundtrip(display);
  close(fd);
  tap(kSpentKey, 0);
  return 0;
}

// The evdev code of the key giving the sym, added to the keymap when it is new.
static int code_of(xkb_keysym_t sym) {
  for (int i = 0; i < key_count; ++i) {
    if (keys[i] == sym) return i + 1;
  }
  if (key_count == kMaxKeys) return -1;
  keys[key_count++] = sym;
  if (upload_keymap() != 0) return -1;
  return key_count;
}

static void tap(int code, uint32_t modifiers) {
  if (modifiers) zwp_virtual_keyboard_v1_modifiers(keyboard, modifiers, 0, 0, 0);
  zwp_virtual_keyboard_v1_key(keyboard, now_ms(), (uint32_t)code,
                              WL_KEYBOARD_KEY_STATE_PRESSED);
  zwp_virtual_keyboard_v1_key(keyboard, now_ms(), (uint32_t)code,
                              WL_KEYBOARD_KEY_STATE_RELEASED);
  if (modifiers) zwp_virtual_keyboard_v1_modifiers(keyboard, 0, 0, 0, 0);
  wl_display_roundtrip(display);
}

// One key as xdotool names it: modifiers and a key sym joined by "+".
static const char* press_named(char* keys_text) {
  uint32_t modifiers = 0;
  char* part = keys_text;
  for (char* plus; (plus = strchr(part, '+')) != NULL && plus[1] != '\0'; part = plus + 1) {
    *plus = '\0';
    if (strcasecmp(part, "shift") == 0) modifiers |= kShift;
    else if (strcasecmp(part, "ctrl") == 0 || strcasecmp(part, "control") == 0) modifiers |= kControl;
    else if (strcasecmp(part, "alt") == 0) modifiers |= kAlt;
    else if (strcasecmp(part, "super") == 0) modifiers |= kSuper;
    else return "unknown modifier";
  }
  xkb_keysym_t sym = xkb_keysym_from_name(part, XKB_KEYSYM_NO_FLAGS);
  if (sym == XKB_KEY_NoSymbol) sym = xkb_keysym_from_name(part, XKB_KEYSYM_CASE_INSENSITIVE);
  if (sym == XKB_KEY_NoSymbol) return "unknown key";
  const int code = code_of(sym);
  if (code < 0) return "no key left in the keymap";
  tap(code, modifiers);
  return NULL;
}

// The next code point of UTF-8 text, or 0 at its end or on a bad sequence.
static uint32_t next_code_point(const unsigned char** at) {
  const unsigned char* p = *at;
  uint32_t c = p[0];
  int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  if (c == 0 || extra < 0) return 0;
  if (extra > 0) c &= 0x3F >> extra;
  for (int i = 1; i <= extra; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    c = (c << 6) | (p[i] & 0x3F);
  }
  *at = p + 1 + extra;
  return c;
}

static const char* type_text(const char* text, int delay_ms) {
  const unsigned char* at = (const unsigned char*)text;
  for (uint32_t c; (c = next_code_point(&at)) != 0;) {
    const xkb_keysym_t sym = xkb_utf32_to_keysym(c);
    if (sym == XKB_KEY_NoSymbol) return "a character with no key sym";
    const int code = code_of(sym);
    if (code < 0) return "no key left in the keymap";
    tap(code, 0);
    pause_ms(delay_ms);
  }
  return NULL;
}

static void button(int number, int pressed) {
  static const uint32_t codes[] = {0, BTN_LEFT, BTN_MIDDLE, BTN_RIGHT};
  zwlr_virtual_pointer_v1_button(pointer, now_ms(), codes[number],
                                 pressed ? WL_POINTER_BUTTON_STATE_PRESSED
                                         : WL_POINTER_BUTTON_STATE_RELEASED);
  zwlr_virtual_pointer_v1_frame(pointer);
  wl_display_roundtrip(display);
}

static const char* perform(char* line) {
  char* rest = NULL;
  char* verb = strtok_r(line, " ", &rest);
  if (verb == NULL) return "empty line";
  if (strcmp(verb, "key") == 0) {
    for (char* name; (name = strtok_r(NULL, " ", &rest)) != NULL;) {
      const char* error = press_named(name);
      if (error != NULL) return error;
      pause_ms(12);
    }
    return NULL;
  }
  if (strcmp(verb, "type") == 0) {
    char* delay = strtok_r(NULL, " ", &rest);
    if (delay == NULL) return "type needs a delay";
    return type_text(rest != NULL ? rest : "", atoi(delay));
  }
  if (strcmp(verb, "move") == 0) {
    char* x = strtok_r(NULL, " ", &rest);
    char* y = strtok_r(NULL, " ", &rest);
    if (x == NULL || y == NULL) return "move needs x and y";
    zwlr_virtual_pointer_v1_motion_absolute(pointer, now_ms(), (uint32_t)atoi(x),
                                            (uint32_t)atoi(y), (uint32_t)output_width,
                                            (uint32_t)output_height);
    zwlr_virtual_pointer_v1_frame(pointer);
    wl_display_roundtrip(display);
    return NULL;
  }
  if (strcmp(verb, "down") == 0 || strcmp(verb, "up") == 0 || strcmp(verb, "click") == 0) {
    char* n = strtok_r(NULL, " ", &rest);
    const int number = n != NULL ? atoi(n) : 0;
    if (number < 1 || number > 3) return "no such button";
    if (verb[0] != 'c') {
      button(number, verb[0] == 'd');
      return NULL;
    }
    char* count = strtok_r(NULL, " ", &rest);
    char* delay = strtok_r(NULL, " ", &rest);
    for (int i = 0; i < (count != NULL ? atoi(count) : 1); ++i) {
      if (i > 0) pause_ms(delay != NULL ? atoi(delay) : 40);
      button(number, 1);
      button(number, 0);
    }
    return NULL;
  }
  return "unknown command";
}

int main(void) {
  display = wl_display_connect(NULL);
  if (display == NULL) {
    fprintf(stderr, "wl_input: no compositor to connect to\n");
    return 1;
  }
  struct wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registry_listener, NULL);
  wl_display_roundtrip(display);
  if (seat == NULL || keyboard_manager == NULL || pointer_manager == NULL || output == NULL) {
    fprintf(stderr, "wl_input: the compositor offers no virtual keyboard and pointer\n");
    return 1;
  }
  wl_output_add_listener(output, &output_listener, NULL);
  keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(keyboard_manager, seat);
  pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(pointer_manager, seat);
  wl_display_roundtrip(display);
  static const char* const named[] = {"Tab", "Return", "KP_Enter", "Escape", "BackSpace",
                                      "Delete", "Insert", "Home", "End", "Left", "Right", "Up",
                                      "Down", "Page_Up", "Page_Down", "F1", "F4"};
  keys[key_count++] = XKB_KEY_VoidSymbol;
  for (xkb_keysym_t c = 0x20; c < 0x7F; ++c) keys[key_count++] = xkb_utf32_to_keysym(c);
  for (size_t i = 0; i < sizeof named / sizeof named[0]; ++i) {
    keys[key_count++] = xkb_keysym_from_name(named[i], XKB_KEYSYM_NO_FLAGS);
  }
  if (upload_keymap() != 0) return 1;
  printf("ready %d %d\n", output_width, output_height);
  fflush(stdout);
  char line[65536];
  while (fgets(line, sizeof line, stdin) != NULL) {
    line[strcspn(line, "\n")] = '\0';
    const char* error = perform(line);
    if (wl_display_get_error(display) != 0) error = "the compositor closed the connection";
    if (error != NULL) printf("error: %s\n", error);
    else printf("ok\n");
    fflush(stdout);
  }
  return 0;
}
