// What a test build that carries this piece lets the tests see of the windows and the
// banner's decoder, and the one refusal it can make. Asked for through the environment;
// with none of it set the build behaves as without it.
//
//   QUORVEL_TEST_LOG=<file>             appended to, one line for each top-level window of
//                                        the process that becomes visible and for each start
//                                        of the picture decoder:
//                                          shown <class name>
//                                          decode
//   QUORVEL_TEST_REFUSE_WINDOW=<class>  the creation of the first window of that class
//                                        fails, as when the system refuses it (a
//                                        computer-based training hook that answers
//                                        HCBT_CREATEWND with 1); later ones, the fatal-error
//                                        box's button among them, are made
//
// The shows are seen in the process itself: out of process, Wine reports no
// EVENT_OBJECT_SHOW, and polling the windows would miss one shown and gone at once.
#include <windows.h>

#include <cstddef>
#include <cstdio>  // jpeglib.h needs it first
#include <cstring>

#include <jpeglib.h>

namespace {

char g_log_path[MAX_PATH] = {};
char g_refused_class[256] = {};

void WriteWatchLine(const char* line) {
  if (g_log_path[0] == '\0') return;
  const HANDLE file = CreateFileA(g_log_path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, line, static_cast<DWORD>(std::strlen(line)), &written, nullptr);
  CloseHandle(file);
}

// Every way a window becomes visible (ShowWindow, SetWindowPos, WS_VISIBLE at creation)
// ends in WM_WINDOWPOSCHANGED with SWP_SHOWWINDOW, a sent message.
LRESULT CALLBACK WatchSentMessage(int code, WPARAM wparam, LPARAM lparam) {
  const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lparam);
  if (code == HC_ACTION && sent->message == WM_WINDOWPOSCHANGED &&
      (reinterpret_cast<const WINDOWPOS*>(sent->lParam)->flags & SWP_SHOWWINDOW) != 0 &&
      (GetWindowLongA(sent->hwnd, GWL_STYLE) & WS_CHILD) == 0) {
    char name[256] = {};
    GetClassNameA(sent->hwnd, name, sizeof name);
    char line[300];
    wsprintfA(line, "shown %s\n", name);
    WriteWatchLine(line);
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

LRESULT CALLBACK RefuseCreation(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HCBT_CREATEWND && g_refused_class[0] != '\0') {
    char name[256] = {};
    GetClassNameA(reinterpret_cast<HWND>(wparam), name, sizeof name);
    if (lstrcmpiA(name, g_refused_class) == 0) {
      g_refused_class[0] = '\0';
      return 1;
    }
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

// Installed before the program's entry runs, on its one thread.
struct Watch {
  Watch() {
    GetEnvironmentVariableA("QUORVEL_TEST_LOG", g_log_path, sizeof g_log_path);
    GetEnvironmentVariableA("QUORVEL_TEST_REFUSE_WINDOW", g_refused_class,
                            sizeof g_refused_class);
    if (g_log_path[0] != '\0') {
      SetWindowsHookExA(WH_CALLWNDPROC, WatchSentMessage, nullptr, GetCurrentThreadId());
    }
    if (g_refused_class[0] != '\0') {
      SetWindowsHookExA(WH_CBT, RefuseCreation, nullptr, GetCurrentThreadId());
    }
  }
} g_watch;

}  // namespace

// The decoder's entry, which the link of the build routes here (--wrap).
extern "C" void __real_jpeg_CreateDecompress(j_decompress_ptr info, int version,
                                             std::size_t size);
extern "C" void __wrap_jpeg_CreateDecompress(j_decompress_ptr info, int version,
                                             std::size_t size) {
  WriteWatchLine("decode\n");
  __real_jpeg_CreateDecompress(info, version, size);
}
