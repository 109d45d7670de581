// The program's own start-up and click, cut into their steps and timed from inside: the
// same layers as the exe, driven step by step in the order RunProgram and
// LoadStartupWindow take them. Run by bench_driver --phases; tells where the time goes.
// Writes "step<TAB>ms[<TAB>working set KiB<TAB>private KiB added]" lines to the file named by
// BENCH_PHASES_OUT; the start of the process is the performance-counter value in
// BENCH_START_QPC. BENCH_PHASES_CLICKS adds the clicks, BENCH_PHASES_NO_SKIN leaves the
// skin out.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/win32/bare_run_win32.h"
#include "links/addresses.h"
#include "links/win32/browser_opener_win32.h"
#include "shell/win32/program_win32.h"
#include "skin/builtin_skins.h"
#include "skin/win32/skin_application_win32.h"
#include "skin/win32/skin_library_deployment_win32.h"
#include "ui/win32/main_window_win32.h"
#include "ui/window_description.h"

namespace {

double NowMs() {
  LARGE_INTEGER c, f;
  QueryPerformanceCounter(&c);
  QueryPerformanceFrequency(&f);
  return static_cast<double>(c.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart);
}

double StartMs() {
  char value[64] = {};
  if (GetEnvironmentVariableA("BENCH_START_QPC", value, sizeof value) == 0) return NowMs();
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return static_cast<double>(std::strtoll(value, nullptr, 10)) * 1000.0 /
         static_cast<double>(f.QuadPart);
}

std::string g_lines;
double g_last = 0;

// Working set and private bytes (the commit charge; Wine fills only the older field), KiB.
struct Memory {
  double working_set = 0, private_bytes = 0;
};
Memory g_memory;

Memory MemoryNow() {
  PROCESS_MEMORY_COUNTERS_EX counters = {};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                       sizeof counters);
  const SIZE_T commit = counters.PrivateUsage != 0 ? counters.PrivateUsage : counters.PagefileUsage;
  return {counters.WorkingSetSize / 1024.0, commit / 1024.0};
}

// One step: its time, and what it added to the working set and the private bytes.
void Step(const char* name) {
  const double now = NowMs();
  const Memory memory = MemoryNow();
  char line[256];
  std::snprintf(line, sizeof line, "%s\t%.4f\t%.0f\t%.0f\n", name, now - g_last,
                memory.working_set - g_memory.working_set,
                memory.private_bytes - g_memory.private_bytes);
  g_lines += line;
  g_memory = memory;
  g_last = NowMs();  // the reading itself counts for no step
}

// The three automation entry points of the opener, each timed.
double g_clsid_ms, g_create_ms, g_run_ms;
HRESULT STDAPICALLTYPE TimedClsid(LPCOLESTR prog_id, LPCLSID clsid) {
  const double start = NowMs();
  const HRESULT result = CLSIDFromProgID(prog_id, clsid);
  g_clsid_ms += NowMs() - start;
  return result;
}
HRESULT STDAPICALLTYPE TimedCreate(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid,
                                   LPVOID* object) {
  const double start = NowMs();
  const HRESULT result = CoCreateInstance(clsid, outer, context, iid, object);
  g_create_ms += NowMs() - start;
  return result;
}
HRESULT STDAPICALLTYPE TimedRun(LPUNKNOWN object) {
  const double start = NowMs();
  const HRESULT result = OleRun(object);
  g_run_ms += NowMs() - start;
  return result;
}
const quorvel::AutomationApi kTimedAutomation = {TimedClsid, TimedCreate, TimedRun};

void Record(const char* name, double ms) {
  char line[256];
  std::snprintf(line, sizeof line, "%s\t%.4f\n", name, ms);
  g_lines += line;
}

void Pump() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// What a click started has to end before the next one is timed.
void LetChildrenEnd() {
  for (int i = 0; i < 50; ++i) {
    Pump();
    Sleep(20);
  }
}

// The main window's procedure, wrapped to time the click handler inside each BM_CLICK.
WNDPROC g_main_procedure = nullptr;
double g_handler_ms = 0;
LRESULT CALLBACK TimedMainProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_COMMAND || HIWORD(wparam) != BN_CLICKED) {
    return CallWindowProcA(g_main_procedure, window, message, wparam, lparam);
  }
  const double start = NowMs();
  const LRESULT result = CallWindowProcA(g_main_procedure, window, message, wparam, lparam);
  g_handler_ms += NowMs() - start;
  return result;
}

// The number box's procedure, wrapped over the skin's to time its border's redraw as the
// focus leaves it: the first click takes the focus from it, the later ones find it gone.
WNDPROC g_box_procedure = nullptr;
double g_box_focus_ms = 0;
LRESULT CALLBACK TimedBoxProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_KILLFOCUS) {
    return CallWindowProcA(g_box_procedure, window, message, wparam, lparam);
  }
  const double start = NowMs();
  const LRESULT result = CallWindowProcA(g_box_procedure, window, message, wparam, lparam);
  g_box_focus_ms += NowMs() - start;
  return result;
}

