// A test build that plays an input method: once the number box has the focus it asks the
// box for the hints an input method reads, then sends it a preedit of "中" and a commit of
// "中1２-", the way the platform's input method reaches it, and writes what the box holds
// after each step to the file the environment names, one line each:
//   hints <the box's input method hints, decimal>
//   preedit <the box's text, UTF-8>
//   commit <the box's text, UTF-8>
//   QUORVEL_TEST_INPUT_METHOD_REPORT=<file>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QLineEdit>
#include <QTimer>

namespace {

constexpr int kPollMilliseconds = 20;

void Probe(QLineEdit* box) {
  QFile report(qEnvironmentVariable("QUORVEL_TEST_INPUT_METHOD_REPORT"));
  if (!report.open(QIODevice::WriteOnly)) return;
  QInputMethodQueryEvent query(Qt::ImHints);
  QCoreApplication::sendEvent(box, &query);
  report.write("hints " + QByteArray::number(query.value(Qt::ImHints).toInt()) + "\n");

  QInputMethodEvent preedit(QStringLiteral("中"), {});
  QCoreApplication::sendEvent(box, &preedit);
  report.write("preedit " + box->text().toUtf8() + "\n");

  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("中1２-"));
  QCoreApplication::sendEvent(box, &commit);
  report.write("commit " + box->text().toUtf8() + "\n");
}

void StartProbe() {
  auto* timer = new QTimer();
  QObject::connect(timer, &QTimer::timeout, [timer] {
    auto* box = qobject_cast<QLineEdit*>(QGuiApplication::focusObject());
    if (box == nullptr) return;
    timer->stop();
    timer->deleteLater();
    Probe(box);
  });
  timer->start(kPollMilliseconds);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(StartProbe)
