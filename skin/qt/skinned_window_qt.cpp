#include "skin/qt/skinned_window_qt.h"

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegion>
#include <QTimer>
#include <QTransform>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "shell/qt/program_qt.h"
#include "skin/qt/painter_qt.h"
#include "skin/qt/skin_accessible_qt.h"
#include "skin/qt/skin_style_qt.h"
#include "skinlib/paint/painter.h"
#include "ui/icon_image.h"
#include "ui/layout.h"

namespace quorvel {

namespace {

namespace paint = qskin::paint;

constexpr int kCaptionIconSide = 16;
constexpr int kKeyboardMoveStep = 8;  // pixels an arrow key moves the window by

// The window's icon as the caption shows it: boxed down to the caption's size in device
// pixels, or to the icon's own when the screen wants more than it has.
IconImage CaptionIcon(const IconImage& icon, int side) {
  return side >= icon.width ? icon : BoxDownIcon(icon, side);
}

std::optional<IconImage> UsableIcon(const IconImage* icon) {
  if (icon == nullptr || icon->width != icon->height || icon->width < kCaptionIconSide) {
    return std::nullopt;
  }
  return *icon;
}

xcb_connection_t* X11Connection() {
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

// A Wayland client can neither place its window nor warp the pointer: moving is the
// compositor's, and the window's shape comes from its alpha, as no shape extension exists.
bool PlacesItself() { return !OnWayland(); }

// The atoms of the names, asked for together: one trip to the server for all of them.
template <std::size_t N>
std::array<xcb_atom_t, N> Atoms(xcb_connection_t* connection, const char* const (&names)[N]) {
  std::array<xcb_intern_atom_cookie_t, N> asked;
  for (std::size_t i = 0; i < N; ++i) {
    asked[i] = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(names[i])),
                               names[i]);
  }
  std::array<xcb_atom_t, N> atoms;
  for (std::size_t i = 0; i < N; ++i) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, asked[i], nullptr);
    atoms[i] = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
  }
  return atoms;
}

// What the window tells a window manager, which draws no frame for it: a normal window
// that can be moved, minimised and closed, but neither resized nor maximised in any form.
// For a frameless window Qt writes no functions, which a manager reads as all of them, and
// adds KDE's "override" type, which makes some managers (openbox) take every function away.
void TellWindowManager(QWidget* window) {
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr) return;
  const auto id = static_cast<xcb_window_t>(window->winId());
  const auto [motif, type, normal] = Atoms(
      connection, {"_MOTIF_WM_HINTS", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL"});
  if (motif != XCB_ATOM_NONE) {
    constexpr std::uint32_t kFunctions = 1, kDecorations = 2;       // which fields hold
    constexpr std::uint32_t kMove = 4, kMinimise = 8, kClose = 32;  // the functions
    const std::uint32_t hints[5] = {kFunctions | kDecorations, kMove | kMinimise | kClose, 0, 0,
                                    0};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, motif, motif, 32, 5, hints);
  }
  if (type != XCB_ATOM_NONE && normal != XCB_ATOM_NONE) {
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, type, XCB_ATOM_ATOM, 32, 1,
                        &normal);
  }
}

// The skin's rounded corners on a window of this size: each row keeps the pixels whose
// centres the shape covers (sizes and rows in device pixels at a scale).
QRegion ShapeRegion(int width, int height, int top, int bottom, float scale) {
  QRegion shape;
  for (int y = 0; y < height; ++y) {
    const int inset = paint::shape_inset(width, height, top, bottom, y, scale);
    shape += QRect(inset, y, width - 2 * inset, 1);
  }
  return shape;
}

// The shape on the X server in its own pixels, which are the screen's: a mask given to the
// toolkit is in the window's pixels and would be cut in steps of the scale. False
// without X.
bool ShapeOnX11(QWidget* window, const QRegion& shape) {
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr) return false;
  std::vector<xcb_rectangle_t> rects;
  for (const QRect& r : shape) {  // banded, top to bottom and left to right
    rects.push_back({static_cast<std::int16_t>(r.x()), static_cast<std::int16_t>(r.y()),
                     static_cast<std::uint16_t>(r.width()), static_cast<std::uint16_t>(r.height())});
  }
  xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING,
                       XCB_CLIP_ORDERING_YX_BANDED, static_cast<xcb_window_t>(window->winId()), 0,
                       0, static_cast<std::uint32_t>(rects.size()), rects.data());
  xcb_flush(connection);
  return true;
}

