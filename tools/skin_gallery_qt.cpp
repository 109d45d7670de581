// Draws the gallery of the built-in skins as the Linux program shows them: for
// each skin a window like the skin library's demo (skinlib/tests/win32/demo.cpp: a painted
// panel, the program's button and a client-edge edit) dressed by the program's own skin
// layer, kept active, six to a row on black, halved, as skinlib/docs/skins.png has them.
//   skin_gallery_qt <skin folder> <out.png>
// Runs without a display (QT_QPA_PLATFORM=offscreen).
#include <QApplication>
#include <QImage>
#include <QImageWriter>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QWidget>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "skin/builtin_skins.h"
#include "skin/qt/skinned_window_qt.h"

namespace {

constexpr int kColumns = 6;
constexpr int kCellWidth = 388, kCellHeight = 193;  // before halving
constexpr int kMargin = 4;
constexpr QRgb kPaintedColour = qRgb(0x12, 0x9A, 0x3C);

// The demo's self-painted panel.
class Panel : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kPaintedColour); }
};

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The window of one skin, frame included, with the screen's black outside its shape.
QImage DrawSkin(int number, const std::vector<std::uint8_t>& skin) {
  QWidget window(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  window.setWindowTitle(QString::fromUtf8("Quorvel \xE8\x8E\xB7\xE5\x8F\x96 - skin ") +
                        QString::number(number));
  window.resize(367, 149);  // the client area of a 373 x 174 window
  (new Panel(&window))->setGeometry(10, 10, 90, 90);
  (new QPushButton(QString::fromUtf8("\xE8\x8E\xB7\xE5\x8F\x96"), &window))
      ->setGeometry(250, 60, 90, 40);
  (new QLineEdit(QStringLiteral("12345"), &window))->setGeometry(115, 70, 120, 22);
  if (!quorvel::AttachSkin(&window, skin, nullptr)) return QImage();
  quorvel::KeepSkinActive(&window);
  QImage image = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setClipRegion(QRegion(image.rect()).subtracted(window.mask()));
  if (!window.mask().isEmpty()) painter.fillRect(image.rect(), Qt::black);
  return image;
}

// Each pixel the mean of a 2 x 2 block, rounded: the same bytes on every machine.
QImage Halved(const QImage& image) {
  QImage half(image.width() / 2, image.height() / 2, QImage::Format_RGB32);
  for (int y = 0; y < half.height(); ++y) {
    for (int x = 0; x < half.width(); ++x) {
      const QRgb a = image.pixel(2 * x, 2 * y), b = image.pixel(2 * x + 1, 2 * y);
      const QRgb c = image.pixel(2 * x, 2 * y + 1), d = image.pixel(2 * x + 1, 2 * y + 1);
      auto mean = [](int p, int q, int r, int s) { return (p + q + r + s + 2) / 4; };
      half.setPixel(x, y, qRgb(mean(qRed(a), qRed(b), qRed(c), qRed(d)),
                               mean(qGreen(a), qGreen(b), qGreen(c), qGreen(d)),
                               mean(qBlue(a), qBlue(b), qBlue(c), qBlue(d))));
    }
  }
  return half;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: skin_gallery_qt <skin folder> <out.png>\n");
    return 2;
  }
  QApplication application(argc, argv);
  const int rows = (quorvel::kBuiltInSkinCount + kColumns - 1) / kColumns;
  QImage sheet(kColumns * kCellWidth, rows * kCellHeight, QImage::Format_RGB32);
  sheet.fill(Qt::black);
  QPainter painter(&sheet);
  for (int number = 1; number <= quorvel::kBuiltInSkinCount; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "/skin%02d.she", number);
    const QImage window = DrawSkin(number, ReadFile(std::string(argv[1]) + name));
    if (window.isNull()) {
      std::fprintf(stderr, "%s%s: not a skin\n", argv[1], name);
      return 1;
    }
    const int at = number - 1;
    painter.drawImage((at % kColumns) * kCellWidth + kMargin,
                      (at / kColumns) * kCellHeight + kMargin, window);
  }
  painter.end();
  QImageWriter writer(QString::fromLocal8Bit(argv[2]), "png");
  if (!writer.write(Halved(sheet))) {
    std::fprintf(stderr, "%s: %s\n", argv[2], writer.errorString().toLocal8Bit().constData());
    return 1;
  }
  return 0;
}
