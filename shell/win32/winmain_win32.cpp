// The process entry: run the program, then the orderly shutdown and exit code 0.
#include <windows.h>

#include "shell/win32/program_win32.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const int code = quorvel::RunProgram();
  quorvel::Shutdown();
  ExitProcess(static_cast<UINT>(code));
}