class SkinnedWindow;

// Every dressed window and its skin, on the toolkit's thread.
std::vector<std::pair<const QWidget*, SkinnedWindow*>>& Dressed() {
  static std::vector<std::pair<const QWidget*, SkinnedWindow*>> dressed;
  return dressed;
}

// Lives as long as its window, whose child it is.
class SkinnedWindow : public QObject {
 public:
  SkinnedWindow(QWidget* window, qskin::Theme& theme, const IconImage* icon)
      : QObject(window), window_(window), source_icon_(UsableIcon(icon)) {
    qskin::set_defaults(look_.theme);
    qskin::move_theme(look_.theme, theme);
    Dressed().emplace_back(window, this);
  }
  ~SkinnedWindow() override {
    std::erase(Dressed(), std::pair<const QWidget*, SkinnedWindow*>(window_, this));
    qskin::release(look_.theme);
  }

  void Dress();
  void SetAero(bool on) {
    if (aero_ == on) return;
    aero_ = on;
    Redraw();
  }
  void KeepActive() {
    keep_active_ = true;
    Redraw();
  }
  const paint::FrameLayout& Layout() const { return layout_; }
  void Press(paint::CaptionBox box) { Act(box); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class Move { kNone, kDragging, kFollowing };

  bool Active() const { return keep_active_ || window_->isActiveWindow(); }
  // Device pixels to a window pixel on the window's screen.
  float Scale() const { return static_cast<float>(window_->devicePixelRatio()); }
  // The caption band between the frame's sides: what moves the window and opens its menu.
  bool InCaption(QPoint at) const {
    return at.y() >= layout_.band_top && at.y() < layout_.inner.top &&
           at.x() >= layout_.inner.left && at.x() < layout_.inner.right;
  }
  paint::FrameState State() const;
  void Compose();
  void Shape();
  void LayIcon(const paint::Surface& s, float scale);
  void DrawCaptionText(const paint::Surface& s, QImage& caption, float scale);
  void Redraw() {
    composed_ = false;
    window_->update();
  }
  void RedrawCaption() {
    composed_ = false;
    window_->update(0, 0, layout_.width, layout_.inner.top);
  }

  bool OnPaint(const QPaintEvent& event);
  bool OnMouse(QEvent::Type type, const QMouseEvent& event);
  bool OnKey(const QKeyEvent& event);
  void SetHot(paint::CaptionBox box);
  void Act(paint::CaptionBox box);
  void OpenMenu(QPoint global);
  void StartFollowing();
  void StopMoving();

  QWidget* window_;
  std::optional<IconImage> source_icon_;
  std::optional<IconImage> icon_;  // boxed down for the screen the caption was composed for
  SkinLook look_;
  SkinStyle* style_ = nullptr;
  paint::FrameLayout layout_{};
  bool aero_ = false;
  bool keep_active_ = false;
  paint::CaptionBox hot_ = paint::CaptionBox::none;
  paint::CaptionBox pressed_ = paint::CaptionBox::none;
  bool pressed_inside_ = false;
  bool right_pressed_ = false;
  // The frame's painted strips: the caption, the bottom, the left and the right side.
  static constexpr int kStrips = 4;
  struct Strip {
    QPoint at;
    QImage image;
  };
  std::array<Strip, kStrips> strips_;  // in device pixels
  bool composed_ = false;
  float composed_scale_ = 0.f;
  Move move_ = Move::kNone;
  QPoint move_window_, move_cursor_;  // where the window and the pointer were at the start
  QMenu* menu_ = nullptr;
  // Where the window's shape is cut from its alpha: what it shows, in device pixels.
  bool cut_by_alpha_ = false;
  QRegion input_;  // the input region, in the window's pixels
  bool input_given_ = false;  // to the window's surface since it was made
  QRegion shown_;
  float shown_scale_ = 0.f;
};

void SkinnedWindow::Dress() {
  const QSize client = window_->size();
  const int width = client.width() + 2 * kFrameWidth;
  const int height = client.height() + 2 * kFrameWidth + kCaptionHeight;
  const paint::Rect inner = {kFrameWidth, kFrameWidth + kCaptionHeight,
                             kFrameWidth + client.width(),
                             kFrameWidth + kCaptionHeight + client.height()};
  // The boxes the window asks for; a window of fixed size has no maximise box.
  const Qt::WindowFlags flags = window_->windowFlags();
  const bool customised = flags.testFlag(Qt::CustomizeWindowHint);
  const bool has_min = !customised || flags.testFlag(Qt::WindowMinimizeButtonHint);
  const bool has_close = !customised || flags.testFlag(Qt::WindowCloseButtonHint);
  layout_ = paint::layout_frame(look_.theme, width, height, inner, has_min, false, has_close,
                                has_close, source_icon_.has_value());

  const QList<QWidget*> children = window_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  style_ = new SkinStyle(look_);
  style_->setParent(this);
  QPalette palette = window_->palette();
  palette.setColor(QPalette::Window, ColourOf(look_.theme.colour[qskin::background]));
  palette.setColor(QPalette::WindowText, ColourOf(look_.theme.colour[qskin::text]));
  palette.setColor(QPalette::Base, ColourOf(look_.theme.colour[qskin::edit_background]));
  palette.setColor(QPalette::Text, ColourOf(look_.theme.colour[qskin::edit_text]));
  window_->setPalette(palette);
  for (QWidget* child : children) {
    if (child->isWindow()) continue;
    child->move(child->pos() + QPoint(inner.left, inner.top));
    child->installEventFilter(this);  // after the window's own filter, so it comes first
    if (qobject_cast<QPushButton*>(child) != nullptr) child->setStyle(style_);
    if (auto* box = qobject_cast<QLineEdit*>(child)) {
      box->setStyle(style_);
      // The system's rule with the skin's edge: one line of the font and the edge twice.
      box->resize(box->width(),
                  NumberBoxHeight(box->height(), box->fontMetrics().height(), kSkinEditEdge));
    }
  }

  window_->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  window_->setFixedSize(width, height);
  window_->setMouseTracking(true);
  window_->installEventFilter(this);
  Shape();
  TellWindowManager(window_);
  // Another screen may have another scale: the shape and the pixels follow it.
  if (QWindow* handle = window_->windowHandle()) {
    connect(handle, &QWindow::screenChanged, this, [this] {
      Shape();
      Redraw();
    });
  }
}

void SkinnedWindow::Shape() {
  const int top = look_.theme.metric[qskin::corner_radius];
  const int bottom = look_.theme.metric[qskin::bottom_radius];
  if (top <= 0 && bottom <= 0) return;
  const float scale = Scale();
  if (ShapeOnX11(window_, ShapeRegion(paint::to_device(layout_.width, scale),
                                      paint::to_device(layout_.height, scale), top, bottom,
                                      scale))) {
    return;
  }
  const QRegion shape = ShapeRegion(layout_.width, layout_.height, top, bottom, 1.f);
  if (PlacesItself()) {
    window_->setMask(shape);
    return;
  }
  // On Wayland, which has no shapes, the pixels outside are left transparent, cut at each
  // paint on the screen's pixels, and the shape is the window's input region, so that
  // clicks outside go to what lies behind. That region is in the window's pixels: a mask on
  // the widget would also cut its painting in steps of the scale.
  cut_by_alpha_ = true;
  input_ = shape;
  input_given_ = false;
  window_->setAttribute(Qt::WA_TranslucentBackground);
  window_->winId();
  if (QWindow* handle = window_->windowHandle()) handle->setMask(shape);
}

paint::FrameState SkinnedWindow::State() const {
  // A box held down looks pressed while the pointer is on it and hot while it is off it;
  // otherwise the box under the pointer is hot.
  paint::FrameState st{Active(), aero_, hot_, paint::CaptionBox::none};
  if (pressed_ != paint::CaptionBox::none) {
    st.hot = pressed_inside_ ? paint::CaptionBox::none : pressed_;
    st.pressed = pressed_inside_ ? pressed_ : paint::CaptionBox::none;
  }
  return st;
}

void SkinnedWindow::Compose() {
  // The frame and the caption's boxes, strip by strip around the client area as the
  // Windows library paints them; the client area is only the skin's background, filled at
  // each paint, and the controls paint their own faces over it. The caption's strip gets
  // the icon and the text. All in the screen's device pixels.
  const float scale = Scale();
  const paint::Rect inner = layout_.inner;
  const int width = layout_.width, height = layout_.height;
  const paint::Rect parts[kStrips] = {{0, 0, width, inner.top},
                                      {0, inner.bottom, width, height},
                                      {0, inner.top, inner.left, inner.bottom},
                                      {inner.right, inner.top, width, inner.bottom}};
  const paint::FrameState state = State();
  for (int i = 0; i < kStrips; ++i) {
    Strip& strip = strips_[static_cast<std::size_t>(i)];
    const paint::Rect r = paint::to_device(parts[i], scale);
    strip.at = QPoint(r.left, r.top);
    if (r.empty()) {
      strip.image = QImage();
      continue;
    }
    if (strip.image.size() != QSize(r.width(), r.height())) {
      strip.image = QImage(r.width(), r.height(), QImage::Format_RGB32);
    }
    if (strip.image.isNull()) continue;
    const paint::Surface s = SurfaceOf(strip.image, r.left, r.top);
    paint::paint_frame(s, look_.theme, layout_, state, scale);
    if (i == 0) {
      LayIcon(s, scale);
      DrawCaptionText(s, strip.image, scale);
    } else {
      paint::set_opaque(s);
    }
  }
  composed_ = true;
  composed_scale_ = scale;
}

void SkinnedWindow::LayIcon(const paint::Surface& s, float scale) {
  if (!source_icon_ || layout_.icon.empty()) return;
  const paint::Rect r = paint::to_device(layout_.icon, scale);
  // From the icon's own image each time the caption's size on the screen changes, never
  // from a smaller copy.
  if (!icon_ || icon_->width != std::min(r.width(), source_icon_->width)) {
    icon_ = CaptionIcon(*source_icon_, r.width());
  }
  for (int y = 0; y < icon_->height && r.top + y < r.bottom; ++y) {
    for (int x = 0; x < icon_->width && r.left + x < r.right; ++x) {
      if (!s.contains(r.left + x, r.top + y)) continue;
      const std::uint8_t* p =
          &icon_->bgra[(static_cast<std::size_t>(y) * static_cast<std::size_t>(icon_->width) +
                        static_cast<std::size_t>(x)) * 4];
      const unsigned a = p[3];
      std::uint32_t& q = s.at(r.left + x, r.top + y);
      std::uint32_t out = 0;
      for (int c = 0; c < 3; ++c) {
        const unsigned under = (q >> (8 * c)) & 0xFF;
        out |= ((p[c] * a + under * (255 - a) + 127) / 255) << (8 * c);
      }
      q = out;
    }
  }
}

// Into the caption's strip, whose origin is the window's; the texts in the window's pixels,
// drawn at the strip's device resolution.
void SkinnedWindow::DrawCaptionText(const paint::Surface& s, QImage& caption, float scale) {
  const QString text = window_->windowTitle();
  const paint::CaptionText ct = paint::caption_text(look_.theme, layout_, Active(), aero_);
  if (text.isEmpty() || ct.rect.empty() || ct.reach.empty()) {
    paint::set_opaque(s);
    return;
  }
  QFont font = window_->font();
  font.setBold(ct.bold);
  const QFontMetrics metrics(font);
  const QString shown = metrics.elidedText(text, Qt::ElideRight, ct.rect.width());
  const int flags = Qt::TextSingleLine | Qt::AlignVCenter |
                    (ct.centred ? Qt::AlignHCenter : Qt::AlignLeft);
  if (ct.effect == qskin::text_glow) {
    // The halo: the text white on black, its coverage blurred and laid under the text.
    const paint::Rect halo = paint::halo_rect(ct, scale);
    QImage white(halo.width(), halo.height(), QImage::Format_RGB32);
    if (!white.isNull()) {
      white.fill(Qt::black);
      {
        QPainter p(&white);
        p.translate(-halo.left, -halo.top);
        p.scale(scale, scale);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QtRect(ct.rect), flags, shown);
      }
      std::vector<std::uint8_t> mask(static_cast<std::size_t>(halo.width()) *
                                     static_cast<std::size_t>(halo.height()));
      paint::coverage_mask(SurfaceOf(white), mask.data());
      paint::lay_halo(s, ct, mask.data(), scale);
    }
  }
  paint::set_opaque(s);
  QPainter p(&caption);
  p.setClipRect(QtRect(paint::to_device(ct.reach, scale)));
  p.scale(scale, scale);
  p.setFont(font);
  if (ct.effect == qskin::text_shadow) {
    p.setPen(ColourOf(ct.effect_colour));
    p.drawText(QtRect(ct.rect).translated(1, 1), flags, shown);
  }
  p.setPen(ColourOf(ct.colour));
  p.drawText(QtRect(ct.rect), flags, shown);
}

