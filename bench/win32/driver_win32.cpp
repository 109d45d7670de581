// Measures the program against the bare Win32 baseline, alternating the two, each run in
// a fresh folder: start-up to the visible window and to the banner's complete paint,
// close, memory, and the button's click against a bare call of the same automation method.
//
//   bench_driver --program <exe> --baseline <exe> [--runs N] [--carried-resident BYTES]
//                [--phases <bench_phases exe> [--phases-runs N]]
//                [--report <file.md>] [--targets <file.md>]
//   bench_driver --phases <bench_phases exe> --phases-only 1 [--runs N] [--report <file.md>]
//   bench_driver --bare-run <result file>     (internal: one cold call in a fresh process)
#include <windows.h>
#include <oleauto.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "bench/report.h"
#include "bench/stats.h"
#include "bench/steps.h"
#include "bench/win32/bare_run_win32.h"
#include "bench/win32/baseline_window.h"
#include "links/addresses.h"
#include "tests/e2e/e2e_support.h"
#include "ui/window_description.h"

namespace {

constexpr char kProgramClassName[] = "QuorvelMainWindow";
constexpr DWORD kTimeoutMs = 30000;
constexpr int kWarmClicks = 3;  // later clicks of one run, after its first
constexpr int kRoundTrips = 10;  // messages to the button and back, in each start
// Between two polls of a starting program. Each poll is a request to the window server (a
// screen read for the banner), which serves the program too: polled much faster, the
// driver slows down what it measures, and the program, making more requests, the more.
constexpr double kPollMs = 1.0;

// ---- clock -------------------------------------------------------------------------------

double Frequency() {
  static const double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  return frequency;
}

double NowMs() {
  LARGE_INTEGER c;
  QueryPerformanceCounter(&c);
  return static_cast<double>(c.QuadPart) * 1000.0 / Frequency();
}

// The pause between two polls, spent spinning: Sleep's granularity (a millisecond or more)
// would swamp what is measured, and polls with no pause would keep the window server busy.
void SpinFor(double ms) {
  const double end = NowMs() + ms;
  while (NowMs() < end) YieldProcessor();
}

// ---- processes ---------------------------------------------------------------------------

std::set<DWORD> ProcessIds() {
  std::set<DWORD> ids;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return ids;
  PROCESSENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    ids.insert(entry.th32ProcessID);
  }
  CloseHandle(snapshot);
  return ids;
}

// What a click started (the URL handler and whatever it runs) has to be gone before the
// next measurement, or it would compete with it.
void WaitForNewProcessesToEnd(const std::set<DWORD>& before, DWORD timeout_ms = 10000) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < timeout_ms) {
    bool new_one = false;
    for (DWORD id : ProcessIds()) new_one = new_one || before.count(id) == 0;
    if (!new_one) return;
    Sleep(20);
  }
}

// ---- the screen --------------------------------------------------------------------------

// Reads a screen rectangle into memory, as the user would see it.
class ScreenReader {
 public:
  explicit ScreenReader(const RECT& rect)
      : width_(rect.right - rect.left), height_(rect.bottom - rect.top), left_(rect.left),
        top_(rect.top) {
    screen_ = GetDC(nullptr);
    memory_ = CreateCompatibleDC(screen_);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width_;
    info.bmiHeader.biHeight = -height_;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    bitmap_ = CreateDIBSection(screen_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    old_ = SelectObject(memory_, bitmap_);
  }
  ~ScreenReader() {
    SelectObject(memory_, old_);
    DeleteObject(bitmap_);
    DeleteDC(memory_);
    ReleaseDC(nullptr, screen_);
  }
  ScreenReader(const ScreenReader&) = delete;
  ScreenReader& operator=(const ScreenReader&) = delete;

  std::vector<DWORD> Read() {
    BitBlt(memory_, 0, 0, width_, height_, screen_, left_, top_, SRCCOPY);
    GdiFlush();
    const auto* words = static_cast<const DWORD*>(bits_);
    std::vector<DWORD> pixels(words, words + static_cast<std::size_t>(width_) * height_);
    for (DWORD& p : pixels) p &= 0xFFFFFF;
    return pixels;
  }

 private:
  int width_, height_, left_, top_;
  HDC screen_ = nullptr, memory_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  void* bits_ = nullptr;
};

std::size_t DistinctColours(const std::vector<DWORD>& pixels) {
  return std::set<DWORD>(pixels.begin(), pixels.end()).size();
}

// ---- the automation call -----------------------------------------------------------------

std::string OpenerCommandLine() {
  const std::string address = quorvel::ComposeAvatarAddress(
      quorvel::kAvatarHost, quorvel::kNumberBoxInitialText);
  return quorvel::ComposeOpenerCommandLine(address);
}

std::string SelfPath() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, sizeof path);
  return path;
}

