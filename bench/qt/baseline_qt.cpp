// The Qt floor the program is measured against: a bare Widgets window of the program's
// shape (a label with a plain pixmap, a line edit, a push button at the program's places),
// closed by the window manager's delete request. No D-Bus of its own, no JPEG, no filter.
#include <QApplication>
#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QString>
#include <QWidget>

#include <string_view>

#include "bench/qt/baseline_shape.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Quorvel baseline"));
  window.setFixedSize(bench::kClientWidth, bench::kClientHeight);

  QPixmap picture(bench::kBanner.width, bench::kBanner.height);
  picture.fill(QColor::fromRgb(bench::kBannerRgb));
  QLabel banner(&window);
  banner.setGeometry(bench::kBanner.left, bench::kBanner.top, bench::kBanner.width,
                     bench::kBanner.height);
  banner.setPixmap(picture);

  // The program's texts, so that both load the same fonts (the caption needs a CJK one).
  const auto utf8 = [](std::string_view text) {
    const std::string_view converted = quorvel::InUtf8(text);
    return QString::fromUtf8(converted.data(), static_cast<qsizetype>(converted.size()));
  };
  QLineEdit box(utf8(bench::kNumberBox.text), &window);
  box.setGeometry(bench::kNumberBox.left, bench::kNumberBox.top, bench::kNumberBox.width,
                  bench::kNumberBox.height);
  QPushButton button(utf8(bench::kButton.text), &window);
  button.setGeometry(bench::kButton.left, bench::kButton.top, bench::kButton.width,
                     bench::kButton.height);

  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const quorvel::Point place = bench::CentredPlace(screen.width(), screen.height());
  window.move(screen.x() + place.x, screen.y() + place.y);
  window.show();
  return application.exec();
}