bool SkinnedWindow::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::KeyPress) return OnKey(*static_cast<QKeyEvent*>(event));
  // The Menu key has opened the window menu: the toolkit's context menu that follows the key
  // does not replace it.
  if (type == QEvent::ContextMenu &&
      static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
    return true;
  }
  if (watched != window_) return false;
  switch (type) {
    case QEvent::Paint:
      return OnPaint(*static_cast<QPaintEvent*>(event));
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
      return OnMouse(type, *static_cast<QMouseEvent*>(event));
    case QEvent::Enter: {
      // A compositor's pointer may come in with no move after it: its enter says where.
      const QPoint at = static_cast<QEnterEvent*>(event)->position().toPoint();
      if (pressed_ == paint::CaptionBox::none) {
        SetHot(paint::caption_box_at(layout_, at.x(), at.y()));
      }
      return false;
    }
    case QEvent::Hide:
      input_given_ = false;  // a Wayland surface is made anew when shown again
      return false;
    case QEvent::Leave:
      if (pressed_ == paint::CaptionBox::none) SetHot(paint::CaptionBox::none);
      return false;
    case QEvent::ActivationChange:
    case QEvent::WindowTitleChange:
      Redraw();
      return false;
    case QEvent::WindowStateChange:
      // A window of fixed size is never maximised, also not by a manager that offers it.
      if (window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        QTimer::singleShot(0, window_, &QWidget::showNormal);
      }
      // Whatever was held or hot before the window went away is not so when it is back.
      pressed_ = hot_ = paint::CaptionBox::none;
      Redraw();
      return false;
    default:
      return false;
  }
}

