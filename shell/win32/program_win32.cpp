// Start-up, message loop and shutdown of the program's only thread.
#include "shell/win32/program_win32.h"

#include <windows.h>
#include <ole2.h>

#include "shell/fatal_error_text.h"
#include "shell/path_split.h"
#include "shell/win32/wide_text_win32.h"
#include "skin/win32/outside_functions_win32.h"
#include "ui/win32/main_window_win32.h"

namespace quorvel {

namespace {

struct ShellState {
  Text run_directory;
  Text executable_name;
  std::u16string exact_run_directory;
  bool com_started = false;
  bool loop_entered = false;
};

ShellState& State() {
  static ShellState state;
  return state;
}

// The lead-byte rule of the code page the system uses for ANSI texts.
bool IsSystemLeadByte(unsigned char byte) { return IsDBCSLeadByte(byte) != FALSE; }

}  // namespace

void PrepareProcess() {
  ShellState& state = State();
  OleInitialize(nullptr);  // failure is not fatal: only the browser opener needs COM
  state.com_started = true;

  char path[kModulePathBufferSize] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  const std::string_view full(path, length < sizeof path ? length : sizeof path - 1);
  ExecutablePath split = SplitExecutablePath(CutToModulePathBuffer(full), IsSystemLeadByte);
  state.run_directory = std::move(split.run_directory);
  state.executable_name = std::move(split.executable_name);

  // The file-system work goes by the exact path. Should the system not give it, the ANSI
  // directory stands in, as good as it is.
  const std::u16string exact_path = ReadGrowing(
      [](char16_t* buffer, std::size_t size) -> std::size_t {
        return GetModuleFileNameW(nullptr, reinterpret_cast<wchar_t*>(buffer),
                                  static_cast<DWORD>(size));
      },
      kModulePathBufferSize, kLongestExactPath);
  state.exact_run_directory = exact_path.empty() ? Utf16FromAnsi(state.run_directory)
                                                 : std::u16string(ExactRunDirectory(exact_path));

  const std::u16string directory = CurrentDirectoryForm(state.exact_run_directory);
  if (!directory.empty()) SetCurrentDirectoryW(WidePointer(directory));
}

Text GetRunDirectory() { return State().run_directory; }
const std::u16string& GetExactRunDirectory() { return State().exact_run_directory; }
Text GetExecutableName() { return State().executable_name; }

void RunMessageLoop() {
  State().loop_entered = true;
  if (!MainWindowExists()) return;
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (PreTranslateMainWindowMessage(message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

void OnProgramWindowDestroyed() {
  if (!MainWindowExists() && State().loop_entered) PostQuitMessage(0);
}

void Shutdown() {
  ReleaseOutsideLibraries();
  ShellState& state = State();
  if (state.com_started) {
    OleUninitialize();
    state.com_started = false;
  }
}

void ReportFatalError(std::string_view message, std::int32_t code) {
  const BoundedText text = FormatFatalErrorText(message, code);
  MessageBoxA(nullptr, text.c_str(), kFatalErrorCaption, MB_OK | MB_ICONERROR);
  Shutdown();
  ExitProcess(static_cast<UINT>(-1));
}

}  // namespace quorvel
