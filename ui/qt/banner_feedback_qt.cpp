#include "ui/qt/banner_feedback_qt.h"

#include <unistd.h>

#include <QDBusConnection>

#include "ui/feedback_request.h"
#include "ui/qt/main_window_qt.h"

namespace quorvel {

namespace {

QString FromView(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString BusName() { return FromView(FeedbackBusName(getpid())); }

}  // namespace

BannerFeedbackService::BannerFeedbackService(QObject* parent) : QObject(parent) {}

BannerFeedbackService::~BannerFeedbackService() {
  if (!offered_) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  bus.unregisterService(BusName());
  bus.unregisterObject(FromView(kFeedbackObjectPath));
}

void BannerFeedbackService::Offer() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  if (!bus.registerObject(FromView(kFeedbackObjectPath), this,
                          QDBusConnection::ExportAllSlots)) {
    return;
  }
  if (!bus.registerService(BusName())) {
    bus.unregisterObject(FromView(kFeedbackObjectPath));
    return;
  }
  offered_ = true;
}

// Called by the bus on the main thread, one request at a time, as the window's other events.
int BannerFeedbackService::Feedback(int first, int second) {
  return RaiseBannerFeedback(first, second);
}

}  // namespace quorvel
