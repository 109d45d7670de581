// Measures the Linux program against a bare Qt Widgets window and a bare Xlib window of the
// same shape, starting the three in turns on the X display it is given (a private Xvfb with
// no window manager): start-up to the mapped window, to its first drawing and to the
// banner's complete paint, the delete request to process exit, and memory once shown.
// Everything is seen from outside: X events, the screen's pixels and /proc.
//
//   bench_driver_linux --program <exe> --qt-baseline <exe> --xlib-baseline <exe> [--runs N]
//                      [--report <file.md>] [--targets <file.md>] [--log <file>]
//                      [--lazy-program <exe>] [--phases <bench_phases_qt> [--phases-runs N]]
// The lazy program, when given, is the program linked without bind-now, measured in the same
// turns: what resolving every symbol at start costs.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/pidfd.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bench/qt/baseline_shape.h"
#include "bench/report.h"
#include "bench/stats.h"
#include "bench/steps.h"

extern char** environ;

namespace {

constexpr double kTimeoutMs = 10000;
constexpr double kPauseMs = 250;      // before each start: what the last one left settles
constexpr double kMemoryWaitMs = 200;  // after the complete paint, before memory is read
constexpr double kQuietMs = 500;      // no drawing on the banner this long: it has settled

double NowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  bool Meets(int ox, int oy, int ow, int oh) const {
    return ox < x + width && x < ox + ow && oy < y + height && y < oy + oh;
  }
};

// ---- the driver's own connection to the display ------------------------------------------

int last_x_error = 0;
int RecordXError(Display*, XErrorEvent* error) {
  last_x_error = error->error_code;
  return 0;
}

class DisplayWatch {
 public:
  bool Open(std::string& failure) {
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) return failure = "cannot open the display", false;
    XSetErrorHandler(RecordXError);
    root_ = DefaultRootWindow(display_);
    width_ = DisplayWidth(display_, DefaultScreen(display_));
    height_ = DisplayHeight(display_, DefaultScreen(display_));
    if (DefaultDepth(display_, DefaultScreen(display_)) != 24) {
      return failure = "the screen is not 24 bits deep", false;
    }
    int error_base = 0;
    if (!XDamageQueryExtension(display_, &damage_event_, &error_base)) {
      return failure = "the display has no DAMAGE extension", false;
    }
    // Only one client may redirect the root's children: if this fails, a window manager
    // runs, which would frame, place and delay the windows measured here.
    last_x_error = 0;
    XSelectInput(display_, root_, SubstructureRedirectMask);
    XSync(display_, False);
    if (last_x_error != 0) return failure = "a window manager runs on this display", false;
    XSelectInput(display_, root_, SubstructureNotifyMask);
    // Drawing anywhere on the screen, one event per rectangle: the root's damage takes in
    // that of every window on it, so nothing drawn before this driver sees the window is lost.
    damage_ = XDamageCreate(display_, root_, XDamageReportRawRectangles);
    // The software cursor sits in the middle of the screen, on the banner; reading the
    // pixels under it would redraw it and report more damage.
    XWarpPointer(display_, None, root_, 0, 0, 0, 0, width_ - 1, height_ - 1);
    wm_protocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
    wm_delete_window_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    net_wm_pid_ = XInternAtom(display_, "_NET_WM_PID", False);
    XSync(display_, True);
    return true;
  }
  ~DisplayWatch() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }

  Display* display() const { return display_; }
  Window root() const { return root_; }
  int width() const { return width_; }
  int height() const { return height_; }
  bool IsDamage(const XEvent& event) const { return event.type == damage_event_ + XDamageNotify; }

  // The screen's pixels in a rectangle, 0xRRGGBB each, as the user would see them.
  std::vector<std::uint32_t> Read(const Rect& rect) const {
    std::vector<std::uint32_t> pixels;
    XImage* image = XGetImage(display_, root_, rect.x, rect.y, static_cast<unsigned>(rect.width),
                              static_cast<unsigned>(rect.height), AllPlanes, ZPixmap);
    if (image == nullptr) return pixels;
    pixels.reserve(static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height));
    for (int y = 0; y < rect.height; ++y) {
      const char* row = image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line;
      for (int x = 0; x < rect.width; ++x) {
        std::uint32_t pixel;
        std::memcpy(&pixel, row + 4 * x, 4);
        pixels.push_back(pixel & 0xFFFFFF);
      }
    }
    XDestroyImage(image);
    return pixels;
  }

  long WindowPid(Window window) const {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display_, window, net_wm_pid_, 0, 1, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) == Success &&
        data != nullptr && format == 32 && count == 1) {
      pid = *reinterpret_cast<long*>(data);
    }
    if (data != nullptr) XFree(data);
    return pid;
  }

  // What a window manager sends when the user closes the window.
  void SendDelete(Window window) const {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = wm_protocols_;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(wm_delete_window_);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XFlush(display_);
  }

  // Events left from before: the next start begins with an empty queue.
  void Discard() const { XSync(display_, True); }

 private:
  Display* display_ = nullptr;
  Window root_ = 0;
  int width_ = 0, height_ = 0;
  int damage_event_ = 0;
  Damage damage_ = 0;
  Atom wm_protocols_ = None, wm_delete_window_ = None, net_wm_pid_ = None;
};

