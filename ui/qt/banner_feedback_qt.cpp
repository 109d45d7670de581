#include "ui/qt/banner_feedback_qt.h"

#include <unistd.h>

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>

#include "ui/feedback_request.h"
#include "ui/qt/main_window_qt.h"
#include "ui/qt/text_qt.h"

namespace quorvel {

namespace {

QString BusName() { return FromUtf8(FeedbackBusName(getpid())); }

constexpr unsigned kDoNotQueue = 4;     // RequestName: fail at once rather than wait in line
constexpr unsigned kPrimaryOwner = 1;   // RequestName's answer: the name is ours

}  // namespace

BannerFeedbackService::BannerFeedbackService(QObject* parent) : QObject(parent) {}

BannerFeedbackService::~BannerFeedbackService() {
  if (!offered_) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  bus.unregisterService(BusName());
  bus.unregisterObject(FromUtf8(kFeedbackObjectPath));
}

void BannerFeedbackService::Offer() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  if (!bus.registerObject(FromUtf8(kFeedbackObjectPath), this,
                          QDBusConnection::ExportAllSlots)) {
    return;
  }
  // The request leaves now, before the window is shown, so the bus has given the name out
  // by the time anyone can see the window; only its answer, which the first frame does not
  // need, is taken later by the event loop.
  QDBusMessage request = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("RequestName"));
  request << BusName() << kDoNotQueue;
  offered_ = bus.callWithCallback(request, this, SLOT(OnNameAnswer(uint)),
                                  SLOT(OnNameRefused(QDBusError)));
  if (!offered_) bus.unregisterObject(FromUtf8(kFeedbackObjectPath));
}

void BannerFeedbackService::OnNameAnswer(uint answer) {
  if (answer != kPrimaryOwner) OnNameRefused(QDBusError());
}

void BannerFeedbackService::OnNameRefused(const QDBusError&) {
  if (!offered_) return;
  offered_ = false;
  QDBusConnection bus = QDBusConnection::sessionBus();
  bus.unregisterService(BusName());  // in case the bus gave it after all
  bus.unregisterObject(FromUtf8(kFeedbackObjectPath));
}

// Called by the bus on the main thread, one request at a time, as the window's other events.
int BannerFeedbackService::Feedback(int first, int second) {
  return RaiseBannerFeedback(first, second);
}

}  // namespace quorvel
