// The two exported functions, the per-thread creation hooks and the loaded theme.
#include <windows.h>

#include "skin_state.h"
#include "subclass.h"

namespace qskin::win {

Shared g_shared;
HINSTANCE g_module;

namespace {

// Threads whose windows we skin. A thread's own hook lives in a TLS slot: thread ids
// are reused, so the list alone cannot tell whether this thread is hooked.
constexpr int kMaxThreads = 32;
DWORD g_threads[kMaxThreads];
int g_thread_count;
DWORD g_tls = TLS_OUT_OF_INDEXES;

LRESULT CALLBACK cbt_hook(int code, WPARAM wp, LPARAM lp) {
  if (code == HCBT_CREATEWND && g_shared.have_theme) {
    const auto* cw = reinterpret_cast<const CBT_CREATEWNDW*>(lp);
    skin_window(reinterpret_cast<HWND>(wp), cw->lpcs->style, LONG(cw->lpcs->dwExStyle));
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}

void hook_current_thread() {
  if (g_tls == TLS_OUT_OF_INDEXES || TlsGetValue(g_tls) != nullptr) return;
  const DWORD tid = GetCurrentThreadId();
  HHOOK h = SetWindowsHookExW(WH_CBT, cbt_hook, nullptr, tid);
  if (h == nullptr) return;
  TlsSetValue(g_tls, h);
  ThemeLock lock;
  for (int i = 0; i < g_thread_count; ++i)
    if (g_threads[i] == tid) return;
  if (g_thread_count < kMaxThreads) {
    g_threads[g_thread_count++] = tid;
  } else {
    // Full of threads long gone, most likely: the oldest makes room.
    for (int i = 1; i < kMaxThreads; ++i) g_threads[i - 1] = g_threads[i];
    g_threads[kMaxThreads - 1] = tid;
  }
}

void rebuild_brushes() {
  if (g_shared.background_brush != nullptr) DeleteObject(g_shared.background_brush);
  if (g_shared.edit_brush != nullptr) DeleteObject(g_shared.edit_brush);
  g_shared.background_brush = CreateSolidBrush(cref(g_shared.theme.colour[background]));
  g_shared.edit_brush = CreateSolidBrush(cref(g_shared.theme.colour[edit_background]));
}

// A window's state, its region and the mouse capture belong to its own thread, so the
// refresh is asked of that thread by the window's own message. Not waited for on another
// thread (one that hangs must not hang this one); on this thread it is done before the
// call returns.
void ask_refresh(HWND hwnd, bool region) {
  const UINT message = g_shared.refresh_message;
  if (message != 0 && state_of(hwnd) != nullptr) SendNotifyMessageW(hwnd, message, region, 0);
}

BOOL CALLBACK refresh_child(HWND child, LPARAM) {
  ask_refresh(child, false);
  return TRUE;
}

BOOL CALLBACK refresh_top(HWND hwnd, LPARAM region) {
  ask_refresh(hwnd, region != 0);
  // Skinned children of unskinned top-levels (a dialog inside a plain window); those of
  // a hidden window paint when it is shown.
  if (IsWindowVisible(hwnd)) EnumChildWindows(hwnd, refresh_child, 0);
  return TRUE;
}

}  // namespace

void refresh_all(bool region) {
  DWORD threads[kMaxThreads];
  int n;
  {
    ThemeLock lock;
    n = g_thread_count;
    for (int i = 0; i < n; ++i) threads[i] = g_threads[i];
  }
  for (int i = 0; i < n; ++i) EnumThreadWindows(threads[i], refresh_top, region);
}

namespace {

BOOL CALLBACK adopt_top(HWND hwnd, LPARAM) {
  adopt_existing(hwnd);
  return TRUE;
}

}  // namespace
}  // namespace qskin::win

using namespace qskin::win;

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
    InitializeCriticalSection(&g_shared.lock);
    InitializeCriticalSection(&g_shared.windows_lock);
    g_tls = TlsAlloc();
    qskin::set_defaults(g_shared.theme);
    DisableThreadLibraryCalls(instance);
  } else if (reason == DLL_PROCESS_DETACH && g_tls != TLS_OUT_OF_INDEXES) {
    TlsFree(g_tls);
  }
  return TRUE;
}

// Loads a skin from memory and applies it to the calling thread's windows, present
// and future. The bytes are decoded into our own memory before returning. The text
// and the three integers are accepted for compatibility and not used.
extern "C" int __stdcall SkinH_AttachRes(const unsigned char* data, int size, const char* /*key*/,
                                         int, int, int) {
  if (data == nullptr || size <= 0) return 0;
  qskin::Theme theme;
  qskin::set_defaults(theme);
  if (qskin::load(data, static_cast<std::size_t>(size), theme) != qskin::Status::ok) return 0;

  // Registered here, before any window is subclassed: the loader lock of DllMain is no
  // place for a call into user32.
  const UINT refresh_message = RegisterWindowMessageW(L"qskin.refresh");
  {
    ThemeLock lock;
    g_shared.refresh_message = refresh_message;
    qskin::move_theme(g_shared.theme, theme);
    g_shared.have_theme = true;
    ++g_shared.generation;
    rebuild_brushes();
  }
  review_display();
  // Windows stay subclassed for good, so the code they call must stay loaded.
  HMODULE pinned;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                     reinterpret_cast<LPCWSTR>(&SkinH_AttachRes), &pinned);
  hook_current_thread();
  EnumThreadWindows(GetCurrentThreadId(), adopt_top, 0);
  refresh_all(true);
  return 1;
}

// Turns the glass look on (nonzero) or off (0) and redraws the skinned windows.
extern "C" int __stdcall SkinH_SetAero(int on) {
  const bool want = on != 0;
  bool changed;
  {
    ThemeLock lock;
    changed = g_shared.aero != want;
    g_shared.aero = want;
  }
  if (changed) refresh_all(false);
  return 1;
}