// The bare call as the first automation call of a fresh process, as the program's first
// click is: the time comes back through a file. Negative on failure.
double ColdBareRun() {
  e2e::TempFolder folder("bench");
  const std::string result_file = folder.path() + "\\bare.txt";
  std::string command = "\"" + SelfPath() + "\" --bare-run \"" + result_file + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  const std::set<DWORD> before = ProcessIds();
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.path().c_str(), &startup, &process)) {
    return -1;
  }
  WaitForSingleObject(process.hProcess, kTimeoutMs);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  WaitForNewProcessesToEnd(before);
  double ms = -1;
  if (FILE* file = std::fopen(result_file.c_str(), "r")) {
    if (std::fscanf(file, "%lf", &ms) != 1) ms = -1;
    std::fclose(file);
  }
  return ms;
}

int BareRunChild(const char* result_file) {
  OleInitialize(nullptr);  // the program too has COM up from its start, outside the click
  const std::string command_line = OpenerCommandLine();
  const double start = NowMs();
  const bool ran = bench::BareRun(command_line);
  const double ms = NowMs() - start;
  if (FILE* file = std::fopen(result_file, "w")) {
    std::fprintf(file, "%.4f\n", ran ? ms : -1.0);
    std::fclose(file);
  }
  OleUninitialize();
  return ran ? 0 : 1;
}

double WarmBareRun(const std::string& command_line) {
  const std::set<DWORD> before = ProcessIds();
  const double start = NowMs();
  const bool ran = bench::BareRun(command_line);
  const double ms = NowMs() - start;
  WaitForNewProcessesToEnd(before);
  return ran ? ms : -1;
}

// ---- one start of a subject --------------------------------------------------------------

struct Subject {
  const char* label;
  std::string exe;
  const char* file_name;     // its name in the run folder
  const char* window_class;
  std::vector<DWORD> banner;  // the banner's settled pixels, the mark of a complete paint
};

struct StartFigures {
  double visible_ms = -1, paint_ms = -1, close_ms = -1;
  double peak_working_set = -1, private_bytes = -1;
  double first_click_ms = -1;
  std::vector<double> later_clicks_ms;
  std::vector<double> message_ms;
  std::string failure;
};

class Started {
 public:
  Started(const Subject& subject, const std::string& folder) {
    const std::string exe = folder + "\\" + subject.file_name;
    std::string command = "\"" + exe + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    // A program that times itself (bench_phases) counts from here.
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    SetEnvironmentVariableA("BENCH_START_QPC", std::to_string(counter.QuadPart).c_str());
    start_ms_ = static_cast<double>(counter.QuadPart) * 1000.0 / Frequency();
    CreateProcessA(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                   folder.c_str(), &startup, &process_);
  }
  ~Started() {
    if (process_.hProcess == nullptr) return;
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(process_.hProcess, 99);
      WaitForSingleObject(process_.hProcess, 5000);
    }
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
  }
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;

  bool running() const {
    return process_.hProcess != nullptr && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
  }
  double since_start() const { return NowMs() - start_ms_; }
  HANDLE process() const { return process_.hProcess; }

  // The process's top-level window of that class, once it exists.
  HWND FindWindowOfClass(const char* window_class) const {
    HWND window = nullptr;
    while ((window = FindWindowExA(nullptr, window, window_class, nullptr)) != nullptr) {
      DWORD pid = 0;
      GetWindowThreadProcessId(window, &pid);
      if (pid == process_.dwProcessId) return window;
    }
    return nullptr;
  }

 private:
  PROCESS_INFORMATION process_ = {};
  double start_ms_ = 0;
};