bool SkinnedWindow::OnPaint(const QPaintEvent& event) {
  const float scale = Scale();
  if (!composed_ || composed_scale_ != scale) Compose();
  QPainter painter(window_);
  painter.setClipRegion(event.region());
  // The strips are the screen's pixels: put them down one to one.
  const qreal ratio = window_->devicePixelRatio();
  painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
  if (cut_by_alpha_) {
    // The toolkit gives a new surface the input region unscaled, in the window's pixels;
    // given again once the surface is there, it takes the scale.
    if (!input_given_) {
      if (QWindow* handle = window_->windowHandle()) handle->setMask(input_);
      input_given_ = true;
    }
    if (shown_scale_ != scale) {
      shown_ = ShapeRegion(paint::to_device(layout_.width, scale),
                           paint::to_device(layout_.height, scale),
                           look_.theme.metric[qskin::corner_radius],
                           look_.theme.metric[qskin::bottom_radius], scale);
      shown_scale_ = scale;
    }
    painter.setClipRegion(shown_, Qt::IntersectClip);
  }
  // In bands of fewer rows than the toolkit's raster engine hands to its thread pool: on
  // the first frame, starting those threads costs more than the copy they would share.
  constexpr int kBandRows = 64;
  for (const Strip& strip : strips_) {
    for (int y = 0; y < strip.image.height(); y += kBandRows) {
      const int rows = std::min(kBandRows, strip.image.height() - y);
      painter.drawImage(strip.at + QPoint(0, y), strip.image, QRect(0, y, strip.image.width(), rows));
    }
  }
  painter.fillRect(QtRect(paint::to_device(layout_.inner, scale)),
                   ColourOf(look_.theme.colour[qskin::background]));
  return true;
}

