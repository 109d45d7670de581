// The program shell on Linux: the toolkit's event loop in place of the message loop, the
// orderly end after the window is destroyed, and the fatal-error box.
#include "shell/program.h"

#include <unistd.h>

#include <cstdio>

#include <QAbstractButton>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QThread>

#include "shell/fatal_error_text.h"
#include "shell/path_split.h"
#include "shell/qt/program_qt.h"
#include "ui/main_window.h"

namespace quorvel {

namespace {

struct ShellState {
  Text run_directory;
  Text executable_name;
  QApplication* application = nullptr;
  bool loop_entered = false;
  bool loop_running = false;
  bool closed_shown = false;
};

ShellState& State() {
  static ShellState state;
  return state;
}

// The toolkit is given the program's name and no options: the command line is not read.
int g_argument_count = 1;
char g_program_name[] = "quorvel";
char* g_arguments[] = {g_program_name, nullptr};

void WriteToStandardError(std::string_view text) {
  if (write(STDERR_FILENO, text.data(), text.size()) < 0 || write(STDERR_FILENO, "\n", 1) < 0) {
  }
}

// A toolkit that cannot start (no display to connect to) can show no window and no box:
// the fatal error for a start-up window that cannot be loaded goes to the standard error,
// after the toolkit's own reason, and ends the process as the box would.
void OnToolkitMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
  WriteToStandardError(message.toLocal8Bit().toStdString());
  if (type != QtFatalMsg) return;
  WriteToStandardError(FormatFatalErrorText(kStartupWindowFailedMessage, 0, kLinuxLineEnd).view());
  _exit(-1 & 0xFF);
}

// On Wayland the toolkit loads EGL at the first window only to learn whether it may draw
// window frames itself, though the program draws its own frame, in software. Unless the
// user has chosen, it is told not to, until the window is up: the programs the opener
// starts do not inherit the setting.
constexpr char kNoToolkitFrames[] = "QT_WAYLAND_DISABLE_WINDOWDECORATION";
bool g_no_toolkit_frames_set = false;

void StartToolkit() {
  ShellState& state = State();
  if (state.application != nullptr) return;
  if (!qEnvironmentVariableIsSet(kNoToolkitFrames)) {
    g_no_toolkit_frames_set = qputenv(kNoToolkitFrames, "1");
  }
  QCoreApplication::setApplicationName(QString::fromLatin1(g_program_name));
  QGuiApplication::setDesktopFileName(QStringLiteral("org.tarnwick.Quorvel"));
  const QtMessageHandler previous = qInstallMessageHandler(OnToolkitMessage);
  state.application = new QApplication(g_argument_count, g_arguments);
  qInstallMessageHandler(previous);
  // The loop ends when the window is destroyed, not when it is merely hidden.
  QApplication::setQuitOnLastWindowClosed(false);
}

// The path of the running executable as the system reports it.
Text ExecutablePathOfProcess() {
  Text path(256, '\0');
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length < 0) return Text();
    if (static_cast<std::size_t>(length) < path.size()) {
      path.resize(static_cast<std::size_t>(length));
      return path;
    }
    path.resize(path.size() * 2);
  }
}

void ShowFatalErrorBox(const char* text) {
  QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kFatalErrorCaption),
                  QString::fromUtf8(text), QMessageBox::Ok, nullptr);
  // One OK button in the middle, as the system's message box has it.
  if (auto* buttons = box.findChild<QDialogButtonBox*>()) buttons->setCenterButtons(true);
  if (QAbstractButton* ok = box.button(QMessageBox::Ok)) ok->setIcon(QIcon());
  box.exec();
}

// The session bus (the feedback service) and the accessibility bus (the toolkit's bridge,
// a connection of that name).
void DeliverQueuedBusMessages() {
  const QDBusConnection buses[] = {QDBusConnection::sessionBus(),
                                   QDBusConnection(QStringLiteral("a11y"))};
  for (const QDBusConnection& bus : buses) {
    if (!bus.isConnected()) continue;
    bus.call(QDBusMessage::createMethodCall(
                 QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                 QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")),
             QDBus::Block, 1000);
  }
}

}  // namespace

void PrepareProcess() {
  // The toolkit starts where COM starts on Windows: first, on the main thread.
  StartToolkit();
  ShellState& state = State();
  ExecutablePath split = SplitExecutablePath(ExecutablePathOfProcess(), IsNeverLeadByte, '/');
  state.run_directory = std::move(split.run_directory);
  state.executable_name = std::move(split.executable_name);
  // Failure is not fatal: nothing of the program depends on the current directory.
  if (chdir(PosixCurrentDirectoryForm(state.run_directory).c_str()) != 0) {
  }
}

Text GetRunDirectory() { return State().run_directory; }
Text GetExecutableName() { return State().executable_name; }

void RunMessageLoop() {
  ShellState& state = State();
  state.loop_entered = true;
  if (g_no_toolkit_frames_set) {
    qunsetenv(kNoToolkitFrames);  // read as the window was shown
    g_no_toolkit_frames_set = false;
  }
  if (!MainWindowExists() || state.closed_shown) return;
  state.loop_running = true;
  QApplication::exec();
  state.loop_running = false;
}

void OnProgramWindowDestroyed() {
  if (!MainWindowExists() && State().loop_entered) QCoreApplication::exit(0);
}

bool EndsWithWindowShown() { return OnWayland(); }

void OnProgramWindowClosedShown() {
  ShellState& state = State();
  state.closed_shown = true;
  if (state.loop_entered) QCoreApplication::exit(0);
}

void Shutdown() {
  // No outside library is bound and there is no COM here. The toolkit ends with its
  // application object, which must not go while its loop is still running (a fatal
  // error inside a handler).
  ShellState& state = State();
  if (state.closed_shown) {
    // Nor at all when the window is still up (EndsWithWindowShown). A process that ends
    // loses what its bus connections have not yet written (the reply to an accessibility
    // action that closed the window, for one): a round trip to each bus first, which the
    // bus answers only after what came before it. The status after a close is 0.
    DeliverQueuedBusMessages();
    std::fflush(nullptr);
    _exit(0);
  }
  if (!state.loop_running) {
    delete state.application;
    state.application = nullptr;
  }
}

void ReportFatalError(std::string_view message, std::int32_t code) {
  static bool reporting = false;
  const BoundedText text = FormatFatalErrorText(message, code, kLinuxLineEnd);
  const bool main_thread =
      State().application == nullptr || QThread::currentThread() == State().application->thread();
  if (!reporting && main_thread) {
    reporting = true;
    StartToolkit();
    ShowFatalErrorBox(text.c_str());
  } else {
    // A second error while the box is up, or one on a toolkit thread that cannot show a
    // box: the text goes to the standard error instead.
    WriteToStandardError(text.view());
  }
  // Nothing is held that the end of the process does not release; the toolkit's objects
  // are not torn down under a handler that may still be running.
  _exit(-1 & 0xFF);  // the system reports -1 as 255
}

}  // namespace quorvel
