// Opening an address in the desktop's default browser: xdg-open, found on the search path,
// gets the address as its one argument, with no shell between, so that no character of the
// address can change which program runs or what it is given.
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>

#include "links/browser_opener.h"
#include "shell/text.h"

extern char** environ;

namespace quorvel {

namespace {

constexpr char kOpener[] = "xdg-open";
constexpr int kPollMilliseconds = 200;

// The started opener is waited for without blocking, so that it leaves no zombie: through
// a process descriptor where the kernel has them, else by polling.
void ReapWhenDone(pid_t child) {
  const int descriptor = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
  if (descriptor >= 0) {
    auto* notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, [notifier, child, descriptor] {
      notifier->setEnabled(false);
      waitpid(child, nullptr, WNOHANG);
      close(descriptor);
      notifier->deleteLater();
    });
    return;
  }
  auto* timer = new QTimer();
  QObject::connect(timer, &QTimer::timeout, [timer, child] {
    if (waitpid(child, nullptr, WNOHANG) != 0) timer->deleteLater();
  });
  timer->start(kPollMilliseconds);
}

}  // namespace

void OpenUrlInBrowser(std::string_view address) {
  const Text argument(address);  // NUL-terminated; a NUL inside would end it there
  char* arguments[] = {const_cast<char*>(kOpener), const_cast<char*>(argument.c_str()), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  // The opener inherits none of the program's descriptors beyond the standard three, and
  // starts with the default signal handling and no signal blocked.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t child = 0;
  const int started = posix_spawnp(&child, kOpener, &actions, &attributes, arguments, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (started == 0) ReapWhenDone(child);  // a failure to start is silent
}

}  // namespace quorvel