bool SkinnedWindow::OnMouse(QEvent::Type type, const QMouseEvent& event) {
  const QPoint at = event.position().toPoint();
  const QPoint global = event.globalPosition().toPoint();
  const paint::CaptionBox box = paint::caption_box_at(layout_, at.x(), at.y());
  const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
  if (move_ == Move::kFollowing) {
    if (type == QEvent::MouseMove) {
      window_->move(move_window_ + (global - move_cursor_));
    } else if (press) {
      StopMoving();  // a click puts the window down where it is
    }
    return true;
  }
  if (move_ == Move::kDragging) {
    if (type == QEvent::MouseMove) window_->move(global - move_cursor_);
    if (type == QEvent::MouseButtonRelease && event.button() == Qt::LeftButton) StopMoving();
    return true;
  }
  switch (type) {
    case QEvent::MouseMove:
      if (pressed_ != paint::CaptionBox::none) {
        if ((box == pressed_) != pressed_inside_) {
          pressed_inside_ = box == pressed_;
          RedrawCaption();
        }
      } else {
        SetHot(box);
      }
      return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      if (event.button() == Qt::RightButton) {
        right_pressed_ = InCaption(at);
        return right_pressed_;
      }
      if (event.button() != Qt::LeftButton || !InCaption(at)) return false;
      if (box != paint::CaptionBox::none) {
        pressed_ = box;
        pressed_inside_ = true;
        RedrawCaption();
      } else if (!layout_.icon.empty() && layout_.icon.contains(at.x(), at.y())) {
        OpenMenu(window_->mapToGlobal(QPoint(layout_.icon.left, layout_.inner.top)));
      } else if (type == QEvent::MouseButtonPress) {
        // The window manager moves the window where it can; without one, the window
        // follows the pointer itself while the button is held.
        QWindow* handle = window_->windowHandle();
        if ((handle == nullptr || !handle->startSystemMove()) && PlacesItself()) {
          move_ = Move::kDragging;
          move_cursor_ = global - window_->pos();
        }
      }
      return true;  // no double-click on the caption maximises: there is nothing to do
    case QEvent::MouseButtonRelease:
      if (event.button() == Qt::RightButton && right_pressed_) {
        right_pressed_ = false;
        if (InCaption(at)) OpenMenu(global);
        return true;
      }
      if (event.button() == Qt::LeftButton && pressed_ != paint::CaptionBox::none) {
        const paint::CaptionBox held = pressed_;
        pressed_ = paint::CaptionBox::none;
        hot_ = box;
        RedrawCaption();
        if (box == held) Act(held);
        return true;
      }
      return false;
    default:
      return false;
  }
}

