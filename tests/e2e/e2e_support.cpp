#include "e2e_support.h"

#include <sddl.h>
#include <winternl.h>

#include <cstring>
#include <fstream>
#include <string>

namespace e2e {

namespace {

struct FindData {
  DWORD process_id;
  const char* class_name;
  bool visible_only;
  HWND found;
};

BOOL CALLBACK FindWindowOfProcess(HWND window, LPARAM lparam) {
  auto* data = reinterpret_cast<FindData*>(lparam);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid != data->process_id) return TRUE;
  if (data->visible_only && !IsWindowVisible(window)) return TRUE;
  if (data->class_name != nullptr && ClassName(window) != data->class_name) return TRUE;
  data->found = window;
  return FALSE;
}

HWND FindTopLevel(DWORD pid, const char* class_name, bool visible_only) {
  FindData data = {pid, class_name, visible_only, nullptr};
  EnumWindows(FindWindowOfProcess, reinterpret_cast<LPARAM>(&data));
  return data.found;
}

// By exact paths, so that folders named in characters the code page lacks go too.
void RemoveTree(const std::wstring& path) {
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring full = path + L"\\" + name;
      SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(full);
      } else {
        DeleteFileW(full.c_str());
      }
    } while (FindNextFileW(search, &entry));
    FindClose(search);
  }
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  RemoveDirectoryW(path.c_str());
}

void SendInputs(INPUT* inputs, UINT count) {
  SendInput(count, inputs, sizeof(INPUT));
  Sleep(30);
}

INPUT KeyInput(WORD key, bool up) {
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

// One mouse event at the screen point.
void SendMouse(POINT screen_point, DWORD flags) {
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dx = MulDiv(screen_point.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  input.mi.dy = MulDiv(screen_point.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE;
  SendInputs(&input, 1);
}

}  // namespace

std::wstring WideFromAnsi(const std::string& ansi) {
  std::wstring wide(ansi.size(), L'\0');
  wide.resize(static_cast<std::size_t>(MultiByteToWideChar(
      CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(),
      static_cast<int>(wide.size()))));
  return wide;
}

std::string MultiByteFromWide(const std::wstring& wide, UINT code_page) {
  std::string text(wide.size() * 4, '\0');
  text.resize(static_cast<std::size_t>(WideCharToMultiByte(
      code_page, 0, wide.data(), static_cast<int>(wide.size()), text.data(),
      static_cast<int>(text.size()), nullptr, nullptr)));
  return text;
}

std::string Utf8FromAnsi(const std::string& ansi) {
  return MultiByteFromWide(WideFromAnsi(ansi), CP_UTF8);
}

std::string AvatarAddress(const std::string& n) {
  return "http://" QUORVEL_AVATAR_HOST "/headimg_dl?bs=" + n + "&dst_uin=" + n + "&src_uin=" + n +
         "&fid=" + n + "&spec=100&url_enc=0&referer=bu_interface&term_type=PC";
}

Section::Section(const char* name, DWORD size, bool read_only) {
  SECURITY_ATTRIBUTES security = {sizeof security, nullptr, FALSE};
  if (read_only) {
    // Everyone: query and map for reading (SECTION_QUERY | SECTION_MAP_READ).
    ConvertStringSecurityDescriptorToSecurityDescriptorA("D:(A;;0x5;;;WD)", SDDL_REVISION_1,
                                                         &security.lpSecurityDescriptor,
                                                         nullptr);
  }
  handle_ = CreateFileMappingA(INVALID_HANDLE_VALUE, &security, PAGE_READWRITE, 0, size, name);
  if (security.lpSecurityDescriptor != nullptr) LocalFree(security.lpSecurityDescriptor);
  view_ = static_cast<unsigned char*>(MapViewOfFile(handle_, FILE_MAP_WRITE, 0, 0, 0));
  const unsigned char known[] = {0x11, 0x22, 0x33, 0x44};
  if (view_ != nullptr) memcpy(view_, known, size < 4 ? size : 4);
}

Section::~Section() {
  if (view_ != nullptr) UnmapViewOfFile(view_);
  if (handle_ != nullptr) CloseHandle(handle_);
}

unsigned long Section::HandleCount() const {
  using Query = LONG(WINAPI*)(HANDLE, OBJECT_INFORMATION_CLASS, PVOID, ULONG, PULONG);
  const auto query = reinterpret_cast<Query>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryObject")));
  PUBLIC_OBJECT_BASIC_INFORMATION info = {};
  ULONG length = 0;
  if (query == nullptr ||
      query(handle_, ObjectBasicInformation, &info, sizeof info, &length) != 0) {
    return 0;
  }
  return info.HandleCount;
}

std::string WindowsPath(const std::string& unix_path) {
  std::string path = "Z:" + unix_path;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

std::string ProgramPath() { return WindowsPath(QUORVEL_EXE); }

std::string TestBuildPath(const char* file_name) {
  return WindowsPath(std::string(QUORVEL_TEST_BUILDS) + "/" + file_name);
}

TempFolder::TempFolder(const std::string& label) {
  char base[MAX_PATH] = {};
  GetTempPathA(sizeof base, base);
  static unsigned counter = 0;
  path_ = std::string(base) + "quorvel-" + label + "-" + std::to_string(GetCurrentProcessId()) +
          "-" + std::to_string(++counter);
  RemoveTree(WideFromAnsi(path_));
  CreateDirectoryA(path_.c_str(), nullptr);
}

TempFolder::~TempFolder() { RemoveTree(WideFromAnsi(path_)); }

Program::Program(const std::string& exe, const TempFolder& folder, const std::string& name) {
  const std::string target = folder.File(name);
  CopyFileA(exe.c_str(), target.c_str(), FALSE);
  Start(target, folder.path());
}

Program::Program(const std::string& exe_in_place) {
  Start(exe_in_place, exe_in_place.substr(0, exe_in_place.find_last_of('\\')));
}

Program::Program(const std::wstring& exe_in_place, const std::wstring& current_directory) {
  Start(exe_in_place, current_directory);
}

void Program::Start(const std::string& exe, const std::string& folder) {
  Start(WideFromAnsi(exe), WideFromAnsi(folder));
}

void Program::Start(const std::wstring& exe, const std::wstring& folder) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  std::wstring command = L"\"" + exe + L"\"";
  if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.c_str(), &startup, &process_)) {
    start_error_ = GetLastError();
  }
}

