// Helpers of the end-to-end tests: start the real exe in a folder of its own, find its
// windows, drive it with real input and read what it shows.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace e2e {

// The exe builds under test, as Windows paths.
std::string ProgramPath();
std::string TestBuildPath(const char* file_name);

// A new, empty folder for one test; removed with its content when the object goes.
class TempFolder {
 public:
  explicit TempFolder(const std::string& label);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "\\" + name; }

 private:
  std::string path_;
};

class Program {
 public:
  // Copies the exe into the folder under the given name and starts it there.
  Program(const std::string& exe, const TempFolder& folder, const std::string& name);
  ~Program();  // ends the process if a test left it running
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  DWORD process_id() const { return process_.dwProcessId; }
  DWORD thread_id() const { return process_.dwThreadId; }
  HANDLE process() const { return process_.hProcess; }

  // The visible main window, or null when none appeared in time.
  HWND WaitForMainWindow(DWORD timeout_ms = 20000);
  // A message box of the process (dialog class #32770), or null.
  HWND WaitForMessageBox(DWORD timeout_ms = 20000);
  // The exit code, or STILL_ACTIVE when the process did not end in time.
  DWORD WaitForExit(DWORD timeout_ms = 20000);
  bool HasVisibleWindow() const;

 private:
  PROCESS_INFORMATION process_ = {};
};

HWND Child(HWND window, UINT id);
std::string WindowText(HWND window);
std::string ClassName(HWND window);
RECT ScreenRect(HWND window);
RECT RectInParentClient(HWND child);
HWND FocusOf(DWORD thread_id);

// Real input through the system's input queue.
void BringToFront(HWND window);
void PressKey(WORD virtual_key, bool shift = false, bool alt = false, bool ctrl = false);
void TypeText(const std::string& ascii);
void ClickAt(POINT screen_point);
// Waits until the condition holds, pumping nothing; false on timeout.
template <typename Condition>
bool WaitUntil(Condition condition, DWORD timeout_ms = 5000) {
  const DWORD start = GetTickCount();
  while (!condition()) {
    if (GetTickCount() - start > timeout_ms) return false;
    Sleep(20);
  }
  return true;
}
// Lets the program handle what was sent to it.
void Settle(HWND window);

COLORREF ScreenPixel(POINT screen_point);

}  // namespace e2e
