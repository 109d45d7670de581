// The floor the program is measured against: the least Win32 program that shows the same
// window, a plain STATIC, EDIT and BUTTON at the program's places, and closes on WM_CLOSE.
// No skin, no picture decoding. Built twice: the floor starts COM first as the program has
// to (BENCH_BASELINE_COM) and its button makes the bare automation calls of the program's
// click; the bare window does neither.
#include <windows.h>
#include <ole2.h>

#include "bench/win32/bare_run_win32.h"
#include "bench/win32/baseline_window.h"
#include "ui/window_description.h"

namespace {

constexpr const char* kClassName = bench::kBaselineClassName;
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
#ifdef BENCH_BASELINE_COM
  // The button's number does not fit the message's 16 bits: the control says its own.
  if (message == WM_COMMAND && HIWORD(wparam) == BN_CLICKED &&
      static_cast<std::uint32_t>(GetDlgCtrlID(reinterpret_cast<HWND>(lparam))) ==
          quorvel::kButtonNumber) {
    char command[4096] = {};
    const DWORD length = GetEnvironmentVariableA(bench::kBaselineCommandVariable, command,
                                                 sizeof command);
    if (length > 0 && length < sizeof command) bench::BareRun(command);
    return 0;
  }
#endif
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);  // WM_CLOSE destroys the window
}

const char* ClassFor(quorvel::ElementKind kind) {
  switch (kind) {
    case quorvel::ElementKind::kBannerLabel: return "STATIC";
    case quorvel::ElementKind::kPushButton: return "BUTTON";
    case quorvel::ElementKind::kNumberBox: return "EDIT";
    case quorvel::ElementKind::kTopLevelWindow: break;
  }
  return nullptr;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
#ifdef BENCH_BASELINE_COM
  OleInitialize(nullptr);
#endif
  WNDCLASSA window_class = {};
  window_class.lpfnWndProc = WindowProcedure;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = kClassName;
  if (RegisterClassA(&window_class) == 0) return 1;

  // The program's own places, so that both draw the same pixels on the same spot.
  const quorvel::ElementDescription& frame = quorvel::kMainWindowDescription[0];
  const int x = (GetSystemMetrics(SM_CXSCREEN) - frame.width) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - frame.height) / 2;
  HWND window = CreateWindowExA(0, kClassName, "Quorvel baseline", kStyle, x, y, frame.width,
                                frame.height, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  const WPARAM font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
  for (std::size_t i = 1; i < quorvel::kMainWindowDescription.size(); ++i) {
    const quorvel::ElementDescription& element = quorvel::kMainWindowDescription[i];
    const bool is_box = element.kind == quorvel::ElementKind::kNumberBox;
    // The banner has no text of its own; a plain one makes its paint visible.
    const char* text = element.text.empty() ? "Quorvel baseline" : element.text.data();
    HWND child = CreateWindowExA(is_box ? WS_EX_CLIENTEDGE : 0, ClassFor(element.kind), text,
                                 WS_CHILD | WS_VISIBLE | (element.tab_stop ? WS_TABSTOP : 0),
                                 element.left, element.top, element.width, element.height,
                                 window, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(element.number)),
                                 instance, nullptr);
    if (child == nullptr) return 1;
    SendMessageA(child, WM_SETFONT, font, FALSE);
  }
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);

  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
#ifdef BENCH_BASELINE_COM
  OleUninitialize();
#endif
  return 0;
}