Program::~Program() {
  if (process_.hProcess != nullptr) {
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(process_.hProcess, 99);
      WaitForSingleObject(process_.hProcess, 5000);
    }
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
  }
}

HWND Program::WaitForMainWindow(DWORD timeout_ms) {
  HWND found = nullptr;
  WaitUntil([&] {
    found = FindTopLevel(process_.dwProcessId, "QuorvelMainWindow", true);
    return found != nullptr || WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0;
  }, timeout_ms);
  if (found != nullptr) WaitForInputIdle(process_.hProcess, 5000);
  return found;
}

HWND Program::WaitForMessageBox(DWORD timeout_ms) {
  HWND found = nullptr;
  WaitUntil([&] {
    found = FindTopLevel(process_.dwProcessId, "#32770", true);
    return found != nullptr || WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0;
  }, timeout_ms);
  return found;
}

DWORD Program::WaitForExit(DWORD timeout_ms) {
  if (process_.hProcess == nullptr) return STILL_ACTIVE;
  WaitForSingleObject(process_.hProcess, timeout_ms);
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(process_.hProcess, &code);
  return code;
}

bool Program::HasVisibleWindow() const {
  return FindTopLevel(process_.dwProcessId, nullptr, true) != nullptr;
}

HWND Child(HWND window, UINT id) { return GetDlgItem(window, static_cast<int>(id)); }

std::string WindowText(HWND window) {
  // WM_GETTEXT reaches the control itself; GetWindowText of another process's window
  // returns only the name given at creation.
  char text[4096] = {};
  DWORD_PTR copied = 0;
  SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                      SMTO_NORMAL, 5000, &copied);
  return text;
}

std::string ClassName(HWND window) {
  char name[256] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

RECT ScreenRect(HWND window) {
  RECT rect = {};
  GetWindowRect(window, &rect);
  return rect;
}

RECT RectInParentClient(HWND child) {
  RECT rect = ScreenRect(child);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

HWND FocusOf(DWORD thread_id) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(thread_id, &info)) return nullptr;
  return info.hwndFocus;
}

