// The Linux program's start-up cut into its steps and timed from inside: the same layers as
// the program, driven step by step in the order RunProgram and LoadStartupWindow take them,
// then the first frame seen through the toolkit's paint events, then the pieces the first
// frame pays for, each timed alone. Run by bench_driver_linux --phases; tells where the
// time the program adds goes. Writes "step<TAB>ms" lines to the file named by
// BENCH_PHASES_OUT; the start of the process is the CLOCK_MONOTONIC nanosecond in
// BENCH_START_NS.
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QDBusConnection>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "resources/qt/carried_data_qt.h"
#include "shell/program.h"
#include "skin/builtin_skins.h"
#include "skinlib/format/skin_format.h"
#include "ui/events.h"
#include "ui/jpeg_picture.h"
#include "ui/main_window.h"
#include "ui/qt/main_window_qt.h"
#include "ui/window_description.h"

namespace {

double NowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

double StartMs() {
  const char* value = std::getenv("BENCH_START_NS");
  return value != nullptr ? static_cast<double>(std::strtoll(value, nullptr, 10)) / 1e6 : NowMs();
}

std::string g_lines;
double g_last = 0;

void Step(const char* name, double until = NowMs()) {
  char line[256];
  std::snprintf(line, sizeof line, "%s\t%.4f\n", name, until - g_last);
  g_lines += line;
  g_last = until;
}

// The first frame as the toolkit paints it: the window (the skin's frame and caption), then
// the controls, then the banner; done when the event loop comes back after the banner.
class FirstFrame : public QObject {
 public:
  explicit FirstFrame(QWidget* banner) : banner_(banner) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint || done_) return false;
    const double now = NowMs();
    if (watched == quorvel::MainWindowWidget() && !window_painted_) {
      window_painted_ = true;
      Step("ShowMainWindow returned to the window's first paint", now);
    } else if (window_painted_ && !control_painted_ && watched != banner_) {
      control_painted_ = true;
      Step("first frame: the window's own paint (the skin's frame, caption text and icon)", now);
    } else if (watched == banner_) {
      done_ = true;
      Step("first frame: the number box and the button painted", now);
      QTimer::singleShot(0, [] {
        Step("first frame: the banner decoded and painted, the frame sent");
        QCoreApplication::exit(0);
      });
    }
    return false;
  }

 private:
  QWidget* banner_;
  bool window_painted_ = false, control_painted_ = false, done_ = false;
};

// The banner is the child of the banner's size.
QWidget* BannerWidget() {
  const quorvel::ElementDescription& banner = quorvel::kMainWindowDescription[1];
  for (QWidget* child : quorvel::MainWindowWidget()->findChildren<QWidget*>()) {
    if (child->size() == QSize(banner.width, banner.height)) return child;
  }
  return nullptr;
}

// The pieces of the first frame that the program adds to a bare window, each again alone.
void TimePieces() {
  const auto skin = quorvel::BuiltInSkinBytes(quorvel::kAppliedSkinNumber);
  g_last = NowMs();
  qskin::Theme theme;
  qskin::set_defaults(theme);
  qskin::load(skin.data(), skin.size(), theme);
  qskin::release(theme);
  Step("alone, again: the applied skin unpacked and read (qskin::load), as the build does");
  const auto content = quorvel::AppliedSkinContent();
  qskin::set_defaults(theme);
  qskin::parse_content(content.data(), content.size(), theme);
  qskin::release(theme);
  Step("alone, again: the applied skin read from its carried content (qskin::parse_content)");
  quorvel::DecodeJpeg(quorvel::BannerBytes());
  Step("alone, again: the banner decoded (DecodeJpeg)");
  QDBusConnection bus = QDBusConnection::sessionBus();
  const QString name = QStringLiteral("org.tarnwick.QuorvelBench.Pid%1").arg(getpid());
  g_last = NowMs();
  if (bus.registerService(name)) {
    Step("alone: a bus name's round trip (the program's is answered while its window is built)");
    bus.unregisterService(name);
  }
}

}  // namespace

int main() {
  g_last = StartMs();
  Step("process start to main (loader, libraries, C++ runtime)");
  quorvel::PrepareProcess();
  Step("PrepareProcess: the toolkit started, run directory");
  quorvel::SendStartSignal();
  Step("SendStartSignal");
  const quorvel::MainWindowEvents events = quorvel::ProgramMainWindowEvents();
  if (!quorvel::CreateMainWindow(quorvel::kMainWindowDescription, events)) return 1;
  Step("CreateMainWindow: window and elements, hidden, the bus name asked for and given");
  if (events.created != nullptr) events.created();
  Step("the created event: the skin read (unpacked when the program was built), the window dressed");
  FirstFrame frame(BannerWidget());
  qApp->installEventFilter(&frame);
  quorvel::ShowMainWindow();
  Step("ShowMainWindow");
  QApplication::exec();
  qApp->removeEventFilter(&frame);
  TimePieces();

  if (const char* out = std::getenv("BENCH_PHASES_OUT")) {
    if (FILE* file = std::fopen(out, "wb")) {
      std::fwrite(g_lines.data(), 1, g_lines.size(), file);
      std::fclose(file);
    }
  }
  std::fputs(g_lines.c_str(), stdout);
  std::fflush(stdout);
  _exit(0);  // the window is not torn down: nothing after this is measured
}
