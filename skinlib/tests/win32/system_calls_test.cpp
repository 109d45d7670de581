// The library against what Windows documents of the calls it makes, where Wine does less:
// SetWindowTheme sends WM_THEMECHANGED before it returns, the DWM's frame policy is lost
// with a change of theme or composition, message-only windows, and where system
// libraries are loaded from.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "test_window.h"
#include "tests/trace_label.h"

namespace qskin::test {
namespace {

// Points one import of a loaded module at another function while it lives.
class ImportPatch {
 public:
  ImportPatch(HMODULE module, const char* library, const char* name, void* replacement)
      : module_(module), library_(library), name_(name),
        original_(replace_import(module, library, name, replacement)) {}
  ~ImportPatch() {
    if (original_ != nullptr) replace_import(module_, library_, name_, original_);
  }
  ImportPatch(const ImportPatch&) = delete;
  ImportPatch& operator=(const ImportPatch&) = delete;
  bool active() const { return original_ != nullptr; }
  void* original() const { return original_; }

 private:
  HMODULE module_;
  const char* library_;
  const char* name_;
  void* original_;
};

// SetWindowTheme and DwmSetWindowAttribute as Windows documents them, handed to the
// library through its look-up of them, recording what it asks for.
constexpr int kDeepest = 8;  // nesting at which the stand-in stops sending: a recursion
constexpr HRESULT kCompositionDisabled = HRESULT(0x80263001L);  // DWM_E_COMPOSITIONDISABLED

// What SetWindowTheme left a window associated with.
enum Association { kNoAssociation, kEmptyAssociation, kOtherAssociation };

struct System {
  std::map<HWND, int> theme_calls;  // SetWindowTheme calls per window
  std::map<HWND, Association> association;  // none until SetWindowTheme is called
  std::map<HWND, int> policy;       // DWMWA_NCRENDERING_POLICY per window; 0 is the default
  bool composition = true;
  int nesting = 0, deepest = 0;     // of SetWindowTheme calls
  bool recursed = false;
  int message_nesting = 0, deepest_message = 0;  // of theme and composition messages
  std::vector<std::wstring> loaded;  // what the library asked the loader for
  FARPROC(WINAPI* get_proc)(HMODULE, LPCSTR) = nullptr;
  HMODULE(WINAPI* load_w)(LPCWSTR) = nullptr;
  HMODULE(WINAPI* load_ex_w)(LPCWSTR, HANDLE, DWORD) = nullptr;
  HMODULE(WINAPI* load_a)(LPCSTR) = nullptr;
  HMODULE(WINAPI* load_ex_a)(LPCSTR, HANDLE, DWORD) = nullptr;
};
System g_system;

HRESULT WINAPI documented_set_window_theme(HWND hwnd, LPCWSTR app, LPCWSTR ids) {
  ++g_system.theme_calls[hwnd];
  // Null names remove the association; empty ones keep visual styles off the window.
  const bool empty = app != nullptr && ids != nullptr && app[0] == 0 && ids[0] == 0;
  g_system.association[hwnd] = app == nullptr && ids == nullptr ? kNoAssociation
                               : empty                          ? kEmptyAssociation
                                                                : kOtherAssociation;
  if (g_system.nesting >= kDeepest) {
    g_system.recursed = true;
    return S_OK;
  }
  ++g_system.nesting;
  if (g_system.nesting > g_system.deepest) g_system.deepest = g_system.nesting;
  using Fn = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
  auto real = reinterpret_cast<Fn>(reinterpret_cast<void*>(
      g_system.get_proc(GetModuleHandleW(L"uxtheme.dll"), "SetWindowTheme")));
  const HRESULT r = real != nullptr ? real(hwnd, app, ids) : S_OK;
  // "The window is sent a WM_THEMECHANGED message at the end of a SetWindowTheme call."
  SendMessageW(hwnd, WM_THEMECHANGED, 0, 0);
  --g_system.nesting;
  return r;
}

HRESULT WINAPI documented_dwm_set_attribute(HWND hwnd, DWORD attribute, LPCVOID value, DWORD size) {
  if (!g_system.composition) return kCompositionDisabled;
  if (attribute != 2 || size != sizeof(int)) return E_INVALIDARG;
  const int policy = *static_cast<const int*>(value);
  const bool changed = g_system.policy[hwnd] != policy;
  g_system.policy[hwnd] = policy;
  if (changed) SendMessageW(hwnd, WM_DWMNCRENDERINGCHANGED, policy != 1, 0);
  return S_OK;
}

FARPROC WINAPI looking_up(HMODULE module, LPCSTR name) {
  if (HIWORD(reinterpret_cast<std::uintptr_t>(name)) != 0) {
    if (std::strcmp(name, "SetWindowTheme") == 0)
      return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&documented_set_window_theme));
    if (std::strcmp(name, "DwmSetWindowAttribute") == 0)
      return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&documented_dwm_set_attribute));
  }
  return g_system.get_proc(module, name);
}