void BringToFront(HWND window) {
  SetForegroundWindow(window);
  Settle(window);
}

void PressKey(WORD virtual_key, bool shift, bool alt, bool ctrl) {
  INPUT inputs[8];
  UINT count = 0;
  if (ctrl) inputs[count++] = KeyInput(VK_CONTROL, false);
  if (alt) inputs[count++] = KeyInput(VK_MENU, false);
  if (shift) inputs[count++] = KeyInput(VK_SHIFT, false);
  inputs[count++] = KeyInput(virtual_key, false);
  inputs[count++] = KeyInput(virtual_key, true);
  if (shift) inputs[count++] = KeyInput(VK_SHIFT, true);
  if (alt) inputs[count++] = KeyInput(VK_MENU, true);
  if (ctrl) inputs[count++] = KeyInput(VK_CONTROL, true);
  SendInputs(inputs, count);
}

void TypeText(const std::string& ascii) {
  for (char c : ascii) {
    const SHORT mapped = VkKeyScanA(c);
    PressKey(LOBYTE(mapped), (HIBYTE(mapped) & 1) != 0);
  }
}

void ClickAt(POINT screen_point) {
  SendMouse(screen_point, MOUSEEVENTF_MOVE);
  SendMouse(screen_point, MOUSEEVENTF_LEFTDOWN);
  SendMouse(screen_point, MOUSEEVENTF_LEFTUP);
}

void DragAt(POINT from, POINT to) {
  SendMouse(from, MOUSEEVENTF_MOVE);
  SendMouse(from, MOUSEEVENTF_LEFTDOWN);
  constexpr int kSteps = 10;
  for (int step = 1; step <= kSteps; ++step) {
    SendMouse({from.x + (to.x - from.x) * step / kSteps, from.y + (to.y - from.y) * step / kSteps},
              MOUSEEVENTF_MOVE);
  }
  SendMouse(to, MOUSEEVENTF_LEFTUP);
}