// ---- one start of a subject --------------------------------------------------------------

struct Subject {
  const char* label;
  std::string exe;
  bench::WindowShape shape;
  std::vector<std::uint32_t> banner;  // the banner's settled pixels: its complete paint
};

struct StartFigures {
  double visible_ms = -1, drawn_ms = -1, paint_ms = -1, close_ms = -1;
  double peak_rss = -1, rss = -1, pss = -1, private_dirty = -1, threads = -1;
  std::string failure;
};

class Started {
 public:
  Started(const std::string& exe, int log) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, log, 1);
    posix_spawn_file_actions_adddup2(&actions, log, 2);
    char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
    start_ms_ = NowMs();
    if (posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (pid_ > 0) pidfd_ = pidfd_open(pid_, 0);
  }
  ~Started() {
    if (pid_ <= 0) return;
    if (!reaped_) {
      kill(pid_, SIGKILL);
      Reap();
    }
    if (pidfd_ >= 0) close(pidfd_);
  }
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;

  bool ok() const { return pid_ > 0 && pidfd_ >= 0; }
  pid_t pid() const { return pid_; }
  int pidfd() const { return pidfd_; }
  double start_ms() const { return start_ms_; }
  // The exit status, or -1 when it did not exit normally.
  int Reap() {
    int status = 0;
    reaped_ = waitpid(pid_, &status, 0) == pid_;
    return reaped_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int pidfd_ = -1;
  bool reaped_ = false;
  double start_ms_ = 0;
};

// Waits for the next event of the display, or for the process to end, until the deadline.
// The event's time is taken when it is taken off the connection.
enum class Woke { kEvent, kExited, kTimeout };
Woke NextEvent(const DisplayWatch& screen, const Started& run, double deadline, XEvent& event,
               double& stamp) {
  Display* display = screen.display();
  for (;;) {
    if (XEventsQueued(display, QueuedAfterReading) > 0) {
      stamp = NowMs();
      XNextEvent(display, &event);
      return Woke::kEvent;
    }
    const double left = deadline - NowMs();
    if (left <= 0) return Woke::kTimeout;
    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {run.pidfd(), POLLIN, 0}};
    if (poll(fds, 2, static_cast<int>(left) + 1) > 0 && (fds[1].revents & POLLIN) != 0 &&
        XEventsQueued(display, QueuedAfterReading) == 0) {
      stamp = NowMs();
      return Woke::kExited;
    }
  }
}

// Keeps the event queue short while waiting, until the deadline or the process's end.
Woke Drain(const DisplayWatch& screen, const Started& run, double deadline, double& stamp) {
  XEvent event;
  for (;;) {
    const Woke woke = NextEvent(screen, run, deadline, event, stamp);
    if (woke != Woke::kEvent) return woke;
  }
}

double ProcField(const std::string& file, const char* name) {
  std::ifstream in(file);
  std::string line;
  const std::size_t length = std::strlen(name);
  double sum = -1;
  while (std::getline(in, line)) {
    if (line.compare(0, length, name) == 0 && line.size() > length && line[length] == ':') {
      sum = (sum < 0 ? 0 : sum) + std::atof(line.c_str() + length + 1);
    }
  }
  return sum;
}

