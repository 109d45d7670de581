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

void click_at(POINT screen);
void drag(POINT from, POINT to);

}  // namespace qskin::test
