// Stands in for the browser in the end-to-end tests: registered as the http protocol's
// handler in the test prefix, it appends the address it was given, as UTF-8, to the file
// named by QUORVEL_URL_LOG, one line per start. Without that variable it does nothing.
#include <windows.h>

#include <string>

namespace {

std::wstring CommandTail() {
  const wchar_t* line = GetCommandLineW();
  // Skip the program's own name, quoted or not, and the blank after it.
  if (*line == L'"') {
    ++line;
    while (*line != L'\0' && *line != L'"') ++line;
    if (*line == L'"') ++line;
  } else {
    while (*line != L'\0' && *line != L' ' && *line != L'\t') ++line;
  }
  if (*line == L' ' || *line == L'\t') ++line;
  return line;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  wchar_t log_path[MAX_PATH] = {};
  if (GetEnvironmentVariableW(L"QUORVEL_URL_LOG", log_path, MAX_PATH) == 0) return 0;
  const std::wstring tail = CommandTail();
  std::string utf8(static_cast<std::size_t>(tail.size()) * 4 + 1, '\0');
  const int length = WideCharToMultiByte(CP_UTF8, 0, tail.data(), static_cast<int>(tail.size()),
                                         utf8.data(), static_cast<int>(utf8.size()), nullptr,
                                         nullptr);
  utf8.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  utf8 += '\n';
  // Several recorders may start at once: retry while another holds the file.
  for (int attempt = 0; attempt < 200; ++attempt) {
    HANDLE file = CreateFileW(log_path, FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      DWORD written = 0;
      WriteFile(file, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
      CloseHandle(file);
      return 0;
    }
    Sleep(10);
  }
  return 1;
}