void ReadMemory(pid_t pid, StartFigures& figures) {
  const std::string proc = "/proc/" + std::to_string(pid);
  constexpr double kKibPerMib = 1024.0;
  figures.peak_rss = ProcField(proc + "/status", "VmHWM") / kKibPerMib;
  figures.rss = ProcField(proc + "/status", "VmRSS") / kKibPerMib;
  figures.threads = ProcField(proc + "/status", "Threads");
  const std::string rollup = proc + "/smaps_rollup";
  figures.pss = ProcField(rollup, "Pss") / kKibPerMib;
  // Only the written pages are the process's own whatever else runs: clean pages of a
  // library count as private or shared by whether another process maps them too.
  figures.private_dirty = ProcField(rollup, "Private_Dirty") / kKibPerMib;
}

// One start: waits for the subject's mapped window, then for its drawing, until the banner
// shows the settled pixels (or, with none given, until the banner has been left alone for
// kQuietMs, whose pixels then become the settled ones); reads memory, asks it to close and
// waits for its exit.
StartFigures MeasureStart(const DisplayWatch& screen, const Subject& subject, int log,
                          std::vector<std::uint32_t>* settled_out = nullptr) {
  StartFigures figures;
  screen.Discard();
  std::map<Window, Rect> windows;  // the root's children made since the start, and where
  Started run(subject.exe, log);
  if (!run.ok()) return figures.failure = "could not start", figures;
  const double deadline = run.start_ms() + kTimeoutMs;
  XEvent event;
  double stamp = 0;

  Window window = 0;
  Rect place;
  while (window == 0) {
    const Woke woke = NextEvent(screen, run, deadline, event, stamp);
    if (woke == Woke::kExited) return figures.failure = "ended before showing a window", figures;
    if (woke == Woke::kTimeout) return figures.failure = "no window mapped", figures;
    if (event.type == CreateNotify && event.xcreatewindow.parent == screen.root()) {
      const XCreateWindowEvent& c = event.xcreatewindow;
      windows[c.window] = {c.x, c.y, c.width, c.height};
    } else if (event.type == ConfigureNotify && event.xconfigure.event == screen.root()) {
      const XConfigureEvent& c = event.xconfigure;
      windows[c.window] = {c.x, c.y, c.width, c.height};
    } else if (event.type == MapNotify && event.xmap.event == screen.root() &&
               !event.xmap.override_redirect) {
      const auto known = windows.find(event.xmap.window);
      if (known == windows.end() || known->second.width != subject.shape.width ||
          known->second.height != subject.shape.height) {
        continue;
      }
      const double mapped = stamp;
      if (screen.WindowPid(event.xmap.window) != run.pid()) continue;
      window = event.xmap.window;
      place = known->second;
      figures.visible_ms = mapped - run.start_ms();
    }
  }

  const Rect banner = {place.x + subject.shape.client_left + bench::kBanner.left,
                       place.y + subject.shape.client_top + bench::kBanner.top,
                       bench::kBanner.width, bench::kBanner.height};
  double banner_drawn = -1;  // the last drawing on the banner not yet compared
  double last_banner_drawing = -1;
  for (;;) {
    const double until = settled_out != nullptr && last_banner_drawing >= 0
                             ? std::min(deadline, last_banner_drawing + kQuietMs)
                             : deadline;
    const Woke woke = NextEvent(screen, run, until, event, stamp);
    if (woke == Woke::kExited) return figures.failure = "ended before its banner was painted", figures;
    if (woke == Woke::kTimeout) {
      if (settled_out != nullptr && last_banner_drawing >= 0 && NowMs() < deadline) {
        *settled_out = screen.Read(banner);  // left alone long enough: settled
        break;
      }
      return figures.failure = "the banner never showed its settled pixels", figures;
    }
    if (event.type == ConfigureNotify && event.xconfigure.window == window) {
      figures.failure = "the window moved or changed its size after mapping";
      return figures;
    }
    if (!screen.IsDamage(event)) continue;
    const XRectangle& area = reinterpret_cast<const XDamageNotifyEvent&>(event).area;
    if (!place.Meets(area.x, area.y, area.width, area.height)) continue;
    if (figures.drawn_ms < 0) figures.drawn_ms = stamp - run.start_ms();
    if (banner.Meets(area.x, area.y, area.width, area.height)) {
      banner_drawn = last_banner_drawing = stamp;
    }
    // Compared once the drawing that has arrived is all taken: one read for a burst.
    if (settled_out == nullptr && banner_drawn >= 0 &&
        XEventsQueued(screen.display(), QueuedAfterReading) == 0) {
      if (screen.Read(banner) == subject.banner) {
        figures.paint_ms = banner_drawn - run.start_ms();
        break;
      }
      banner_drawn = -1;
    }
  }

  if (Drain(screen, run, NowMs() + kMemoryWaitMs, stamp) == Woke::kExited) {
    return figures.failure = "ended by itself after showing", figures;
  }
  ReadMemory(run.pid(), figures);

  screen.SendDelete(window);
  const double asked = NowMs();
  if (Drain(screen, run, asked + kTimeoutMs, stamp) != Woke::kExited) {
    return figures.failure = "did not end after WM_DELETE_WINDOW", figures;
  }
  figures.close_ms = stamp - asked;
  const int status = run.Reap();
  if (status != 0) figures.failure = "exit status " + std::to_string(status) + " after closing";
  return figures;
}