RECT BannerRect(HWND window) {
  RECT rect = {};
  GetWindowRect(GetDlgItem(window, static_cast<int>(quorvel::kBannerNumber)), &rect);
  return rect;
}

// Waits for the visible window: polled tightly, from the process's creation.
HWND WaitVisible(const Started& run, const char* window_class, double& visible_ms) {
  HWND window = nullptr;
  while (run.since_start() < kTimeoutMs && run.running()) {
    if (window == nullptr) window = run.FindWindowOfClass(window_class);
    if (window != nullptr && IsWindowVisible(window)) {
      visible_ms = run.since_start();
      return window;
    }
    SpinFor(kPollMs);
  }
  return nullptr;
}

void Close(Started& run, HWND window, StartFigures& figures) {
  const double start = NowMs();
  PostMessageA(window, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(run.process(), kTimeoutMs) == WAIT_OBJECT_0) {
    figures.close_ms = NowMs() - start;
  } else {
    figures.failure = "did not end after WM_CLOSE";
  }
}

double Click(HWND button) {
  const std::set<DWORD> before = ProcessIds();
  const double start = NowMs();
  DWORD_PTR result = 0;
  const bool returned = SendMessageTimeoutA(button, BM_CLICK, 0, 0, SMTO_NORMAL, kTimeoutMs,
                                            &result) != 0;
  const double ms = NowMs() - start;
  WaitForNewProcessesToEnd(before);
  return returned ? ms : -1;
}

