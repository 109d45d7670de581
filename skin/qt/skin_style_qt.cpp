#include "skin/qt/skin_style_qt.h"

#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>

#include "skin/qt/painter_qt.h"
#include "skinlib/paint/painter.h"

namespace quorvel {

namespace {

// A buffer for a control's face in the device pixels of what the painter paints on, which
// it draws one to one.
QImage DeviceFace(const QPainter& painter, const qskin::paint::Rect& whole) {
  const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatio() : 1.0;
  const qskin::paint::Rect device = qskin::paint::to_device(whole, static_cast<float>(ratio));
  QImage face(device.width(), device.height(), QImage::Format_RGB32);
  face.setDevicePixelRatio(ratio);
  return face;
}

}  // namespace

SkinStyle::SkinStyle(const SkinLook& look) : look_(look) {}

void SkinStyle::polish(QWidget* widget) {
  QProxyStyle::polish(widget);
  // Hot faces: the controls repaint when the mouse comes and goes.
  if (qobject_cast<QPushButton*>(widget) != nullptr ||
      qobject_cast<QLineEdit*>(widget) != nullptr) {
    widget->setAttribute(Qt::WA_Hover);
  }
}

void SkinStyle::unpolish(QWidget* widget) {
  widget->setAttribute(Qt::WA_Hover, false);
  QProxyStyle::unpolish(widget);
}

void SkinStyle::drawControl(ControlElement element, const QStyleOption* option,
                            QPainter* painter, const QWidget* widget) const {
  if (element == CE_PushButton && option != nullptr && painter != nullptr) {
    DrawButton(*option, *painter, widget);
    return;
  }
  QProxyStyle::drawControl(element, option, painter, widget);
}

void SkinStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                              QPainter* painter, const QWidget* widget) const {
  if (element == PE_PanelLineEdit && option != nullptr && painter != nullptr) {
    DrawEditBox(*option, *painter);
    return;
  }
  if (element == PE_FrameLineEdit) return;  // the panel has drawn the skin's border
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

int SkinStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                           const QWidget* widget) const {
  if (metric == PM_DefaultFrameWidth && qobject_cast<const QLineEdit*>(widget) != nullptr) {
    return kSkinEditEdge;
  }
  return QProxyStyle::pixelMetric(metric, option, widget);
}

void SkinStyle::DrawButton(const QStyleOption& option, QPainter& painter,
                           const QWidget* widget) const {
  namespace paint = qskin::paint;
  const qskin::Theme& t = look_.theme;
  const auto* button = qstyleoption_cast<const QStyleOptionButton*>(&option);
  const QStyle::State state = option.state;
  // The keyboard cues are shown, as the system shows them in the program's window, which
  // is no dialog that would hide them until the keyboard is used: a focused button has its
  // dotted ring.
  const paint::ButtonState st{
      state.testFlag(State_Enabled),
      state.testFlag(State_Sunken) || state.testFlag(State_On),
      state.testFlag(State_MouseOver),
      state.testFlag(State_HasFocus),
      button != nullptr && button->features.testFlag(QStyleOptionButton::DefaultButton),
      true};
  const paint::Rect whole = {0, 0, option.rect.width(), option.rect.height()};
  // A buffer of the painter's for the button, in the button's coordinates.
  QImage face = DeviceFace(painter, whole);
  if (face.isNull()) return;
  const auto scale = static_cast<float>(face.devicePixelRatio());
  const paint::Surface s = SurfaceOf(face);
  // Over the parent's background, the skin's.
  paint::fill_rect(s, paint::to_device(whole, scale), t.colour[qskin::background]);
  paint::paint_button(s, t, whole, st, scale);
  paint::set_opaque(s);
  painter.drawImage(option.rect.topLeft(), face);
  if (button == nullptr || button->text.isEmpty()) return;

  // The text centred as a block in the label's room, as the system's button draws it.
  const paint::ButtonLabel label = paint::button_label(t, whole, st);
  const QPoint at = option.rect.topLeft();
  const int flags = Qt::AlignCenter | Qt::TextWordWrap;
  painter.save();
  painter.setClipRect(QtRect(label.reach).translated(at));
  if (widget != nullptr) painter.setFont(widget->font());
  const QRect room = QtRect(label.rect).translated(at);
  if (label.engraved) {
    painter.setPen(ColourOf(label.engrave_colour));
    painter.drawText(room.translated(0, 1), flags, button->text);
  }
  painter.setPen(ColourOf(label.colour));
  painter.drawText(room, flags, button->text);
  painter.restore();
}

void SkinStyle::DrawEditBox(const QStyleOption& option, QPainter& painter) const {
  namespace paint = qskin::paint;
  const QStyle::State state = option.state;
  const paint::EditState st{state.testFlag(State_Enabled), state.testFlag(State_ReadOnly),
                            state.testFlag(State_HasFocus), state.testFlag(State_MouseOver)};
  const paint::Rect whole = {0, 0, option.rect.width(), option.rect.height()};
  QImage face = DeviceFace(painter, whole);
  if (face.isNull()) return;
  const paint::Surface s = SurfaceOf(face);
  paint::paint_edit_box(s, look_.theme, whole, kSkinEditEdge, st,
                        static_cast<float>(face.devicePixelRatio()));
  paint::set_opaque(s);
  painter.drawImage(option.rect.topLeft(), face);
}

}  // namespace quorvel
