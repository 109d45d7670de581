// Shows a window like the program's, skinned:
//   skinlib_demo SKIN AERO X Y [SECONDS [ACTIVE [MESSAGE]]]
// SKIN 0 leaves it unskinned. For screenshots and for trying skins by hand; with
// ACTIVE 1 the caption keeps its active look when another window takes the focus,
// so that several windows can be shown side by side. MESSAGE 1 opens a message box too.
#include <windows.h>

#include <cstdlib>

#include "test_window.h"

int main(int argc, char** argv) {
  const int skin = argc > 1 ? std::atoi(argv[1]) : 9;
  const int aero = argc > 2 ? std::atoi(argv[2]) : 0;
  const int x = argc > 3 ? std::atoi(argv[3]) : 100;
  const int y = argc > 4 ? std::atoi(argv[4]) : 100;
  const int seconds = argc > 5 ? std::atoi(argv[5]) : 600;
  const bool keep_active = argc > 6 && std::atoi(argv[6]) != 0;
  const bool message = argc > 7 && std::atoi(argv[7]) != 0;
  const auto& d = qskin::test::dll();
  if (d.attach == nullptr) return 1;
  char title[64];
  wsprintfA(title, "Quorvel \xBB\xF1\xC8\xA1 - skin %d", skin);
  if (skin > 0) {
    const auto bytes = qskin::test::read_skin(skin);
    d.attach(bytes.data(), int(bytes.size()), "", 0, 0, 0);
    d.aero(aero);
  }
  qskin::test::ProgramWindow w = qskin::test::make_program_window(x, y, title);
  SetWindowPos(w.main, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  if (message) {
    MessageBoxA(w.main, "\xC4\xE3\xBA\xC3\xA3\xAC skinned message box.", "Quorvel",
                MB_OKCANCEL | MB_ICONINFORMATION);
  }
  const DWORD end = GetTickCount() + DWORD(seconds) * 1000;
  while (IsWindow(w.main) && GetTickCount() < end) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (!IsDialogMessageW(w.main, &m)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
      }
    }
    if (keep_active && GetForegroundWindow() != w.main) SendMessageW(w.main, WM_NCACTIVATE, TRUE, 0);
    Sleep(10);
  }
  return 0;
}