StartFigures MeasureStart(const Subject& subject, const std::string& folder, bool clicks) {
  StartFigures figures;
  Started run(subject, folder);
  HWND window = WaitVisible(run, subject.window_class, figures.visible_ms);
  if (window == nullptr) {
    figures.failure = "no visible window";
    return figures;
  }
  {
    ScreenReader reader(BannerRect(window));
    while (run.since_start() < kTimeoutMs) {
      if (reader.Read() == subject.banner) {
        figures.paint_ms = run.since_start();
        break;
      }
      SpinFor(kPollMs);
    }
  }
  if (figures.paint_ms < 0) figures.failure = "the banner never showed its settled pixels";

  Sleep(200);  // what start-up left behind settles; the peak is kept anyway
  PROCESS_MEMORY_COUNTERS_EX memory = {};
  memory.cb = sizeof memory;
  if (GetProcessMemoryInfo(run.process(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                           sizeof memory)) {
    figures.peak_working_set = static_cast<double>(memory.PeakWorkingSetSize);
    // Both are the commit charge; Wine fills only the older field.
    figures.private_bytes = static_cast<double>(
        memory.PrivateUsage != 0 ? memory.PrivateUsage : memory.PagefileUsage);
  }

  HWND button = GetDlgItem(window, static_cast<int>(quorvel::kButtonNumber));
  // What any click timed from here costs before the button does anything: a message sent
  // across to the button and its answer coming back.
  for (int i = 0; i < kRoundTrips; ++i) {
    const double start = NowMs();
    DWORD_PTR result = 0;
    if (SendMessageTimeoutA(button, WM_NULL, 0, 0, SMTO_NORMAL, kTimeoutMs, &result) != 0)
      figures.message_ms.push_back(NowMs() - start);
  }
  if (clicks) {
    figures.first_click_ms = Click(button);
    for (int i = 0; i < kWarmClicks; ++i) figures.later_clicks_ms.push_back(Click(button));
  }
  Close(run, window, figures);
  return figures;
}

// A start left to settle: the banner's pixels once they stop changing.
std::vector<DWORD> SettledBanner(const Subject& subject) {
  e2e::TempFolder folder("bench");
  CopyFileA(subject.exe.c_str(), (folder.path() + "\\" + subject.file_name).c_str(), FALSE);
  Started run(subject, folder.path());
  double visible_ms = 0;
  HWND window = WaitVisible(run, subject.window_class, visible_ms);
  if (window == nullptr) return {};
  ScreenReader reader(BannerRect(window));
  std::vector<DWORD> last = reader.Read();
  int unchanged = 0;
  for (int i = 0; i < 100 && unchanged < 10; ++i) {
    Sleep(100);
    std::vector<DWORD> now = reader.Read();
    unchanged = now == last ? unchanged + 1 : 0;
    last = std::move(now);
  }
  StartFigures ignored;
  Close(run, window, ignored);
  return unchanged >= 10 ? last : std::vector<DWORD>{};
}

// ---- the program's steps, timed from inside (bench_phases) ------------------------------

// Each run: a first start in a fresh folder, then a start with the library there that also
// clicks, then the same without the skin; the tool writes its steps, the driver waits.
std::string MeasurePhases(const std::string& exe, int runs) {
  struct Pass {
    const char* title;
    bool clicks, skin;
    bench::StepTable steps;
  } passes[] = {
      {"First start in a fresh folder", false, true, {}},
      {"Start with the library present, then clicks made inside the process", true, true, {}},
      {"The same, the skin left out (what the skin costs)", true, false, {}},
  };
  const Subject subject = {"phases", exe, "quorvel.exe", kProgramClassName, {}};
  for (int run = 1; run <= runs; ++run) {
    e2e::TempFolder folder("bench");
    CopyFileA(exe.c_str(), (folder.path() + "\\quorvel.exe").c_str(), FALSE);
    const std::string out = folder.path() + "\\phases.txt";
    SetEnvironmentVariableA("BENCH_PHASES_OUT", out.c_str());
    for (Pass& pass : passes) {
      SetEnvironmentVariableA("BENCH_PHASES_CLICKS", pass.clicks ? "1" : nullptr);
      SetEnvironmentVariableA("BENCH_PHASES_NO_SKIN", pass.skin ? nullptr : "1");
      const std::set<DWORD> before = ProcessIds();
      {
        Started started(subject, folder.path());
        WaitForSingleObject(started.process(), 60000);
      }
      WaitForNewProcessesToEnd(before);
      bench::AddSteps(pass.steps, out);
      DeleteFileA(out.c_str());
    }
  }
  for (const char* name : {"BENCH_PHASES_OUT", "BENCH_PHASES_CLICKS", "BENCH_PHASES_NO_SKIN"}) {
    SetEnvironmentVariableA(name, nullptr);
  }
  std::string text;
  for (const Pass& pass : passes) text += std::string(pass.title) + ":\n\n" + bench::StepsMarkdown(pass.steps) + "\n";
  return text;
}

// ---- the figures -------------------------------------------------------------------------

struct Series {
  std::vector<double> visible, paint, close, peak, priv;
  void Add(const StartFigures& f) {
    if (f.visible_ms >= 0) visible.push_back(f.visible_ms);
    if (f.paint_ms >= 0) paint.push_back(f.paint_ms);
    if (f.close_ms >= 0) close.push_back(f.close_ms);
    if (f.peak_working_set >= 0) peak.push_back(f.peak_working_set / (1024.0 * 1024.0));
    if (f.private_bytes >= 0) priv.push_back(f.private_bytes / (1024.0 * 1024.0));
  }
};

struct Report : bench::Report {
  // The program's row, the baseline's row and the ratio of their medians.
  double Pair(const char* what, const std::vector<double>& program,
              const std::vector<double>& baseline, const char* baseline_label = "baseline",
              const char* program_label = "program") {
    const double ratio =
        bench::Summarize(program).median / bench::Summarize(baseline).median;
    char text_ratio[32];
    std::snprintf(text_ratio, sizeof text_ratio, "**%.2f**", ratio);
    Row(what, program_label, program, text_ratio);
    Row(what, baseline_label, baseline);
    return ratio;
  }
};

using bench::Argument;
using bench::SaveText;

}  // namespace

