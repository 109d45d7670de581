// The banner's feedback request on Linux: a method of the session bus that another
// component calls with two 32-bit integers and that answers with the handler's result.
#pragma once

#include <QDBusError>
#include <QObject>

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
  explicit BannerFeedbackService(QObject* parent);
  ~BannerFeedbackService() override;

  // Offers the method under this process's bus name; without a session bus the program
  // runs on without it. The bus's answer arrives through the event loop.
  void Offer();

 public Q_SLOTS:
  int Feedback(int first, int second);

 private Q_SLOTS:
  void OnNameAnswer(uint answer);
  void OnNameRefused(const QDBusError& error);

 private:
  bool offered_ = false;
};

}  // namespace quorvel
