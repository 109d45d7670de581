#include "ui/qt/banner_feedback_qt.h"

#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>

#include "ui/feedback_request.h"
#include "ui/qt/main_window_qt.h"
#include "ui/qt/text_qt.h"

namespace quorvel {

namespace {

QString BusName() { return FromUtf8(FeedbackBusName(getpid())); }

constexpr unsigned kDoNotQueue = 4;    // RequestName: fail at once rather than wait in line
constexpr unsigned kPrimaryOwner = 1;  // RequestName's answers: the name is ours,
constexpr unsigned kAlreadyOwner = 4;  // or was already

}  // namespace

BannerFeedbackService::BannerFeedbackService(QObject* parent) : QObject(parent) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  // The object before the name, so that a call finds it as soon as the name is ours; calls
  // are taken only by the event loop, once the window is shown.
  if (!bus.registerObject(FromUtf8(kFeedbackObjectPath), this,
                          QDBusConnection::ExportAllSlots)) {
    return;
  }
  object_registered_ = true;
  // Asked for now, answered while the window is built: Offer rarely has to wait.
  QDBusMessage request = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("RequestName"));
  request << BusName() << kDoNotQueue;
  name_request_ = bus.asyncCall(request);
}

BannerFeedbackService::~BannerFeedbackService() {
  if (!object_registered_) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (offered_ || name_request_) bus.unregisterService(BusName());  // given or maybe given
  bus.unregisterObject(FromUtf8(kFeedbackObjectPath));
}

void BannerFeedbackService::Offer() {
  if (!name_request_) return;
  name_request_->waitForFinished();
  const QDBusReply<uint> answer = *name_request_;
  name_request_.reset();
  offered_ = answer.isValid() &&
             (answer.value() == kPrimaryOwner || answer.value() == kAlreadyOwner);
  if (offered_) return;
  // Refused, or owned by another: never queued for it, so there is nothing to give back.
  QDBusConnection::sessionBus().unregisterObject(FromUtf8(kFeedbackObjectPath));
  object_registered_ = false;
}

// Called by the bus on the main thread, one request at a time, as the window's other events.
int BannerFeedbackService::Feedback(int first, int second) {
  return RaiseBannerFeedback(first, second);
}

}  // namespace quorvel
