#include "skin/qt/skin_accessible_qt.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <array>
#include <vector>

#include "skin/qt/skinned_window_qt.h"

namespace quorvel {

namespace {

constexpr std::array kButtons = {CaptionButton::kMinimise, CaptionButton::kClose};

// The names the window menu gives the same actions.
QString ButtonName(CaptionButton button) {
  return button == CaptionButton::kClose ? QStringLiteral("Close")
                                         : QStringLiteral("Minimise");
}

// A box the skin paints: no object of its own, it lives as long as its frame's interface.
class CaptionButtonAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  CaptionButtonAccessible(QWidget* window, CaptionButton button)
      : window_(window), button_(button) {}

  bool isValid() const override { return window_ != nullptr; }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override {
    return window_ != nullptr ? window_->windowHandle() : nullptr;
  }
  QAccessibleInterface* parent() const override {
    return window_ != nullptr ? QAccessible::queryAccessibleInterface(window_) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name ? ButtonName(button_) : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    const std::optional<QRect> r =
        window_ != nullptr ? CaptionButtonRect(window_, button_) : std::nullopt;
    if (!r) return QRect();
    return QRect(window_->mapToGlobal(r->topLeft()), r->size());
  }
  QAccessible::Role role() const override { return QAccessible::Button; }
  QAccessible::State state() const override {
    QAccessible::State state;
    if (window_ == nullptr || !window_->isVisible() || window_->isMinimized()) {
      state.invisible = true;
    }
    return state;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                : nullptr;
  }

  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (name != pressAction() || window_ == nullptr) return;
    // After the screen reader's call has returned: closing destroys the window and this.
    const CaptionButton button = button_;
    QTimer::singleShot(0, window_, [window = window_, button] {
      if (window != nullptr) PressCaptionButton(window, button);
    });
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  CaptionButton button() const { return button_; }

 private:
  QPointer<QWidget> window_;
  CaptionButton button_;
};

class FrameAccessible : public QAccessibleWidget {
 public:
  explicit FrameAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {
    for (const CaptionButton button : kButtons) {
      auto* box = new CaptionButtonAccessible(window, button);
      boxes_.push_back(box);
      ids_.push_back(QAccessible::registerAccessibleInterface(box));
    }
  }
  ~FrameAccessible() override {
    // With the application gone, the registry is ending and deletes the boxes itself.
    if (QCoreApplication::instance() == nullptr) return;
    for (const QAccessible::Id id : ids_) QAccessible::deleteAccessibleInterface(id);
  }

  QString text(QAccessible::Text t) const override {
    const QString text = QAccessibleWidget::text(t);
    return t == QAccessible::Name && text.isEmpty() ? widget()->windowTitle() : text;
  }
  int childCount() const override {
    return QAccessibleWidget::childCount() + static_cast<int>(Shown().size());
  }
  QAccessibleInterface* child(int index) const override {
    const int own = QAccessibleWidget::childCount();
    if (index < own) return QAccessibleWidget::child(index);
    const std::vector<CaptionButtonAccessible*> shown = Shown();
    const auto at = static_cast<std::size_t>(index - own);
    return at < shown.size() ? shown[at] : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    const std::vector<CaptionButtonAccessible*> shown = Shown();
    const auto found = std::find(shown.begin(), shown.end(), child);
    if (found != shown.end()) {
      return QAccessibleWidget::childCount() + static_cast<int>(found - shown.begin());
    }
    return QAccessibleWidget::indexOfChild(child);
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    for (CaptionButtonAccessible* box : Shown()) {
      if (box->rect().contains(x, y)) return box;
    }
    return QAccessibleWidget::childAt(x, y);
  }

 private:
  // The boxes the caption shows now.
  std::vector<CaptionButtonAccessible*> Shown() const {
    std::vector<CaptionButtonAccessible*> shown;
    for (CaptionButtonAccessible* box : boxes_) {
      if (CaptionButtonRect(widget(), box->button())) shown.push_back(box);
    }
    return shown;
  }

  std::vector<CaptionButtonAccessible*> boxes_;
  std::vector<QAccessible::Id> ids_;
};

std::vector<QPointer<QWidget>>& Frames() {
  static std::vector<QPointer<QWidget>> frames;
  return frames;
}

QAccessibleInterface* FrameFactory(const QString&, QObject* object) {
  for (const QPointer<QWidget>& frame : Frames()) {
    if (frame != nullptr && frame == object) return new FrameAccessible(frame);
  }
  return nullptr;
}

}  // namespace

void MakeFrameAccessible(QWidget* window) {
  static const bool installed = [] {
    QAccessible::installFactory(FrameFactory);
    return true;
  }();
  static_cast<void>(installed);
  std::erase_if(Frames(), [](const QPointer<QWidget>& frame) { return frame == nullptr; });
  Frames().emplace_back(window);
  // A screen reader may have met the window before it was dressed: it meets it afresh.
  QAccessibleInterface* known = QAccessible::queryAccessibleInterface(window);
  if (known != nullptr && dynamic_cast<FrameAccessible*>(known) == nullptr) {
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(known));
  }
}

}  // namespace quorvel