bool SkinnedWindow::OnKey(const QKeyEvent& event) {
  if (move_ == Move::kFollowing) {
    QPoint step;
    switch (event.key()) {
      case Qt::Key_Left: step = QPoint(-kKeyboardMoveStep, 0); break;
      case Qt::Key_Right: step = QPoint(kKeyboardMoveStep, 0); break;
      case Qt::Key_Up: step = QPoint(0, -kKeyboardMoveStep); break;
      case Qt::Key_Down: step = QPoint(0, kKeyboardMoveStep); break;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        StopMoving();
        return true;
      case Qt::Key_Escape:
        window_->move(move_window_);
        StopMoving();
        return true;
      default:
        return true;
    }
    // The pointer goes along, so that it stays where it was on the window.
    window_->move(window_->pos() + step);
    QCursor::setPos(QCursor::pos() + step);
    return true;
  }
  const bool alt_only = event.modifiers() == Qt::AltModifier;
  // Alt+Space, and the keys that desktops which keep Alt+Space for themselves leave alone.
  const bool menu_key = (event.key() == Qt::Key_Menu && event.modifiers() == Qt::NoModifier) ||
                        (event.key() == Qt::Key_F10 && event.modifiers() == Qt::ShiftModifier);
  if ((alt_only && event.key() == Qt::Key_Space) || menu_key) {
    // Where the system shows it: below the window's icon, at the client area's top.
    OpenMenu(window_->mapToGlobal(QPoint(layout_.inner.left, layout_.inner.top)));
    return true;
  }
  if (alt_only && event.key() == Qt::Key_F4) {
    window_->close();
    return true;
  }
  return false;
}

void SkinnedWindow::SetHot(paint::CaptionBox box) {
  if (hot_ == box) return;
  hot_ = box;
  RedrawCaption();
}

void SkinnedWindow::Act(paint::CaptionBox box) {
  if (box == paint::CaptionBox::close && layout_.close_enabled) window_->close();
  if (box == paint::CaptionBox::min) window_->showMinimized();
}