void Pause(const DisplayWatch& screen, double ms) {
  const double end = NowMs() + ms;
  while (NowMs() < end) {
    XSync(screen.display(), True);
    usleep(20000);
  }
}

// Two starts left to settle; the second's banner is the mark of a complete paint. Fails when
// the settled banner is what the screen shows there with no window.
bool Settle(const DisplayWatch& screen, Subject& subject, int log) {
  for (int i = 0; i < 2; ++i) {
    Pause(screen, kPauseMs);
    const StartFigures f = MeasureStart(screen, subject, log, &subject.banner);
    if (!f.failure.empty()) {
      std::fprintf(stderr, "%s, settling start: %s\n", subject.label, f.failure.c_str());
      return false;
    }
  }
  Pause(screen, kPauseMs);
  const quorvel::Point place = bench::CentredPlace(screen.width(), screen.height());
  const Rect spot = {place.x + subject.shape.client_left + bench::kBanner.left,
                     place.y + subject.shape.client_top + bench::kBanner.top,
                     bench::kBanner.width, bench::kBanner.height};
  const std::set<std::uint32_t> colours(subject.banner.begin(), subject.banner.end());
  std::fprintf(stderr, "%s: banner settled, %zu pixels, %zu colours\n", subject.label,
               subject.banner.size(), colours.size());
  if (subject.banner.empty() || subject.banner == screen.Read(spot)) {
    std::fprintf(stderr, "%s: the banner never showed anything of its own\n", subject.label);
    return false;
  }
  return true;
}

// ---- the figures -------------------------------------------------------------------------

struct Series {
  std::vector<double> visible, drawn, paint, paint_after_map, close, peak_rss, rss, pss, dirty,
      threads;
  void Add(const StartFigures& f) {
    const auto put = [](std::vector<double>& to, double value) {
      if (value >= 0) to.push_back(value);
    };
    put(visible, f.visible_ms);
    put(drawn, f.drawn_ms);
    put(paint, f.paint_ms);
    if (f.paint_ms >= 0 && f.visible_ms >= 0) paint_after_map.push_back(f.paint_ms - f.visible_ms);
    put(close, f.close_ms);
    put(peak_rss, f.peak_rss);
    put(rss, f.rss);
    put(pss, f.pss);
    put(dirty, f.private_dirty);
    put(threads, f.threads);
  }
};

double Median(const std::vector<double>& values) { return bench::Summarize(values).median; }