int main(int argc, char** argv) {
  if (const char* result_file = Argument(argc, argv, "--bare-run", nullptr)) {
    return BareRunChild(result_file);
  }
  Subject program = {"program", Argument(argc, argv, "--program", ""), "quorvel.exe",
                     kProgramClassName, {}};
  // The floor starts COM first, as the program has to before its window; the bare window
  // without it is shown beside it, and is the floor of the memory the program may add.
  Subject baseline = {"baseline", Argument(argc, argv, "--baseline", ""), "baseline.exe",
                      bench::kBaselineClassName, {}};
  Subject bare = {"bare window, no COM", Argument(argc, argv, "--bare-baseline", ""), "bare.exe",
                  bench::kBaselineClassName, {}};
  const int runs = std::atoi(Argument(argc, argv, "--runs", "20"));
  const double carried_mib =
      std::atof(Argument(argc, argv, "--carried-resident", "0")) / (1024.0 * 1024.0);
  if (Argument(argc, argv, "--phases-only", nullptr) != nullptr) {
    OleInitialize(nullptr);
    const std::string phases = MeasurePhases(Argument(argc, argv, "--phases", ""), runs);
    OleUninitialize();
    std::fputs(phases.c_str(), stdout);
    SaveText(Argument(argc, argv, "--report", ""), phases);
    return 0;
  }
  if (program.exe.empty() || baseline.exe.empty() || bare.exe.empty() || runs < 1) {
    std::fprintf(stderr, "usage: bench_driver --program <exe> --baseline <exe> "
                         "--bare-baseline <exe> [--runs N]\n");
    return 2;
  }
  OleInitialize(nullptr);
  const std::string command_line = OpenerCommandLine();
  // What the baseline's button runs: the command line the program's click composes.
  SetEnvironmentVariableA(bench::kBaselineCommandVariable, command_line.c_str());

  // Warm-up starts, which also fix the pixels of each banner's complete paint.
  for (Subject* subject : {&program, &baseline, &bare}) {
    SettledBanner(*subject);
    subject->banner = SettledBanner(*subject);
    std::fprintf(stderr, "%s: banner settled, %zu pixels, %zu colours\n", subject->label,
                 subject->banner.size(), DistinctColours(subject->banner));
    if (DistinctColours(subject->banner) < 2) {
      std::fprintf(stderr, "%s: the banner never settled on a picture\n", subject->label);
      return 1;
    }
  }
  WarmBareRun(command_line);

  // The baseline's second copy runs as a third subject: the ratio of the baseline to itself
  // shows how far these ratios move from 1 on this machine for no reason of the programs.
  Subject control = baseline;
  control.label = "baseline, second copy";
  struct Measured {
    Subject* subject;
    Series first, again;
  } measured[] = {{&program, {}, {}}, {&baseline, {}, {}}, {&control, {}, {}}, {&bare, {}, {}}};
  constexpr int kSubjects = sizeof measured / sizeof measured[0];
  Series& program_first = measured[0].first;
  Series& program_again = measured[0].again;
  Series& baseline_first = measured[1].first;
  Series& baseline_again = measured[1].again;
  // The clicks of the program and of the baseline's button, whose handler makes the bare call.
  struct Clicks {
    std::vector<double> first, later;
  } program_clicks, baseline_clicks;
  std::vector<double> cold_bare, warm_bare;
  std::vector<double> program_trips, baseline_trips;
  int failures = 0;
  auto record = [&](Series& series, const StartFigures& f, const char* what, int run) {
    series.Add(f);
    if (!f.failure.empty()) {
      ++failures;
      std::fprintf(stderr, "run %d, %s: %s\n", run, what, f.failure.c_str());
    }
  };
  for (int run = 1; run <= runs; ++run) {
    // Whoever starts first in a run starts in the wake of the last run's clicks: the order
    // turns every run so that each subject has that place as often as the others.
    for (int turn = 0; turn < kSubjects; ++turn) {
      Measured& m = measured[(run + turn) % kSubjects];
      const bool is_program = m.subject == &program;
      const bool clicks = is_program || m.subject == &baseline;
      e2e::TempFolder folder("bench");
      CopyFileA(m.subject->exe.c_str(), (folder.path() + "\\" + m.subject->file_name).c_str(),
                FALSE);
      Sleep(250);  // what the last start or click left behind settles first
      record(m.first, MeasureStart(*m.subject, folder.path(), false), m.subject->label, run);
      Sleep(250);
      const StartFigures again = MeasureStart(*m.subject, folder.path(), clicks);
      record(m.again, again, m.subject->label, run);
      std::vector<double>& trips = is_program ? program_trips : baseline_trips;
      trips.insert(trips.end(), again.message_ms.begin(), again.message_ms.end());
      if (!clicks) continue;
      Clicks& made = is_program ? program_clicks : baseline_clicks;
      if (again.first_click_ms >= 0) made.first.push_back(again.first_click_ms);
      for (double ms : again.later_clicks_ms) {
        if (ms >= 0) made.later.push_back(ms);
      }
    }
    const double cold = ColdBareRun();
    if (cold >= 0) cold_bare.push_back(cold);
    for (int i = 0; i < kWarmClicks; ++i) {
      const double warm = WarmBareRun(command_line);
      if (warm >= 0) warm_bare.push_back(warm);
    }
    std::fprintf(stderr, "run %d of %d done\n", run, runs);
  }
  std::string phases;
  if (const char* phases_exe = Argument(argc, argv, "--phases", nullptr)) {
    phases = MeasurePhases(phases_exe, std::atoi(Argument(argc, argv, "--phases-runs", "10")));
  }
  OleUninitialize();

  Report report;
  char line[512];
  std::snprintf(line, sizeof line,
                "%d runs of each of the program, the baseline, a second copy of the baseline and "
                "the bare window without COM, their order turning every run; each run in a fresh "
                "folder (\"first start\": the "
                "program writes its skin library there; \"again\": a second start in the same "
                "folder, the library present), each start after a 250 ms pause; the program and the "
                "baseline are clicked in their second start. %d failed "
                "measurements.",
                runs, failures);
  report.Line(line);
  report.Line("");
  report.Line(
      "The baseline is the least Win32 program that shows the same window (a plain STATIC, "
      "EDIT and BUTTON) after starting COM with OleInitialize, which the program has to do "
      "first, before its window; the bare window without COM is the same program without that "
      "step, a reference for start-up and the floor of the memory targets. "
      "Start-up counts from just before CreateProcess. Visible: IsWindowVisible on the main "
      "window, polled every millisecond. Complete banner paint: the first poll at which the "
      "banner's screen pixels (GetDC(NULL) and BitBlt; the STATIC for the baseline) equal "
      "those of a warm-up start left to settle. Memory: GetProcessMemoryInfo 200 ms after "
      "that paint. Click: SendMessage BM_CLICK from the driver to the button, which returns once "
      "the handler has: the program's, and the baseline's plain BUTTON, whose parent makes "
      "the bare calls on BN_CLICKED (the first click the first automation call of its "
      "process, as the program's is). The bare calls take the steps the click must take, "
      "with the system's calls alone: CLSIDFromProgID, CoCreateInstance, OleRun, QueryInterface for "
      "IDispatch, GetTypeInfo, the type information's GetIDsOfNames, GetTypeAttr and "
      "GetFuncDesc up to Run's, Invoke of Run (same command line, style 1, no waiting), the "
      "releases; they are also made alone by the driver, or by a fresh process of it for the "
      "first click, without the button and the message's trip. After each click the driver waits for the "
      "processes it started to end. The message's trip: WM_NULL sent from the driver to the "
      "button and answered, 10 times in each second start.");
  report.Line("");
  report.Line("| measure | subject | n | median | min | p25 | p75 | max | ratio of the medians |");
  report.Line("|---|---|---|---|---|---|---|---|---|");
  // Each start-up figure against the floor, the floor against its second copy, and against
  // the bare window without COM.
  struct StartUpFigure {
    const char* what;
    std::vector<double> Series::*figure;
    bool again;
    double floor, noise, bare;
  } start_up[] = {
      {"visible window, first start", &Series::visible, false, 0, 0, 0},
      {"visible window, again", &Series::visible, true, 0, 0, 0},
      {"complete banner paint, first start", &Series::paint, false, 0, 0, 0},
      {"complete banner paint, again", &Series::paint, true, 0, 0, 0},
  };
  const auto series = [&](int subject, bool again) -> const Series& {
    return again ? measured[subject].again : measured[subject].first;
  };
  for (StartUpFigure& f : start_up) {
    const std::string what = std::string("start-up to ") + f.what + " (ms)";
    const auto& program_figure = series(0, f.again).*f.figure;
    const auto& baseline_figure = series(1, f.again).*f.figure;
    f.floor = report.Pair(what.c_str(), program_figure, baseline_figure);
    f.noise = report.Pair(("noise floor: " + what).c_str(), baseline_figure,
                          series(2, f.again).*f.figure, "baseline, second copy", "baseline");
    f.bare = report.Pair(what.c_str(), program_figure, series(3, f.again).*f.figure,
                         "bare window, no COM");
  }
  const Series& bare_first = measured[3].first;
  const Series& bare_again = measured[3].again;
  report.Pair("close: WM_CLOSE to process exit, first start (ms)", program_first.close,
              baseline_first.close);
  report.Pair("close: WM_CLOSE to process exit, again, after the clicks (ms)", program_again.close,
              baseline_again.close);
  report.Pair("peak working set, first start (MiB)", program_first.peak, bare_first.peak,
              "bare window, no COM");
  report.Pair("peak working set, again (MiB)", program_again.peak, bare_again.peak,
              "bare window, no COM");
  report.Pair("private bytes after showing, first start (MiB)", program_first.priv,
              bare_first.priv, "bare window, no COM");
  report.Pair("private bytes after showing, again (MiB)", program_again.priv, bare_again.priv,
              "bare window, no COM");
  const double click_first = report.Pair("click: BM_CLICK sent to handler returned, first click (ms)",
                                         program_clicks.first, baseline_clicks.first);
  const double bare_first_click =
      report.Pair("click: BM_CLICK sent to handler returned, first click (ms)",
                  program_clicks.first, cold_bare, "bare calls alone, fresh process");
  const double click_later = report.Pair("click: BM_CLICK sent to handler returned, later clicks (ms)",
                                         program_clicks.later, baseline_clicks.later);
  const double bare_later_click =
      report.Pair("click: BM_CLICK sent to handler returned, later clicks (ms)",
                  program_clicks.later, warm_bare, "bare calls alone, warm");
  report.Pair("a message to the button and its answer, from the driver (WM_NULL, ms)",
              program_trips, baseline_trips);

  // A first start writes the skin library; a start again finds it.
  for (const StartUpFigure& f : start_up) {
    report.Target(std::string("start-up to ") + f.what + " (program / baseline)", f.floor,
                  f.again ? 1.10 : 1.20, "x");
  }
  for (const StartUpFigure& f : start_up) {
    report.Reference(std::string("start-up to ") + f.what + " (program / bare window without COM)",
                     f.bare, "x");
  }
  const auto median = [](const std::vector<double>& v) { return bench::Summarize(v).median; };
  char what[256];
  std::snprintf(what, sizeof what,
                "peak working set, first start (program; limit: bare window + 2 MiB + %.2f MiB "
                "carried)", carried_mib);
  report.Target(what, median(program_first.peak), median(bare_first.peak) + 2 + carried_mib,
                " MiB");
  std::snprintf(what, sizeof what,
                "peak working set, again (program; limit: bare window + 2 MiB + %.2f MiB carried)",
                carried_mib);
  report.Target(what, median(program_again.peak), median(bare_again.peak) + 2 + carried_mib,
                " MiB");
  for (const StartUpFigure& f : start_up) {
    report.Reference(std::string("noise floor, start-up to ") + f.what +
                         " (baseline / its second copy)",
                     f.noise, "x");
  }
  report.Target("first click (program / the baseline's button making the bare calls)",
                click_first, 1.10, "x");
  report.Target("later clicks (program / the baseline's button making the bare calls)",
                click_later, 1.10, "x");
  report.Reference("first click (program / the bare calls alone, made by a fresh driver process)",
                   bare_first_click, "x");
  report.Reference("later clicks (program / the bare calls alone, made by the driver)",
                   bare_later_click, "x");
  {
    // The part of the click the driver's own bare call does not pay: the trip across.
    const double trip = median(program_trips), bare = median(warm_bare);
    report.Reference("later clicks less the message's trip to the program and back / the bare "
                     "calls alone, made by the driver",
                     bare > 0 ? (median(program_clicks.later) - trip) / bare : 0.0, "x");
  }

  if (!phases.empty()) {
    report.Line("");
    report.Line("### Where the program's time goes: its steps, timed from inside the process");
    report.Line("");
    report.text += phases;
  }
  std::fputs(report.text.c_str(), stdout);
  std::fputs(report.targets.c_str(), stdout);
  SaveText(Argument(argc, argv, "--report", ""), report.text);
  SaveText(Argument(argc, argv, "--targets", ""), report.targets);
  return failures == 0 ? 0 : 1;
}
