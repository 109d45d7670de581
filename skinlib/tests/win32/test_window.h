// Shared pieces of the Win32 tests: the DLL, the skins, a window like the program's,
// message pumping and pixel capture.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "format/skin_format.h"

namespace qskin::test {

using AttachFn = int(__stdcall*)(const void*, int, const char*, int, int, int);
using AeroFn = int(__stdcall*)(int);

struct Dll {
  HMODULE module = nullptr;
  AttachFn attach = nullptr;
  AeroFn aero = nullptr;
  std::wstring path;
};
// Loads SkinH_EL.dll from the test program's directory, once.
const Dll& dll();

std::vector<std::uint8_t> read_skin(int n);
// Decodes a committed skin with the portable reader (caller releases the theme).
bool theme_of(int n, Theme& t);

struct ProgramWindow {
  HWND main = nullptr, painted = nullptr, button = nullptr, edit = nullptr;
};
// 373x174, WS_CAPTION|WS_SYSMENU|WS_MINIMIZEBOX, ANSI, with the program's children:
// a self-painted panel, the multi-line push button and a client-edge edit.
ProgramWindow make_program_window(int x = 200, int y = 200, const char* title = "Quorvel");
inline constexpr COLORREF kPaintedColour = RGB(0x12, 0x9A, 0x3C);

// BN_CLICKED notifications the program window has had from its button so far.
int button_clicks();

// Points the module's import of function (from the named DLL) at replacement, for a test
// double of a system call; returns what the import pointed at before, or null when the
// module imports no such function.
void* replace_import(HMODULE module, const char* from_dll, const char* function, void* replacement);

// Processes messages for about ms milliseconds.
void pump(int ms = 60);

struct Pixels {
  int w = 0, h = 0;
  std::vector<std::uint32_t> px;  // 0x00RRGGBB
  std::uint32_t at(int x, int y) const { return px[std::size_t(y) * w + x]; }
  bool operator==(const Pixels& o) const { return w == o.w && h == o.h && px == o.px; }
};
// The whole window, frame included, through PrintWindow.
Pixels print_window(HWND hwnd);
// What is on the screen inside the window's rectangle.
Pixels screen_of(HWND hwnd);

// Window-relative client rectangle.
RECT client_in_window(HWND hwnd);

inline Rgb rgb_of(std::uint32_t p) {
  return Rgb{std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p)};
}
int colour_distance(Rgb a, Rgb b);

// Runs f on a thread of its own: hooks and window ownership are per thread, so each
// scenario starts with unskinned windows whatever ran before it.
void on_fresh_thread(const std::function<void()>& f);

// What the skinned tests look at, and the skin they attach.
// A point of the caption clear of the text and the buttons, low enough to miss the gloss.
inline POINT caption_sample(HWND hwnd) {
  const RECT c = client_in_window(hwnd);
  return POINT{260, c.top - 4};
}

inline Rgb expected_caption(const Theme& t, HWND hwnd, int y) {
  const RECT c = client_in_window(hwnd);
  const float v = float(y) / float(c.top - 1);
  const Rgb a = t.colour[caption_active_top], b = t.colour[caption_active_bottom];
  auto ch = [v](int x, int z) { return std::uint8_t(x + (z - x) * v + 0.5f); };
  return Rgb{ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b)};
}

inline Rgb screen_pixel(HWND hwnd, POINT in_window) {
  const Pixels p = screen_of(hwnd);
  return rgb_of(p.at(in_window.x, in_window.y));
}

// A point in a child, in the main window's coordinates.
inline POINT in_main(const ProgramWindow& w, HWND child, int x, int y) {
  RECT main, r;
  GetWindowRect(w.main, &main);
  GetWindowRect(child, &r);
  return POINT{r.left - main.left + x, r.top - main.top + y};
}

inline Rgb button_face(const Theme& t, Colour top, Colour bottom, HWND button, int y) {
  RECT r;
  GetClientRect(button, &r);
  const float v = float(y) / float(r.bottom - 1);
  const Rgb a = t.colour[top], b = t.colour[bottom];
  auto ch = [v](int x, int z) { return std::uint8_t(x + (z - x) * v + 0.5f); };
  return Rgb{ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b)};
}

inline int differing(const Pixels& a, const Pixels& b, int rows) {
  int n = 0;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < a.w; ++x) n += a.at(x, y) != b.at(x, y);
  return n;
}

// Whether the window has a region of its own (the skin gives frames one).
inline bool has_region(HWND hwnd) {
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  const int kind = GetWindowRgn(hwnd, rgn);
  DeleteObject(rgn);
  return kind != ERROR;
}

inline bool attach(int skin) {
  const auto bytes = read_skin(skin);
  return dll().attach(bytes.data(), int(bytes.size()), "", 0, 0, 0) == 1;
}

// Owns a decoded theme for a test body.
struct ThemeOf : Theme {
  explicit ThemeOf(int n) { ok = theme_of(n, *this); }
  ~ThemeOf() { release(*this); }
  bool ok = false;
};

#define SKIN_EXPECT_NEAR(actual, expected, tolerance)                                       \
  EXPECT_LE(colour_distance(actual, expected), tolerance)                                   \
      << "got " << int(actual.r) << "," << int(actual.g) << "," << int(actual.b) << " want " \
      << int(expected.r) << "," << int(expected.g) << "," << int(expected.b)

void click_at(POINT screen);
void drag(POINT from, POINT to);

}  // namespace qskin::test