void TimeClicks() {
  const std::string address =
      quorvel::ComposeAvatarAddress(quorvel::kAvatarHost, quorvel::GetNumberBoxText());
  HWND window = quorvel::MainWindowHandle();
  HWND button = GetDlgItem(window, static_cast<int>(quorvel::kButtonNumber));
  HWND box = GetDlgItem(window, static_cast<int>(quorvel::kNumberBoxNumber));
  // Clicked as a user or the driver clicks: after the shown window has been left alone a
  // moment, not in the same breath as its first paint.
  for (int i = 0; i < 10; ++i) {
    Pump();
    Sleep(20);
  }
  // The first click pays for loading the automation object; the later ones show the rest.
  g_main_procedure = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TimedMainProcedure)));
  g_box_procedure = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TimedBoxProcedure)));
  for (int round = 0; round < 3; ++round) {
    g_handler_ms = g_box_focus_ms = 0;
    const double start = NowMs();
    SendMessageA(button, BM_CLICK, 0, 0);
    const double total = NowMs() - start;
    Record(round == 0 ? "click: BM_CLICK in-process, first" : "click: BM_CLICK in-process, later",
           total);
    if (round > 0) {
      Record("click, later: the handler (BN_CLICKED)", g_handler_ms);
      Record("click, later: the button's own work around it (press, focus, capture, paint)",
             total - g_handler_ms);
    } else {
      Record("click, first: the button's own work around it (press, focus, capture, paint)",
             total - g_handler_ms);
      Record("click, first, within the button's work: the number box losing the focus", g_box_focus_ms);
    }
    LetChildrenEnd();
  }
  SetWindowLongPtrA(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_box_procedure));
  SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_main_procedure));
  // The button's looks alone: pressed and released again, each state painted at once.
  for (int round = 0; round < 5; ++round) {
    const double start = NowMs();
    SendMessageA(button, BM_SETSTATE, TRUE, 0);
    SendMessageA(button, BM_SETSTATE, FALSE, 0);
    Record("button: pressed and released (BM_SETSTATE twice)", NowMs() - start);
  }
  // The bare call in this same process: what the opener adds, with nothing else different.
  const std::string command_line = quorvel::ComposeOpenerCommandLine(address);
  for (int round = 0; round < 2; ++round) {
    const double start = NowMs();
    bench::BareRun(command_line);
    Record("bare Run call, in this process", NowMs() - start);
    LetChildrenEnd();
  }
  for (int round = 0; round < 2; ++round) {
    g_clsid_ms = g_create_ms = g_run_ms = 0;
    const double start = NowMs();
    quorvel::OpenUrlInBrowserWith(kTimedAutomation, address);
    const double total = NowMs() - start;
    Record("opener: whole call", total);
    Record("opener: CLSIDFromProgID", g_clsid_ms);
    Record("opener: CoCreateInstance", g_create_ms);
    Record("opener: OleRun", g_run_ms);
    Record("opener: the rest (type information, Invoke of Run, releases)",
           total - g_clsid_ms - g_create_ms - g_run_ms);
    LetChildrenEnd();
  }
}

}  // namespace

// main, not WinMain: the C runtime starts main when there is one, so the program's own
// WinMain, linked in with the rest of the exe, stays unused.
int main() {
  g_last = StartMs();
  Step("process creation to WinMain (loader, imports, C runtime)");
  quorvel::PrepareProcess();
  Step("PrepareProcess: OleInitialize, run directory");
  quorvel::SendStartSignal();
  Step("SendStartSignal");
  if (!quorvel::CreateMainWindow(quorvel::kMainWindowDescription,
                                 quorvel::ProgramMainWindowEvents())) {
    return 1;
  }
  Step("CreateMainWindow: classes, window and elements, hidden");
  // Left out on request, to show what the skin costs in the steps after it.
  if (GetEnvironmentVariableA("BENCH_PHASES_NO_SKIN", nullptr, 0) == 0) {
    quorvel::EnsureSkinLibrary();
    Step("EnsureSkinLibrary: written or found beside the exe");
    quorvel::ApplyBuiltInSkin(quorvel::kAppliedSkinNumber);
    Step("ApplyBuiltInSkin: library loaded, skin copied and attached");
    quorvel::EnableSkinAero();
    Step("EnableSkinAero");
  }
  quorvel::ShowMainWindow();
  Step("ShowMainWindow: shown and painted");
  Pump();
  Step("first messages handled");
  if (GetEnvironmentVariableA("BENCH_PHASES_CLICKS", nullptr, 0) != 0) TimeClicks();

  const double close_start = NowMs();
  PostMessageA(quorvel::MainWindowHandle(), WM_CLOSE, 0, 0);
  quorvel::RunMessageLoop();
  Record("close: WM_CLOSE to message loop left", NowMs() - close_start);
  g_memory = MemoryNow();  // the clicks and the close are not the shutdown's
  g_last = NowMs();
  quorvel::Shutdown();
  Step("Shutdown: libraries released, OleUninitialize");

  char path[MAX_PATH] = {};
  if (GetEnvironmentVariableA("BENCH_PHASES_OUT", path, sizeof path) != 0) {
    if (FILE* file = std::fopen(path, "wb")) {
      std::fwrite(g_lines.data(), 1, g_lines.size(), file);
      std::fclose(file);
    }
  }
  ExitProcess(0);
}
