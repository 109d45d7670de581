// The banner's feedback request on Linux: a method of the session bus that another
// component calls with two 32-bit integers and that answers with the handler's result.
#pragma once

#include <QDBusPendingCall>
#include <QObject>

#include <optional>

namespace quorvel {

class BannerFeedbackService : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.tarnwick.Quorvel.Banner")
  Q_CLASSINFO("D-Bus Introspection",
              "  <interface name=\"org.tarnwick.Quorvel.Banner\">\n"
              "    <method name=\"Feedback\">\n"
              "      <arg name=\"first\" type=\"i\" direction=\"in\"/>\n"
              "      <arg name=\"second\" type=\"i\" direction=\"in\"/>\n"
              "      <arg name=\"result\" type=\"i\" direction=\"out\"/>\n"
              "    </method>\n"
              "  </interface>\n")

 public:
  // Asks the session bus for this process's name without waiting for the answer.
  explicit BannerFeedbackService(QObject* parent);
  ~BannerFeedbackService() override;

  // Offers the method under the name once the bus has given it, which has mostly happened
  // by now; without a session bus, or with the name refused, the program runs on without it.
  void Offer();

 public Q_SLOTS:
  int Feedback(int first, int second);

 private:
  std::optional<QDBusPendingCall> name_request_;
  bool object_registered_ = false;
  bool offered_ = false;
};

}  // namespace quorvel