bool DragThroughTheXServer(POINT from, POINT to) {
  const std::string tool = "Z:\\usr\\bin\\xdotool";
  if (GetFileAttributesA(tool.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
  auto at = [](POINT p) { return " mousemove " + std::to_string(p.x) + " " + std::to_string(p.y); };
  std::string command = tool + at(from) + " sleep 0.1 mousedown 1";
  constexpr int kSteps = 10;
  for (int step = 1; step <= kSteps; ++step) {
    command += " sleep 0.03" + at({from.x + (to.x - from.x) * step / kSteps,
                                   from.y + (to.y - from.y) * step / kSteps});
  }
  command += " sleep 0.1 mouseup 1";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // A Unix program gives no handle to wait on: wait for the pointer to arrive, then for the
  // button to be let go.
  WaitUntil([&] {
    POINT now = {};
    GetCursorPos(&now);
    return now.x == to.x && now.y == to.y;
  });
  Sleep(500);
  return true;
}

POINT CloseBoxPoint(HWND window) {
  const RECT outer = ScreenRect(window);
  for (int y = outer.top + 1; y < outer.top + 40; ++y) {
    for (int x = outer.right - 2; x > outer.right - 60; --x) {
      if (SendMessageA(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE) {
        return {x - 4, y + 4};
      }
    }
  }
  return {-1, -1};
}

void Settle(HWND window) {
  // A message sent to the window returns only once its thread has handled what came before.
  DWORD_PTR result = 0;
  SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result);
  Sleep(50);
  SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result);
}

COLORREF ScreenPixel(POINT screen_point) {
  HDC screen = GetDC(nullptr);
  const COLORREF colour = GetPixel(screen, screen_point.x, screen_point.y);
  ReleaseDC(nullptr, screen);
  return colour;
}

std::vector<COLORREF> CapturePixels(const RECT& rect) {
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  std::vector<COLORREF> pixels;
  if (width <= 0 || height <= 0) return pixels;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  GdiFlush();
  const auto* words = static_cast<const DWORD*>(bits);
  pixels.assign(words, words + static_cast<std::size_t>(width) * height);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  for (COLORREF& p : pixels) p &= 0xFFFFFF;
  return pixels;
}

double DifferingShare(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) {
  if (a.size() != b.size() || a.empty()) return 1.0;
  std::size_t differing = 0;
  for (std::size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i];
  return static_cast<double>(differing) / static_cast<double>(a.size());
}

std::vector<unsigned char> ReadFileBytes(const std::string& path) {
  return ReadFileBytes(WideFromAnsi(path));
}

std::vector<unsigned char> ReadFileBytes(const std::wstring& path) {
  std::vector<unsigned char> bytes;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  bytes.resize(GetFileSize(file, nullptr));
  DWORD read = 0;
  ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
  bytes.resize(read);
  CloseHandle(file);
  return bytes;
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

bool FileExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

ScopedEnvironment::ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
  char old[32768];
  const DWORD length = GetEnvironmentVariableA(name, old, sizeof old);
  had_old_ = length > 0 && length < sizeof old;
  if (had_old_) old_ = old;
  SetEnvironmentVariableA(name, value.c_str());
}

ScopedEnvironment::~ScopedEnvironment() {
  SetEnvironmentVariableA(name_.c_str(), had_old_ ? old_.c_str() : nullptr);
}

LoggedProgram::LoggedProgram(const char* build_file_name, const std::string& label)
    : folder_(label),
      log_(folder_.File("log.txt")),
      log_setting_("QUORVEL_TEST_LOG", log_),
      program_(TestBuildPath(build_file_name), folder_, "quorvel.exe") {}

void RecorderRegistration::Install() {
  RegCreateKeyExA(HKEY_CLASSES_ROOT, "http\\shell\\open\\command", 0, nullptr, 0,
                  KEY_ALL_ACCESS, nullptr, &command_key_, nullptr);
  char old[1024] = {};
  DWORD size = sizeof old;
  had_value_ = RegQueryValueExA(command_key_, nullptr, nullptr, nullptr,
                                reinterpret_cast<BYTE*>(old), &size) == ERROR_SUCCESS;
  old_value_ = old;
  const std::string command = "\"" + TestBuildPath("url_recorder.exe") + "\" %1";
  RegSetValueExA(command_key_, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                 static_cast<DWORD>(command.size() + 1));
  // A DDE conversation would bypass the command line.
  RegDeleteKeyA(HKEY_CLASSES_ROOT, "http\\shell\\open\\ddeexec\\Application");
  RegDeleteKeyA(HKEY_CLASSES_ROOT, "http\\shell\\open\\ddeexec\\Topic");
  RegDeleteKeyA(HKEY_CLASSES_ROOT, "http\\shell\\open\\ddeexec");
}

void RecorderRegistration::Restore() {
  if (had_value_) {
    RegSetValueExA(command_key_, nullptr, 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(old_value_.c_str()),
                   static_cast<DWORD>(old_value_.size() + 1));
  } else {
    RegDeleteValueA(command_key_, nullptr);
  }
  RegCloseKey(command_key_);
}

namespace {
const char kUserShellFolders[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
const char kLocalAppDataValue[] = "Local AppData";
}  // namespace

ScopedLocalAppData::ScopedLocalAppData(const std::string& folder) {
  RegCreateKeyExA(HKEY_CURRENT_USER, kUserShellFolders, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                  &key_, nullptr);
  DWORD size = 0;
  had_old_ = RegQueryValueExA(key_, kLocalAppDataValue, nullptr, &old_type_, nullptr, &size) ==
             ERROR_SUCCESS;
  if (had_old_) {
    old_.resize(size);
    RegQueryValueExA(key_, kLocalAppDataValue, nullptr, &old_type_, old_.data(), &size);
  }
  RegSetValueExA(key_, kLocalAppDataValue, 0, REG_EXPAND_SZ,
                 reinterpret_cast<const BYTE*>(folder.c_str()),
                 static_cast<DWORD>(folder.size() + 1));
}

ScopedLocalAppData::~ScopedLocalAppData() {
  if (had_old_) {
    RegSetValueExA(key_, kLocalAppDataValue, 0, old_type_, old_.data(),
                   static_cast<DWORD>(old_.size()));
  } else {
    RegDeleteValueA(key_, kLocalAppDataValue);
  }
  RegCloseKey(key_);
}

std::string MessageBoxText(HWND box) {
  char text[4096] = {};
  GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
  return text;
}

void PressOk(HWND box) { PostMessageA(box, WM_COMMAND, IDOK, 0); }

}  // namespace e2e