std::wstring widen(LPCSTR name) { return name != nullptr ? std::wstring(name, name + std::strlen(name)) : L""; }

HMODULE WINAPI recording_load_w(LPCWSTR name) {
  g_system.loaded.push_back(name != nullptr ? name : L"");
  return g_system.load_w(name);
}
HMODULE WINAPI recording_load_ex_w(LPCWSTR name, HANDLE file, DWORD flags) {
  g_system.loaded.push_back(name != nullptr ? name : L"");
  return g_system.load_ex_w(name, file, flags);
}
HMODULE WINAPI recording_load_a(LPCSTR name) {
  g_system.loaded.push_back(widen(name));
  return g_system.load_a(name);
}
HMODULE WINAPI recording_load_ex_a(LPCSTR name, HANDLE file, DWORD flags) {
  g_system.loaded.push_back(widen(name));
  return g_system.load_ex_a(name, file, flags);
}

bool theme_message(UINT msg) { return msg == WM_THEMECHANGED || msg == WM_DWMCOMPOSITIONCHANGED; }

LRESULT CALLBACK before_procedure(int code, WPARAM wp, LPARAM lp) {
  if (code == HC_ACTION && theme_message(reinterpret_cast<const CWPSTRUCT*>(lp)->message)) {
    ++g_system.message_nesting;
    if (g_system.message_nesting > g_system.deepest_message) g_system.deepest_message = g_system.message_nesting;
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}

LRESULT CALLBACK after_procedure(int code, WPARAM wp, LPARAM lp) {
  if (code == HC_ACTION && theme_message(reinterpret_cast<const CWPRETSTRUCT*>(lp)->message))
    --g_system.message_nesting;
  return CallNextHookEx(nullptr, code, wp, lp);
}

// The documented behaviour for the library on this thread while it lives.
class DocumentedSystem {
 public:
  DocumentedSystem()
      : patch_(dll().module, "KERNEL32.dll", "GetProcAddress", reinterpret_cast<void*>(&looking_up)),
        load_w_(dll().module, "KERNEL32.dll", "LoadLibraryW", reinterpret_cast<void*>(&recording_load_w)),
        load_ex_w_(dll().module, "KERNEL32.dll", "LoadLibraryExW", reinterpret_cast<void*>(&recording_load_ex_w)),
        load_a_(dll().module, "KERNEL32.dll", "LoadLibraryA", reinterpret_cast<void*>(&recording_load_a)),
        load_ex_a_(dll().module, "KERNEL32.dll", "LoadLibraryExA", reinterpret_cast<void*>(&recording_load_ex_a)) {
    g_system = System{};
    g_system.get_proc = reinterpret_cast<decltype(g_system.get_proc)>(patch_.original());
    g_system.load_w = reinterpret_cast<decltype(g_system.load_w)>(load_w_.original());
    g_system.load_ex_w = reinterpret_cast<decltype(g_system.load_ex_w)>(load_ex_w_.original());
    g_system.load_a = reinterpret_cast<decltype(g_system.load_a)>(load_a_.original());
    g_system.load_ex_a = reinterpret_cast<decltype(g_system.load_ex_a)>(load_ex_a_.original());
    before_ = SetWindowsHookExW(WH_CALLWNDPROC, before_procedure, nullptr, GetCurrentThreadId());
    after_ = SetWindowsHookExW(WH_CALLWNDPROCRET, after_procedure, nullptr, GetCurrentThreadId());
  }
  ~DocumentedSystem() {
    UnhookWindowsHookEx(before_);
    UnhookWindowsHookEx(after_);
  }
  bool ready() const { return patch_.active() && before_ != nullptr && after_ != nullptr; }

 private:
  ImportPatch patch_, load_w_, load_ex_w_, load_a_, load_ex_a_;
  HHOOK before_ = nullptr, after_ = nullptr;
};

bool attach(int skin) {
  const auto bytes = read_skin(skin);
  return dll().attach(bytes.data(), int(bytes.size()), "", 0, 0, 0) == 1;
}

// A change of visual style: the system drops the DWM policy and tells every window.
void theme_change(HWND hwnd) {
  g_system.policy[hwnd] = 0;
  SendMessageW(hwnd, WM_THEMECHANGED, 0, 0);
}

// Composition switched on or off (Windows 7): the policy is gone either way.
void composition(HWND hwnd, bool on) {
  g_system.composition = on;
  g_system.policy[hwnd] = 0;
  SendMessageW(hwnd, WM_DWMCOMPOSITIONCHANGED, 0, 0);
}

struct Step {
  const char* what;
  // Does the step and returns the window to look at.
  std::function<HWND(HWND existing)> run;
  int theme_calls;  // SetWindowTheme calls the step makes for that window
};

TEST(DocumentedSystem, AttachThemeAndCompositionChangesEachNestOnceAndKeepTheSkin) {
  const Step steps[] = {
      {"attach", [](HWND w) { return attach(9) ? w : nullptr; }, 1},
      {"theme change", [](HWND w) { theme_change(w); return w; }, 0},
      {"composition off", [](HWND w) { composition(w, false); return w; }, 0},
      {"composition on", [](HWND w) { composition(w, true); return w; }, 0},
      {"another skin", [](HWND w) { return attach(11) && attach(9) ? w : nullptr; }, 0},
      {"window made after the attach",
       [](HWND) { return make_program_window(240, 420, "Later").main; }, 1},
  };
  Theme t;
  ASSERT_TRUE(theme_of(9, t));
  const Rgb outline = t.colour[frame_outline];
  release(t);
  on_fresh_thread([&] {
    DocumentedSystem system;
    ASSERT_TRUE(system.ready());
    ProgramWindow w = make_program_window();
    HWND later = nullptr;
    for (const Step& step : steps) {
      QUORVEL_TRACE(step.what);
      g_system.theme_calls.clear();
      g_system.deepest = g_system.deepest_message = 0;
      g_system.recursed = false;
      const HWND target = step.run(w.main);
      ASSERT_NE(target, nullptr);
      if (target != w.main) later = target;
      pump(150);
      EXPECT_FALSE(g_system.recursed);
      EXPECT_LE(g_system.deepest, 1);
      EXPECT_LE(g_system.deepest_message, 1);
      EXPECT_EQ(g_system.theme_calls[target], step.theme_calls);
      if (g_system.composition) {
        EXPECT_EQ(g_system.policy[target], 1) << "DWMNCRP_DISABLED";
      }
      // Still skinned: the skin's region and its outline.
      HRGN rgn = CreateRectRgn(0, 0, 0, 0);
      EXPECT_NE(GetWindowRgn(target, rgn), ERROR);
      DeleteObject(rgn);
      const Pixels p = screen_of(target);
      EXPECT_LE(colour_distance(rgb_of(p.at(p.w / 2, 0)), outline), 2);
    }
    if (later != nullptr) DestroyWindow(later);
    DestroyWindow(w.main);
  });
  // dwmapi and uxtheme, each by its full path in the system directory, and nothing else.
  wchar_t system[MAX_PATH];
  const UINT n = GetSystemDirectoryW(system, MAX_PATH);
  ASSERT_GT(n, 0u);
  const std::wstring dwmapi = std::wstring(system) + L"\\dwmapi.dll";
  const std::wstring uxtheme = std::wstring(system) + L"\\uxtheme.dll";
  bool asked_dwmapi = false, asked_uxtheme = false;
  for (const std::wstring& name : g_system.loaded) {
    const bool is_dwmapi = lstrcmpiW(name.c_str(), dwmapi.c_str()) == 0;
    const bool is_uxtheme = lstrcmpiW(name.c_str(), uxtheme.c_str()) == 0;
    EXPECT_TRUE(is_dwmapi || is_uxtheme) << std::string(name.begin(), name.end());
    asked_dwmapi |= is_dwmapi;
    asked_uxtheme |= is_uxtheme;
  }
  EXPECT_TRUE(asked_dwmapi);
  EXPECT_TRUE(asked_uxtheme);
}

// High contrast as the test sets it; every other setting is the system's.
bool g_high_contrast = false;
BOOL(WINAPI* g_settings)(UINT, UINT, PVOID, UINT) = nullptr;

BOOL WINAPI settings_with_high_contrast(UINT action, UINT param, PVOID value, UINT flags) {
  if (action != SPI_GETHIGHCONTRAST || value == nullptr) return g_settings(action, param, value, flags);
  static_cast<HIGHCONTRASTW*>(value)->dwFlags = g_high_contrast ? HCF_HIGHCONTRASTON : 0;
  return TRUE;
}

void switch_high_contrast(HWND hwnd, bool on) {
  g_high_contrast = on;
  SendMessageW(hwnd, WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
}

// While the skin stands aside the frame is the system's: no association and the policy
// that the window's style asks for (the high-contrast frame and its shadow), through theme
// and composition changes and for a window made meanwhile; stepping back in takes both
// windows again. Each switch sets the theme once per window, nesting at most once.
TEST(DocumentedSystem, StandingAsideHandsTheFrameToTheSystemAndTheReturnTakesItBack) {
  on_fresh_thread([&] {
    DocumentedSystem system;
    ASSERT_TRUE(system.ready());
    ImportPatch settings(dll().module, "user32.dll", "SystemParametersInfoW",
                         reinterpret_cast<void*>(&settings_with_high_contrast));
    ASSERT_TRUE(settings.active());
    g_settings = reinterpret_cast<decltype(g_settings)>(settings.original());
    g_high_contrast = false;
    ProgramWindow w = make_program_window();
    ASSERT_TRUE(attach(9));
    pump(100);
    EXPECT_EQ(g_system.association[w.main], kEmptyAssociation);
    EXPECT_EQ(g_system.policy[w.main], 1) << "DWMNCRP_DISABLED";

    g_system.theme_calls.clear();
    g_system.deepest = g_system.deepest_message = 0;
    switch_high_contrast(w.main, true);
    pump(100);
    ASSERT_FALSE(has_region(w.main));
    EXPECT_EQ(g_system.theme_calls[w.main], 1);
    EXPECT_EQ(g_system.association[w.main], kNoAssociation);
    EXPECT_EQ(g_system.policy[w.main], 0) << "DWMNCRP_USEWINDOWSTYLE";
    theme_change(w.main);
    composition(w.main, false);
    composition(w.main, true);
    const HWND later = make_program_window(240, 420, "Later").main;
    pump(100);
    for (HWND h : {w.main, later}) {
      EXPECT_EQ(g_system.association[h], kNoAssociation);
      EXPECT_EQ(g_system.policy[h], 0) << "DWMNCRP_USEWINDOWSTYLE";
    }
    EXPECT_EQ(g_system.theme_calls[w.main], 1) << "nothing more while aside";
    EXPECT_EQ(g_system.theme_calls[later], 0);

    g_system.theme_calls.clear();
    switch_high_contrast(w.main, false);
    pump(100);
    for (HWND h : {w.main, later}) {
      EXPECT_TRUE(has_region(h));
      EXPECT_EQ(g_system.theme_calls[h], 1);
      EXPECT_EQ(g_system.association[h], kEmptyAssociation);
      EXPECT_EQ(g_system.policy[h], 1) << "DWMNCRP_DISABLED";
    }
    EXPECT_FALSE(g_system.recursed);
    EXPECT_LE(g_system.deepest, 1);
    EXPECT_LE(g_system.deepest_message, 1);
    DestroyWindow(later);
    DestroyWindow(w.main);
  });
}

// Which thread did what the library does to a window when it refreshes it: its region,
// then its redraw, the refresh's last step.
struct Refreshes {
  struct Seen {
    HWND window;
    DWORD thread;  // the calling thread
    bool redraw;
  };
  CRITICAL_SECTION lock;
  std::vector<Seen> seen;
  BOOL(WINAPI* redraw)(HWND, const RECT*, HRGN, UINT) = nullptr;
  int(WINAPI* set_region)(HWND, HRGN, BOOL) = nullptr;
  void note(HWND hwnd, bool is_redraw) {
    EnterCriticalSection(&lock);
    seen.push_back(Seen{hwnd, GetCurrentThreadId(), is_redraw});
    LeaveCriticalSection(&lock);
  }
  // Whether the window's redraw was seen, and everything for it on the thread that owns it.
  bool redrawn(HWND hwnd, bool& on_owner) {
    EnterCriticalSection(&lock);
    bool any = false;
    on_owner = true;
    for (const Seen& s : seen) {
      if (s.window != hwnd) continue;
      any |= s.redraw;
      on_owner &= s.thread == GetWindowThreadProcessId(hwnd, nullptr);
    }
    LeaveCriticalSection(&lock);
    return any;
  }
};
Refreshes g_refreshes;

BOOL WINAPI noting_redraw(HWND hwnd, const RECT* rect, HRGN rgn, UINT flags) {
  g_refreshes.note(hwnd, true);
  return g_refreshes.redraw(hwnd, rect, rgn, flags);
}

int WINAPI noting_set_region(HWND hwnd, HRGN rgn, BOOL redraw) {
  g_refreshes.note(hwnd, false);
  return g_refreshes.set_region(hwnd, rgn, redraw);
}

// Two threads attach, each with its window; a change of settings heard by the first
// window refreshes both, each on the thread that owns it, and the second thread's window
// steps aside and back like the first.
TEST(OtherThreads, EachWindowIsRefreshedOnItsOwnThread) {
  InitializeCriticalSection(&g_refreshes.lock);
  ImportPatch settings(dll().module, "user32.dll", "SystemParametersInfoW",
                       reinterpret_cast<void*>(&settings_with_high_contrast));
  ImportPatch redraw(dll().module, "user32.dll", "RedrawWindow", reinterpret_cast<void*>(&noting_redraw));
  ImportPatch region(dll().module, "user32.dll", "SetWindowRgn", reinterpret_cast<void*>(&noting_set_region));
  ASSERT_TRUE(settings.active() && redraw.active() && region.active());
  g_settings = reinterpret_cast<decltype(g_settings)>(settings.original());
  g_refreshes.redraw = reinterpret_cast<decltype(g_refreshes.redraw)>(redraw.original());
  g_refreshes.set_region = reinterpret_cast<decltype(g_refreshes.set_region)>(region.original());
  g_high_contrast = false;

  HANDLE second_ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE second_done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HWND second_window = nullptr;
  std::thread second([&] {
    const bool attached = attach(9);
    second_window = make_program_window(240, 420, "Second").main;
    if (!attached) second_window = nullptr;
    SetEvent(second_ready);
    while (MsgWaitForMultipleObjects(1, &second_done, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0)
      pump(0);
    if (second_window != nullptr) DestroyWindow(second_window);
  });
  WaitForSingleObject(second_ready, INFINITE);
  on_fresh_thread([&] {
    ASSERT_NE(second_window, nullptr);
    ProgramWindow w = make_program_window();
    ASSERT_TRUE(attach(9));
    pump(100);
    for (const bool on : {true, false}) {
      QUORVEL_TRACE(on ? "switched on" : "switched off");
      EnterCriticalSection(&g_refreshes.lock);
      g_refreshes.seen.clear();
      LeaveCriticalSection(&g_refreshes.lock);
      switch_high_contrast(w.main, on);
      // The other thread's refresh is not waited for: look until it is seen.
      bool first_on_owner = false, second_on_owner = false;
      const DWORD deadline = GetTickCount() + 10000;
      while (!g_refreshes.redrawn(second_window, second_on_owner) && GetTickCount() < deadline) pump(20);
      EXPECT_TRUE(g_refreshes.redrawn(w.main, first_on_owner));
      EXPECT_TRUE(first_on_owner);
      EXPECT_TRUE(g_refreshes.redrawn(second_window, second_on_owner));
      EXPECT_TRUE(second_on_owner);
      EXPECT_EQ(has_region(second_window), !on);
    }
    DestroyWindow(w.main);
  });
  SetEvent(second_done);
  second.join();
  CloseHandle(second_ready);
  CloseHandle(second_done);
  DeleteCriticalSection(&g_refreshes.lock);
}

// Message-only windows are never shown: whatever their style, the skin leaves them alone.
LRESULT CALLBACK message_only_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return DefWindowProcA(hwnd, msg, wp, lp);
}

HWND make_captioned(HWND parent) {
  static const ATOM cls = [] {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = message_only_proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "QvTestMessageOnly";
    return RegisterClassA(&wc);
  }();
  (void)cls;
  return CreateWindowExA(0, "QvTestMessageOnly", "Quorvel", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU,
                         0, 0, 200, 100, parent, nullptr, GetModuleHandleA(nullptr), nullptr);
}

bool subclassed(HWND hwnd) {
  return reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC)) != message_only_proc;
}

