#include "ui/qt/banner_qt.h"

#include <QPaintEvent>
#include <QPainter>

#include <optional>
#include <span>
#include <utility>

#include "resources/qt/carried_data_qt.h"
#include "ui/jpeg_picture.h"
#include "ui/layout.h"

namespace quorvel {

Banner::Banner(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  // For a screen reader: whose banner it is, and that its link is not a click's.
  setAccessibleName(QStringLiteral("Tarnwick"));
  setAccessibleDescription(
      QStringLiteral("The maker's banner, a link to the maker's home page that a click does not open"));
  // It paints all of itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void Banner::DecodeOnce() {
  if (picture_state_ != PictureState::kNotDecoded) return;
  // Decoded as the toolkit's opaque pixels, which the image then shows in place.
  std::optional<Picture> picture = DecodeJpeg(BannerBytes(), 0xFF);
  if (!picture) {
    picture_state_ = PictureState::kDropped;
    return;
  }
  pixels_ = std::move(picture->bgrx);
  picture_ = QImage(pixels_.data(), picture->width, picture->height, picture->width * 4,
                    QImage::Format_RGB32);
  if (picture_.isNull()) {
    picture_state_ = PictureState::kDropped;
    return;
  }
  picture_state_ = PictureState::kDecoded;
}

void Banner::paintEvent(QPaintEvent* event) {
  DecodeOnce();
  QPainter painter(this);
  // On a high-density screen the picture is enlarged: smoothly, not in blocks.
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRect area = event->rect();
  painter.fillRect(area, palette().color(QPalette::Window));
  if (picture_state_ != PictureState::kDecoded) return;
  const Rect repaint = {area.left(), area.top(), area.right() + 1, area.bottom() + 1};
  for (const Point& at :
       TileOrigins(width(), height(), picture_.width(), picture_.height(), repaint)) {
    painter.drawImage(at.x, at.y, picture_);
  }
}

}  // namespace quorvel
