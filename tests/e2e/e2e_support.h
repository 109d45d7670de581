// Helpers of the end-to-end tests: start the real exe in a folder of its own, find its
// windows, drive it with real input and read what it shows.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace e2e {

// The identities of the main window's elements.
inline constexpr UINT kBannerId = 369173121;
inline constexpr UINT kButtonId = 369164291;
inline constexpr UINT kNumberBoxId = 369164290;
inline constexpr DWORD kFatalExitCode = 0xFFFFFFFF;  // -1 as the system reports it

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
  // Starts an exe where it is, in its own folder.
  explicit Program(const std::string& exe_in_place);
  // Starts an exe named by its exact path, in the given current directory.
  Program(const std::wstring& exe_in_place, const std::wstring& current_directory);
  DWORD start_error() const { return start_error_; }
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
  void Start(const std::string& exe, const std::string& folder);
  void Start(const std::wstring& exe, const std::wstring& folder);
  PROCESS_INFORMATION process_ = {};
  DWORD start_error_ = 0;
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
// A point inside the window's close box, where the window's own hit test puts it; -1, -1
// when it has none.
POINT CloseBoxPoint(HWND window);
// Presses the left button at `from`, moves it in steps to `to` and lets go there.
void DragAt(POINT from, POINT to);
// The same drag made by the X server's own pointer, as a user's mouse makes it, where the
// tests run under Wine with xdotool installed; false where there is no such tool.
bool DragThroughTheXServer(POINT from, POINT to);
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
// The screen's pixels inside the rectangle, row by row.
std::vector<COLORREF> CapturePixels(const RECT& screen_rect);
// The share of pixels, 0 to 1, that differ between two captures of the same size.
double DifferingShare(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b);

std::vector<unsigned char> ReadFileBytes(const std::string& path);
std::vector<unsigned char> ReadFileBytes(const std::wstring& path);
// The file's lines, without their line ends; none when it cannot be read.
std::vector<std::string> ReadLines(const std::string& path);
bool FileExists(const std::string& path);
// Sets an environment variable for the processes started while the object lives.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::string& value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_, old_;
  bool had_old_ = false;
};

// A test build copied into a fresh folder as quorvel.exe and started there, with its log
// (QUORVEL_TEST_LOG) in the same folder. Other settings are made before it is made.
class LoggedProgram {
 public:
  LoggedProgram(const char* build_file_name, const std::string& label);
  Program& program() { return program_; }
  std::vector<std::string> Log() const { return ReadLines(log_); }

 private:
  TempFolder folder_;
  std::string log_;
  ScopedEnvironment log_setting_;
  Program program_;
};

// Makes the URL recorder the http protocol's handler until Restore(), which puts the
// prefix's own handler back so that the program opens a real browser outside the tests.
class RecorderRegistration {
 public:
  void Install();
  void Restore();

 private:
  HKEY command_key_ = nullptr;
  bool had_value_ = false;
  std::string old_value_;
};

// Points the user's local application-data folder (FOLDERID_LocalAppData) at the folder
// for the programs started while the object lives, through the user's shell-folder
// setting; the setting as it was comes back when the object goes.
class ScopedLocalAppData {
 public:
  explicit ScopedLocalAppData(const std::string& folder);
  ~ScopedLocalAppData();
  ScopedLocalAppData(const ScopedLocalAppData&) = delete;
  ScopedLocalAppData& operator=(const ScopedLocalAppData&) = delete;

 private:
  HKEY key_ = nullptr;
  DWORD old_type_ = 0;
  std::vector<BYTE> old_;
  bool had_old_ = false;
};

// The text of a message box (its text control carries the id 0xFFFF).
std::string MessageBoxText(HWND box);
// Dismisses a message box with its OK button.
void PressOk(HWND box);
// A Unix path of the build as a Windows path.
std::string WindowsPath(const std::string& unix_path);

// Texts of the ANSI code page (936 here) and their exact UTF-16 and UTF-8 forms.
std::wstring WideFromAnsi(const std::string& ansi);
std::string MultiByteFromWide(const std::wstring& wide, UINT code_page);
std::string Utf8FromAnsi(const std::string& ansi);

// The avatar address the button opens for the number text.
std::string AvatarAddress(const std::string& number_text);

// The start signal's section, full-width "Ziriz-AD" in code page 936.
inline constexpr char kStartSignalSection[] =
    "\xA3\xDA\xA3\xE9\xA3\xF2\xA3\xE9\xA3\xFA\xA3\xAD\xA3\xC1\xA3\xC4";

// A section in the paging file as the other program creates it, its first bytes set to
// 11 22 33 44; with read_only, its access list lets others map it for reading only.
class Section {
 public:
  Section(const char* name, DWORD size, bool read_only = false);
  ~Section();
  Section(const Section&) = delete;
  Section& operator=(const Section&) = delete;
  bool ok() const { return handle_ != nullptr && view_ != nullptr; }
  std::vector<unsigned char> FirstBytes(std::size_t count) const {
    return {view_, view_ + count};
  }
  // The handles to the section that exist in all processes, this one's included.
  unsigned long HandleCount() const;

 private:
  HANDLE handle_ = nullptr;
  unsigned char* view_ = nullptr;
};

}  // namespace e2e