struct Report : bench::Report {
  static std::string Ratio(const char* of, double ratio) {
    char text[96];
    std::snprintf(text, sizeof text, "%s: **%.2f**", of, ratio);
    return text;
  }
  // The program's row, then each baseline's with the ratio of the program's median to its.
  void Three(const std::string& what, const std::vector<double>& program,
             const std::vector<double>& qt, const std::vector<double>& xlib) {
    Row(what, "program", program);
    Row(what, "Qt baseline", qt, Ratio("program / Qt", Median(program) / Median(qt)));
    Row(what, "Xlib baseline", xlib, Ratio("program / Xlib", Median(program) / Median(xlib)));
  }
};

using bench::Argument;

// The phases tool's runs: each started as the program is, its steps gathered.
std::string MeasurePhases(const DisplayWatch& screen, const std::string& exe, int runs, int log) {
  bench::StepTable steps;
  char out[] = "/tmp/quorvel-phases-XXXXXX";
  const int made = mkstemp(out);
  if (made < 0) return "";
  close(made);
  setenv("BENCH_PHASES_OUT", out, 1);
  for (int run = 0; run < runs; ++run) {
    Pause(screen, kPauseMs);
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long start_ns = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    setenv("BENCH_START_NS", std::to_string(start_ns).c_str(), 1);
    Started started(exe, log);
    if (started.ok() && started.Reap() == 0) bench::AddSteps(steps, out);
  }
  unsetenv("BENCH_PHASES_OUT");
  unsetenv("BENCH_START_NS");
  unlink(out);
  return bench::StepsMarkdown(steps);
}

}  // namespace

