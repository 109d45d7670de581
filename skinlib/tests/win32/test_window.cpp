#include "test_window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <atomic>
#include <thread>

namespace qskin::test {
namespace {

std::atomic<int> g_clicks{0};

LRESULT CALLBACK main_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_DESTROY) return 0;
  if (msg == WM_COMMAND && LOWORD(wp) == 101 && HIWORD(wp) == BN_CLICKED) ++g_clicks;
  return DefWindowProcA(hwnd, msg, wp, lp);
}

LRESULT CALLBACK painted_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_ERASEBKGND) return 1;
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    HBRUSH b = CreateSolidBrush(kPaintedColour);
    FillRect(dc, &rc, b);
    DeleteObject(b);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

void register_classes() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASSA wc = {};
  wc.lpfnWndProc = main_proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = "QvTestMain";
  RegisterClassA(&wc);
  wc.lpfnWndProc = painted_proc;
  wc.hbrBackground = nullptr;
  wc.lpszClassName = "QvTestPainted";
  RegisterClassA(&wc);
}

Pixels from_dc(HDC src, int x, int y, int w, int h, bool print, HWND hwnd) {
  Pixels p;
  p.w = w;
  p.h = h;
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(src, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC mem = CreateCompatibleDC(src);
  HGDIOBJ old = SelectObject(mem, bmp);
  if (print) PrintWindow(hwnd, mem, 0);
  else BitBlt(mem, 0, 0, w, h, src, x, y, SRCCOPY);
  GdiFlush();
  const auto* px = static_cast<const std::uint32_t*>(bits);
  p.px.assign(px, px + std::size_t(w) * h);
  for (auto& v : p.px) v &= 0xFFFFFF;
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(bmp);
  return p;
}

void send_mouse(DWORD flags, POINT at) {
  SetCursorPos(at.x, at.y);
  INPUT in = {};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = flags;
  SendInput(1, &in, sizeof in);
}

}  // namespace

int button_clicks() { return g_clicks; }

const Dll& dll() {
  static Dll d = [] {
    Dll r;
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring p = path;
    p = p.substr(0, p.find_last_of(L"\\/") + 1) + L"SkinH_EL.dll";
    r.path = p;
    r.module = LoadLibraryW(p.c_str());
    if (r.module != nullptr) {
      r.attach = reinterpret_cast<AttachFn>(reinterpret_cast<void*>(GetProcAddress(r.module, "SkinH_AttachRes")));
      r.aero = reinterpret_cast<AeroFn>(reinterpret_cast<void*>(GetProcAddress(r.module, "SkinH_SetAero")));
    }
    return r;
  }();
  return d;
}

