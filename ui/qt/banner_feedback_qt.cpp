#include "ui/qt/banner_feedback_qt.h"

#include <unistd.h>

#include <QDBusConnection>

#include "ui/feedback_request.h"
#include "ui/qt/main_window_qt.h"
#include "ui/qt/text_qt.h"

namespace quorvel {

namespace {

QString BusName() { return FromUtf8(FeedbackBusName(getpid())); }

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
  if (!bus.registerService(BusName())) {
    bus.unregisterObject(FromUtf8(kFeedbackObjectPath));
    return;
  }
  offered_ = true;
}

// Called by the bus on the main thread, one request at a time, as the window's other events.
int BannerFeedbackService::Feedback(int first, int second) {
  return RaiseBannerFeedback(first, second);
}

}  // namespace quorvel