int main(int argc, char** argv) {
  Subject program = {"program", Argument(argc, argv, "--program", ""), bench::kProgramShape, {}};
  Subject qt = {"Qt baseline", Argument(argc, argv, "--qt-baseline", ""), bench::kBaselineShape,
                {}};
  Subject xlib = {"Xlib baseline", Argument(argc, argv, "--xlib-baseline", ""),
                  bench::kBaselineShape, {}};
  Subject lazy = {"program without bind-now", Argument(argc, argv, "--lazy-program", ""),
                  bench::kProgramShape, {}};
  const int runs = std::atoi(Argument(argc, argv, "--runs", "20"));
  if (program.exe.empty() || qt.exe.empty() || xlib.exe.empty() || runs < 1) {
    std::fprintf(stderr, "usage: bench_driver_linux --program <exe> --qt-baseline <exe> "
                         "--xlib-baseline <exe> [--runs N] [--report <md>] [--targets <md>] "
                         "[--log <file>]\n");
    return 2;
  }
  const int log = open(Argument(argc, argv, "--log", "/dev/null"),
                       O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (log < 0) {
    std::perror("--log");
    return 2;
  }
  DisplayWatch screen;
  std::string failure;
  if (!screen.Open(failure)) {
    std::fprintf(stderr, "%s\n", failure.c_str());
    return 1;
  }

  for (Subject* subject : {&program, &qt, &xlib, &lazy}) {
    if (!subject->exe.empty() && !Settle(screen, *subject, log)) return 1;
  }
  // The Qt baseline's second copy runs as a fourth subject: the ratio of the baseline to
  // itself shows how far these ratios move from 1 on this machine for no reason of the programs.
  Subject control = qt;
  control.label = "Qt baseline, second copy";
  struct Measured {
    Subject* subject;
    Series series;
  };
  std::vector<Measured> measured = {{&program, {}}, {&qt, {}}, {&xlib, {}}, {&control, {}}};
  if (!lazy.exe.empty()) measured.push_back({&lazy, {}});
  const int subjects = static_cast<int>(measured.size());
  int failures = 0;
  // Each run's own difference of the complete paint: the program against the Qt baseline, and
  // the baseline against its second copy. Taken within a run, a difference leaves out what
  // the machine does to all of a run's starts alike.
  std::vector<double> added, added_noise;
  for (int run = 1; run <= runs; ++run) {
    std::vector<double> paint(measured.size(), -1);
    // Who starts first in a run starts after the pause that follows another's exit, as the
    // others do; the order still turns every run, so that no subject always follows the same.
    for (int turn = 0; turn < subjects; ++turn) {
      const auto index = static_cast<std::size_t>((run + turn) % subjects);
      Measured& m = measured[index];
      Pause(screen, kPauseMs);
      const StartFigures f = MeasureStart(screen, *m.subject, log);
      m.series.Add(f);
      paint[index] = f.paint_ms;
      if (!f.failure.empty()) {
        ++failures;
        std::fprintf(stderr, "run %d, %s: %s\n", run, m.subject->label, f.failure.c_str());
      }
    }
    if (paint[0] >= 0 && paint[1] >= 0) added.push_back(paint[0] - paint[1]);
    if (paint[1] >= 0 && paint[3] >= 0) added_noise.push_back(paint[1] - paint[3]);
    std::fprintf(stderr, "run %d of %d done\n", run, runs);
  }
  std::string phases;
  if (const char* phases_exe = Argument(argc, argv, "--phases", nullptr)) {
    phases = MeasurePhases(screen, phases_exe, std::atoi(Argument(argc, argv, "--phases-runs", "10")),
                           log);
  }
  close(log);
  const Series& p = measured[0].series;
  const Series& q = measured[1].series;
  const Series& x = measured[2].series;
  const Series& c = measured[3].series;

  Report report;
  char line[1024];
  std::snprintf(line, sizeof line,
                "%d runs of each of the program, the Qt baseline, the Xlib baseline and a second "
                "copy of the Qt baseline, their order turning every run, each start %.0f ms after "
                "the last one's exit, on a %dx%d screen with no window manager. %d failed "
                "measurements.",
                runs, kPauseMs, screen.width(), screen.height(), failures);
  report.Line(line);
  report.Line("");
  report.Line(
      "Start-up counts from just before posix_spawn. Visible: the MapNotify of the subject's "
      "top-level window (373x174 for the program, which draws its skin's frame itself, "
      "367x149 for the baselines; its _NET_WM_PID the started process), taken off the "
      "driver's X connection. Drawing: DAMAGE of the root window, one event per rectangle; "
      "first drawing is the first rectangle inside the window after it is mapped (for the Xlib "
      "baseline, the server filling in the window's background). Complete banner paint: the "
      "first drawing on the banner's 336x80 after which the screen's pixels there (XGetImage "
      "of the root, read once per burst of drawing) equal those of a warm-up start left "
      "untouched for 500 ms. Memory: /proc 200 ms after that paint (VmHWM, VmRSS, and Pss and "
      "Private_Dirty of smaps_rollup; Pss shares a library's pages among all the processes "
      "on the machine that map it, so it moves with what else runs). Close: WM_DELETE_WINDOW sent as a "
      "window manager does to the process's exit (its pidfd), exit status 0.");
  report.Line("");
  report.Line("| measure | subject | n | median | min | p25 | p75 | max | ratio of the medians |");
  report.Line("|---|---|---|---|---|---|---|---|---|");
  report.Three("start-up to visible window (ms)", p.visible, q.visible, x.visible);
  report.Three("start-up to first drawing in the window (ms)", p.drawn, q.drawn, x.drawn);
  report.Three("start-up to complete banner paint (ms)", p.paint, q.paint, x.paint);
  report.Three("visible window to complete banner paint (ms)", p.paint_after_map,
               q.paint_after_map, x.paint_after_map);
  report.Three("close: WM_DELETE_WINDOW to process exit (ms)", p.close, q.close, x.close);
  report.Three("peak resident set, VmHWM (MiB)", p.peak_rss, q.peak_rss, x.peak_rss);
  report.Three("resident set after showing, VmRSS (MiB)", p.rss, q.rss, x.rss);
  report.Three("proportional set after showing, Pss (MiB)", p.pss, q.pss, x.pss);
  report.Three("private dirty pages after showing (MiB)", p.dirty, q.dirty, x.dirty);
  report.Three("threads after showing", p.threads, q.threads, x.threads);
  const auto noise = [&](const char* what, const std::vector<double>& baseline,
                         const std::vector<double>& copy) {
    const std::string label = std::string("noise floor: ") + what;
    report.Row(label, "Qt baseline", baseline);
    report.Row(label, "Qt baseline, second copy", copy,
               Report::Ratio("Qt / its second copy", Median(baseline) / Median(copy)));
    return Median(baseline) / Median(copy);
  };
  const double noise_visible = noise("start-up to visible window (ms)", q.visible, c.visible);
  const double noise_paint = noise("start-up to complete banner paint (ms)", q.paint, c.paint);
  report.Row("start-up to complete banner paint, each run's difference (ms)",
             "program - Qt baseline", added);
  report.Row("start-up to complete banner paint, each run's difference (ms)",
             "Qt baseline - its second copy", added_noise);
  double bind_now_visible = 0, bind_now_paint = 0;
  if (!lazy.exe.empty()) {
    const Series& l = measured[4].series;
    const auto side_by_side = [&](const char* what, const std::vector<double>& now,
                                  const std::vector<double>& lazily) {
      const std::string label = std::string("bind-now: ") + what;
      report.Row(label, "program", now);
      report.Row(label, "program without bind-now", lazily,
                 Report::Ratio("with / without", Median(now) / Median(lazily)));
      return Median(now) - Median(lazily);
    };
    bind_now_visible = side_by_side("start-up to visible window (ms)", p.visible, l.visible);
    bind_now_paint = side_by_side("start-up to complete banner paint (ms)", p.paint, l.paint);
  }

  report.Target("start-up to visible window (program / Qt baseline)",
                Median(p.visible) / Median(q.visible), 2.0, "x");
  report.Target("start-up to complete banner paint (program / Qt baseline)",
                Median(p.paint) / Median(q.paint), 2.0, "x");
  // Everything the program adds to the unskinned window of its shape: the skin, the
  // banner's decoding and the bus name; the median of each run's difference.
  report.Target("added start-up to the complete skinned paint (program - Qt baseline, "
                "the median of each run's difference)",
                Median(added), 2.0, " ms");
  report.Target("peak resident set (program; limit: Qt baseline + 2 MiB)", Median(p.peak_rss),
                Median(q.peak_rss) + 2, " MiB");
  report.Target("private dirty pages after showing (program; limit: Qt baseline + 2 MiB)",
                Median(p.dirty), Median(q.dirty) + 2, " MiB");
  report.Reference("start-up to visible window (program / Xlib baseline)",
                   Median(p.visible) / Median(x.visible), "x");
  report.Reference("start-up to complete banner paint (program / Xlib baseline)",
                   Median(p.paint) / Median(x.paint), "x");
  report.Reference("start-up to complete banner paint (Qt baseline / Xlib baseline: what Qt costs)",
                   Median(q.paint) / Median(x.paint), "x");
  report.Reference("close (program / Qt baseline)", Median(p.close) / Median(q.close), "x");
  report.Reference("noise floor, start-up to visible window (Qt baseline / its second copy)",
                   noise_visible, "x");
  report.Reference("noise floor, start-up to complete banner paint (Qt baseline / its second copy)",
                   noise_paint, "x");
  report.Reference("added start-up, the difference of the medians instead (program - Qt baseline)",
                   Median(p.paint) - Median(q.paint), " ms");
  report.Reference("noise floor of the added start-up (Qt baseline - its second copy, the median "
                   "of each run's difference)",
                   Median(added_noise), " ms");
  if (!lazy.exe.empty()) {
    report.Reference("bind-now's cost, start-up to visible window (program - without it)",
                     bind_now_visible, " ms");
    report.Reference("bind-now's cost, start-up to complete banner paint (program - without it)",
                     bind_now_paint, " ms");
  }

  if (!phases.empty()) {
    report.Line("");
    report.Line("### Where the program's time goes: its steps, timed from inside the process");
    report.Line("");
    report.Line(
        "The program's layers driven step by step as the program takes them (bench_phases_qt), "
        "the first frame seen through the toolkit's paint events, on the same display and bus; "
        "then the pieces of the first frame that a bare window does not have, each timed "
        "again alone in the same process (warm). The Qt baseline pays the toolkit's start, the "
        "window and its controls, the show and the controls' paint too.");
    report.Line("");
    report.text += phases;
  }
  std::fputs(report.text.c_str(), stdout);
  std::fputs(report.targets.c_str(), stdout);
  bench::SaveText(Argument(argc, argv, "--report", ""), report.text);
  bench::SaveText(Argument(argc, argv, "--targets", ""), report.targets);
  return failures == 0 ? 0 : 1;
}