std::vector<std::uint8_t> read_skin(int n) {
  char name[64];
  std::snprintf(name, sizeof name, "%s/skin%02d.she", SKINLIB_SKIN_DIR, n);
  std::ifstream f(name, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

bool theme_of(int n, Theme& t) {
  const auto bytes = read_skin(n);
  set_defaults(t);
  return load(bytes.data(), bytes.size(), t) == Status::ok;
}

ProgramWindow make_program_window(int x, int y, const char* title) {
  register_classes();
  SetCursorPos(2, 2);  // a cursor left over a control would make it hot
  ProgramWindow w;
  HINSTANCE inst = GetModuleHandleA(nullptr);
  w.main = CreateWindowExA(0, "QvTestMain", title, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                           x, y, 373, 174, nullptr, nullptr, inst, nullptr);
  w.painted = CreateWindowExA(0, "QvTestPainted", "", WS_CHILD | WS_VISIBLE, 10, 10, 90, 90, w.main,
                              nullptr, inst, nullptr);
  // "获取" in code page 936, as the program has it.
  w.button = CreateWindowExA(0, "BUTTON", "\xBB\xF1\xC8\xA1",
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_CENTER | BS_VCENTER | BS_MULTILINE,
                             250, 60, 90, 40, w.main, reinterpret_cast<HMENU>(101), inst, nullptr);
  w.edit = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "12345",
                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 115, 70, 120, 22, w.main,
                           reinterpret_cast<HMENU>(102), inst, nullptr);
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  SendMessageA(w.button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SendMessageA(w.edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  ShowWindow(w.main, SW_SHOW);
  SetWindowPos(w.main, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetForegroundWindow(w.main);
  UpdateWindow(w.main);
  pump(100);
  return w;
}

void* replace_import(HMODULE module, const char* from_dll, const char* function, void* replacement) {
  auto* base = reinterpret_cast<std::uint8_t*>(module);
  if (base == nullptr) return nullptr;
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(
      base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const auto& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto* imp = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
       imp->Name != 0; ++imp) {
    if (imp->OriginalFirstThunk == 0 ||
        lstrcmpiA(reinterpret_cast<const char*>(base + imp->Name), from_dll) != 0)
      continue;
    const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA32*>(base + imp->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA32*>(base + imp->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL32(names->u1.Ordinal)) continue;
      const auto* by_name = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(by_name->Name), function) != 0) continue;
      DWORD old = 0;
      if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &old)) return nullptr;
      void* before = reinterpret_cast<void*>(slots->u1.Function);
      slots->u1.Function = reinterpret_cast<DWORD>(replacement);
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old, &old);
      FlushInstructionCache(GetCurrentProcess(), nullptr, 0);
      return before;
    }
  }
  return nullptr;
}

void pump(int ms) {
  const DWORD end = GetTickCount() + DWORD(ms);
  do {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    Sleep(5);
  } while (GetTickCount() < end);
}

Pixels print_window(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  HDC screen = GetDC(nullptr);
  Pixels p = from_dc(screen, 0, 0, r.right - r.left, r.bottom - r.top, true, hwnd);
  ReleaseDC(nullptr, screen);
  return p;
}

Pixels screen_of(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  HDC screen = GetDC(nullptr);
  Pixels p = from_dc(screen, r.left, r.top, r.right - r.left, r.bottom - r.top, false, hwnd);
  ReleaseDC(nullptr, screen);
  return p;
}

RECT client_in_window(HWND hwnd) {
  RECT wr, cr;
  GetWindowRect(hwnd, &wr);
  GetClientRect(hwnd, &cr);
  MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&cr), 2);
  OffsetRect(&cr, -wr.left, -wr.top);
  return cr;
}

int colour_distance(Rgb a, Rgb b) {
  const int dr = std::abs(a.r - b.r), dg = std::abs(a.g - b.g), db = std::abs(a.b - b.b);
  return dr > dg ? (dr > db ? dr : db) : (dg > db ? dg : db);
}

void on_fresh_thread(const std::function<void()>& f) {
  std::thread t(f);
  t.join();
}

namespace {

// Mouse input comes from a helper thread while this one keeps pumping: a press on a
// caption enters the system's modal move loop, which returns only on the release.
void inject(const std::function<void()>& steps) {
  std::atomic<bool> done{false};
  std::thread t([&] {
    steps();
    done = true;
  });
  while (!done) pump(10);
  t.join();
  pump(150);
}

}  // namespace

void click_at(POINT screen) {
  inject([screen] {
    send_mouse(MOUSEEVENTF_LEFTDOWN, screen);
    Sleep(80);
    send_mouse(MOUSEEVENTF_LEFTUP, screen);
    Sleep(80);
  });
}

void drag(POINT from, POINT to) {
  inject([from, to] {
    send_mouse(MOUSEEVENTF_LEFTDOWN, from);
    Sleep(80);
    for (int i = 1; i <= 8; ++i) {
      send_mouse(MOUSEEVENTF_MOVE, POINT{from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8});
      Sleep(30);
    }
    send_mouse(MOUSEEVENTF_LEFTUP, to);
    Sleep(80);
  });
}

}  // namespace qskin::test