void SkinnedWindow::OpenMenu(QPoint global) {
  if (menu_ == nullptr) {
    menu_ = new QMenu(window_);
    menu_->addAction(QStringLiteral("&Move"), this, [this] {
      // Once the menu has let go of the pointer and the keyboard. Where the window cannot
      // place itself the compositor is asked to move it, which it may refuse; nothing then
      // waits for a move that cannot come.
      QTimer::singleShot(0, this, [this] {
        if (PlacesItself()) {
          StartFollowing();
        } else if (QWindow* handle = window_->windowHandle()) {
          handle->startSystemMove();
        }
      });
    });
    menu_->addAction(QStringLiteral("Mi&nimise"), window_, &QWidget::showMinimized);
    menu_->addSeparator();
    menu_->addAction(QStringLiteral("&Close\tAlt+F4"), window_, &QWidget::close);
  }
  menu_->popup(global);
}

// The menu's Move: the window follows the pointer, and the arrow keys move it, until a
// click or Enter puts it down; Escape puts it back where it was.
void SkinnedWindow::StartFollowing() {
  if (move_ != Move::kNone || !window_->isVisible()) return;
  move_ = Move::kFollowing;
  move_window_ = window_->pos();
  move_cursor_ = window_->mapToGlobal(
      QPoint(layout_.width / 2, (layout_.band_top + layout_.inner.top) / 2));
  QCursor::setPos(move_cursor_);
  window_->grabMouse(Qt::SizeAllCursor);
  window_->grabKeyboard();
}

void SkinnedWindow::StopMoving() {
  if (move_ == Move::kFollowing) {
    window_->releaseKeyboard();
    window_->releaseMouse();
  }
  move_ = Move::kNone;
}

SkinnedWindow* SkinOf(const QWidget* window) {
  for (const auto& [dressed, skinned] : Dressed()) {
    if (dressed == window) return skinned;
  }
  return nullptr;
}

}  // namespace

namespace {

bool Attach(QWidget* window, std::span<const std::uint8_t> bytes, const IconImage* icon,
            qskin::Status (*read)(const std::uint8_t*, std::size_t, qskin::Theme&)) {
  if (window == nullptr || bytes.empty() || SkinOf(window) != nullptr) return false;
  qskin::Theme theme;
  qskin::set_defaults(theme);
  if (read(bytes.data(), bytes.size(), theme) != qskin::Status::ok) {
    qskin::release(theme);
    return false;
  }
  auto* skinned = new SkinnedWindow(window, theme, icon);
  skinned->Dress();
  MakeFrameAccessible(window);
  return true;
}

}  // namespace

bool AttachSkin(QWidget* window, std::span<const std::uint8_t> skin, const IconImage* icon) {
  return Attach(window, skin, icon, [](const std::uint8_t* data, std::size_t size,
                                       qskin::Theme& theme) { return qskin::load(data, size, theme); });
}

bool AttachUnpackedSkin(QWidget* window, std::span<const std::uint8_t> content,
                        const IconImage* icon) {
  return Attach(window, content, icon, qskin::parse_content);
}

void SetSkinAero(QWidget* window, bool on) {
  if (SkinnedWindow* skinned = SkinOf(window)) skinned->SetAero(on);
}

void KeepSkinActive(QWidget* window) {
  if (SkinnedWindow* skinned = SkinOf(window)) skinned->KeepActive();
}

std::optional<QRect> CaptionButtonRect(const QWidget* window, CaptionButton button) {
  const SkinnedWindow* skinned = SkinOf(window);
  if (skinned == nullptr) return std::nullopt;
  const paint::FrameLayout& layout = skinned->Layout();
  const bool shown = button == CaptionButton::kClose ? layout.has_close : layout.has_min;
  const paint::Rect& r = button == CaptionButton::kClose ? layout.close : layout.min;
  if (!shown || r.empty()) return std::nullopt;
  return QtRect(r);
}

void PressCaptionButton(QWidget* window, CaptionButton button) {
  if (SkinnedWindow* skinned = SkinOf(window)) {
    skinned->Press(button == CaptionButton::kClose ? paint::CaptionBox::close
                                                   : paint::CaptionBox::min);
  }
}

}  // namespace quorvel