TEST(MessageOnlyWindows, AreNotSkinnedMadeBeforeOrAfterTheAttach) {
  on_fresh_thread([&] {
    const HWND before = make_captioned(HWND_MESSAGE);
    const HWND shown_before = make_captioned(nullptr);
    ASSERT_NE(before, nullptr);
    ASSERT_TRUE(attach(9));
    const HWND after = make_captioned(HWND_MESSAGE);
    const HWND shown_after = make_captioned(nullptr);
    ASSERT_NE(after, nullptr);
    EXPECT_FALSE(subclassed(before));
    EXPECT_FALSE(subclassed(after));
    // The same window with the desktop as its parent is skinned, before and after.
    EXPECT_TRUE(subclassed(shown_before));
    EXPECT_TRUE(subclassed(shown_after));
    for (HWND h : {after, before, shown_before, shown_after}) DestroyWindow(h);
  });
}

// Where dwmapi comes from: a copy of the library and of the demo in a folder of their
// own, with a stand-in planted beside them that leaves a mark when it is loaded. (Wine
// takes its own uxtheme whatever lies beside the program, and loads it by bare name
// itself; the look-ups above cover it.)
std::wstring here() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p = path;
  return p.substr(0, p.find_last_of(L"\\/") + 1);
}

std::string narrow(const wchar_t* ascii) { return std::string(ascii, ascii + wcslen(ascii)); }

bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Runs a program of the folder to its end and returns its exit code.
DWORD run_in(const std::wstring& dir, const std::wstring& arguments) {
  std::wstring command = L"\"" + dir + arguments;
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, &pi))
    return DWORD(-1);
  DWORD code = DWORD(-2);
  if (WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
  else TerminateProcess(pi.hProcess, 1);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return code;
}

TEST(SystemLibraries, ComeFromTheSystemDirectoryNotBesideTheProgram) {
  wchar_t temp[MAX_PATH];
  ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
  const std::wstring dir = std::wstring(temp) + L"skinlib-planted-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
  ASSERT_TRUE(CreateDirectoryW(dir.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  const std::wstring from = here();
  const wchar_t* copies[][2] = {{L"SkinH_EL.dll", L""}, {L"skinlib_demo.exe", L""},
                                {L"skinlib_bare_load.exe", L"planted\\"}, {L"dwmapi.dll", L"planted\\"}};
  for (const auto& c : copies)
    ASSERT_TRUE(CopyFileW((from + c[1] + c[0]).c_str(), (dir + c[0]).c_str(), FALSE)) << narrow(c[0]);
  const std::wstring mark = dir + L"dwmapi.dll.loaded";
  DeleteFileW(mark.c_str());

  // The demo attaches skin 9 to its window and shows it for a second.
  EXPECT_EQ(run_in(dir, L"skinlib_demo.exe\" 9 0 300 300 1"), 0u) << "the demo ran and attached the skin";
  EXPECT_FALSE(exists(mark)) << "the planted dwmapi.dll was loaded";
  // Whereas a search by bare name from that folder does take it.
  EXPECT_EQ(run_in(dir, L"skinlib_bare_load.exe\" dwmapi.dll"), 0u);
  EXPECT_TRUE(exists(mark));

  for (const auto& c : copies) DeleteFileW((dir + c[0]).c_str());
  DeleteFileW(mark.c_str());
  RemoveDirectoryW(dir.c_str());
}

// The bitmaps the library makes, by size: every face it draws anew takes one.
struct NewFaces {
  std::vector<SIZE> made;
  HBITMAP(WINAPI* create)(HDC, const BITMAPINFO*, UINT, void**, HANDLE, DWORD) = nullptr;
  int of_size(int w, int h) const {
    int n = 0;
    for (const SIZE& s : made) n += s.cx == w && s.cy == h;
    return n;
  }
} g_new_faces;

HBITMAP WINAPI counting_create_dib(HDC dc, const BITMAPINFO* bi, UINT usage, void** bits,
                                   HANDLE section, DWORD offset) {
  g_new_faces.made.push_back(SIZE{bi->bmiHeader.biWidth, -bi->bmiHeader.biHeight});
  return g_new_faces.create(dc, bi, usage, bits, section, offset);
}

// Left alone after it is shown, a button has what a click shows ready: the first press
// and release copy faces as every later click does, drawing none.
TEST(Buttons, FirstClickDrawsNoNewFace) {
  ImportPatch dib(dll().module, "gdi32.dll", "CreateDIBSection",
                  reinterpret_cast<void*>(&counting_create_dib));
  ASSERT_TRUE(dib.active());
  g_new_faces = NewFaces{};
  g_new_faces.create = reinterpret_cast<decltype(g_new_faces.create)>(dib.original());
  on_fresh_thread([&] {
    ProgramWindow w = make_program_window();
    RECT rc;
    GetClientRect(w.button, &rc);
    ASSERT_TRUE(attach(9));
    SetFocus(w.edit);
    pump(300);
    g_new_faces.made.clear();
    const int before = button_clicks();
    SendMessageW(w.button, BM_CLICK, 0, 0);
    pump(100);
    EXPECT_EQ(button_clicks(), before + 1);
    EXPECT_EQ(GetFocus(), w.button);
    EXPECT_EQ(g_new_faces.of_size(rc.right, rc.bottom), 0);
    DestroyWindow(w.main);
  });
}

// Left alone after it is shown, the number box has the border the focus moving shows
// ready, whichever way the focus goes: the click that takes the focus from it (the first
// click of the program's window) or the focus coming to it.
TEST(EditBoxes, FirstFocusChangeDrawsNoNewBorder) {
  ImportPatch dib(dll().module, "gdi32.dll", "CreateDIBSection",
                  reinterpret_cast<void*>(&counting_create_dib));
  ASSERT_TRUE(dib.active());
  struct Case {
    const char* name;
    bool edit_focused_first;  // when the skin first paints the box
  } const cases[] = {
      {"the first click takes the focus from the box", true},
      {"the focus comes to the box", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_new_faces = NewFaces{};
    g_new_faces.create = reinterpret_cast<decltype(g_new_faces.create)>(dib.original());
    on_fresh_thread([&] {
      ProgramWindow w = make_program_window();
      SetFocus(c.edit_focused_first ? w.edit : w.button);
      ASSERT_TRUE(attach(9));
      pump(300);
      RECT wr, cr;
      GetWindowRect(w.edit, &wr);
      GetClientRect(w.edit, &cr);
      const int width = wr.right - wr.left, height = wr.bottom - wr.top;
      const int ring = (width - cr.right) / 2;
      g_new_faces.made.clear();
      if (c.edit_focused_first) {
        const int before = button_clicks();
        SendMessageW(w.button, BM_CLICK, 0, 0);
        EXPECT_EQ(button_clicks(), before + 1);
      } else {
        SetFocus(w.edit);
      }
      pump(100);
      EXPECT_EQ(GetFocus() == w.edit, !c.edit_focused_first);
      // A border drawn anew is one bitmap of the whole box, or strips of its ring.
      EXPECT_EQ(g_new_faces.of_size(width, height) + g_new_faces.of_size(width, ring) +
                    g_new_faces.of_size(ring, height - 2 * ring),
                0);
      DestroyWindow(w.main);
    });
  }
}

}  // namespace
}  // namespace qskin::test
