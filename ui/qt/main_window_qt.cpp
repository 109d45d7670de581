// The main window: a fixed-size top-level window holding the banner, the number box and
// the button, built hidden from its description.
#include "ui/qt/main_window_qt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <stdlib.h>

#include <array>
#include <limits>
#include <optional>

#include "resources/qt/carried_data_qt.h"
#include "shell/program.h"
#include "shell/qt/program_qt.h"
#include "ui/icon_image.h"
#include "ui/keyboard.h"
#include "ui/layout.h"
#include "ui/qt/banner_feedback_qt.h"
#include "ui/qt/banner_qt.h"
#include "ui/qt/text_qt.h"

namespace quorvel {

namespace {

class MainWindow;

struct MainWindowState {
  MainWindow* window = nullptr;
  std::array<QWidget*, kMainWindowDescription.size()> elements = {};  // [0] unused
  MainWindowEvents events;
  bool deliver_events = false;
  std::span<const ElementDescription> description;
};

MainWindowState g_main;  // the program has exactly one window

std::optional<std::size_t> ElementIndex(const QWidget* widget) {
  for (std::size_t i = 1; i < g_main.description.size(); ++i) {
    if (widget != nullptr && g_main.elements[i] == widget) return i;
  }
  return std::nullopt;
}

QWidget* ElementWithKind(ElementKind kind) {
  for (std::size_t i = 1; i < g_main.description.size(); ++i) {
    if (g_main.description[i].kind == kind) return g_main.elements[i];
  }
  return nullptr;
}

Key KeyOf(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Escape: return Key::kEscape;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return Key::kTab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return Key::kEnter;
    case Qt::Key_F1: return Key::kF1;
    default: return Key::kOther;
  }
}

// The typed characters the filter lets through, in order.
QString AcceptedCharacters(const QString& typed) {
  QString accepted;
  for (const QChar c : typed) {
    if (NumberBoxAcceptsCharacter(c.unicode())) accepted.append(c);
  }
  return accepted;
}

QIcon ProgramIcon() {
  const IconImage* image = ProgramIconImage();
  if (image == nullptr) return QIcon();
  // Blue, green, red, alpha is this machine's byte order of a 32-bit ARGB image.
  const QImage pixels(image->bgra.data(), image->width, image->height, image->width * 4,
                      QImage::Format_ARGB32);
  return QIcon(QPixmap::fromImage(pixels.copy()));
}

class MainWindow : public QWidget {
 public:
  MainWindow() {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    feedback_ = new BannerFeedbackService(this);
  }

  ~MainWindow() override {
    g_main = MainWindowState{};
    OnProgramWindowDestroyed();
  }

  void Offer() { feedback_->Offer(); }

  // The window looks at every key before the focused element handles it.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      return OnKey(*static_cast<QKeyEvent*>(event)) || FilterTyped(watched, *static_cast<QKeyEvent*>(event));
    }
    if (event->type() == QEvent::InputMethod) {
      return FilterCommitted(watched, *static_cast<QInputMethodEvent*>(event));
    }
    return QWidget::eventFilter(watched, event);
  }

 protected:
  // Every way of closing comes here. Where the window stays up to the end, the close is
  // taken without hiding it.
  void closeEvent(QCloseEvent* event) override {
    if (!EndsWithWindowShown()) {
      QWidget::closeEvent(event);
      return;
    }
    event->ignore();
    g_main.deliver_events = false;
    OnProgramWindowClosedShown();
  }

  bool focusNextPrevChild(bool next) override {
    MoveFocus(next);
    return true;
  }

  void keyPressEvent(QKeyEvent* event) override {
    if (!OnKey(*event)) QWidget::keyPressEvent(event);
  }

 private:
  bool OnKey(const QKeyEvent& event) {
    const Qt::KeyboardModifiers held = event.modifiers();
    const Modifiers modifiers = {held.testFlag(Qt::ShiftModifier) || event.key() == Qt::Key_Backtab,
                                 held.testFlag(Qt::ControlModifier),
                                 held.testFlag(Qt::AltModifier)};
    switch (ActionForKey(KeyOf(event), modifiers)) {
      case KeyAction::kCloseWindow:
        close();
        return true;
      case KeyAction::kFocusNext:
        MoveFocus(true);
        return true;
      case KeyAction::kFocusPrevious:
        MoveFocus(false);
        return true;
      case KeyAction::kNone:
        break;
    }
    return false;
  }

  void MoveFocus(bool forward) {
    const std::optional<std::size_t> next =
        NextTabStop(g_main.description, ElementIndex(QApplication::focusWidget()), forward);
    // Not a tab focus reason: the box keeps its caret and selection, as on Windows.
    if (next) g_main.elements[*next]->setFocus(Qt::OtherFocusReason);
  }

  static bool IsNumberBox(const QObject* watched) {
    return watched == ElementWithKind(ElementKind::kNumberBox);
  }

  // Typed characters the box refuses are dropped without a sound; control characters
  // (Backspace, the Ctrl shortcuts for copy, cut, paste and undo) always pass.
  static bool FilterTyped(QObject* watched, const QKeyEvent& event) {
    if (!IsNumberBox(watched) || event.text().isEmpty()) return false;
    const QString accepted = AcceptedCharacters(event.text());
    if (accepted == event.text()) return false;
    if (!accepted.isEmpty()) static_cast<QLineEdit*>(watched)->insert(accepted);
    return true;
  }

  // Text from an input method is typed text: it passes the same filter, character by
  // character. What is still being composed is left alone.
  static bool FilterCommitted(QObject* watched, const QInputMethodEvent& event) {
    if (!IsNumberBox(watched) || event.commitString().isEmpty()) return false;
    const QString accepted = AcceptedCharacters(event.commitString());
    if (accepted == event.commitString()) return false;
    QInputMethodEvent filtered(event.preeditString(), event.attributes());
    filtered.setCommitString(accepted, event.replacementStart(), event.replacementLength());
    QCoreApplication::sendEvent(watched, &filtered);
    return true;
  }

  BannerFeedbackService* feedback_ = nullptr;
};

QWidget* CreateElement(const ElementDescription& element, QWidget* parent) {
  switch (element.kind) {
    case ElementKind::kBannerLabel:
      return new Banner(parent);
    case ElementKind::kPushButton: {
      auto* button = new QPushButton(FromUtf8(InUtf8(element.text)), parent);
      // Enter clicks nothing: there is no default button.
      button->setAutoDefault(false);
      button->setDefault(false);
      QObject::connect(button, &QPushButton::clicked, [] {
        if (g_main.deliver_events && g_main.events.button_clicked != nullptr) {
          g_main.events.button_clicked();
        }
      });
      return button;
    }
    case ElementKind::kNumberBox: {
      auto* box = new QLineEdit(FromUtf8(InUtf8(element.text)), parent);
      box->setAccessibleName(FromUtf8(InUtf8(kNumberBoxAccessibleName)));
      // No length limit beyond the toolkit's own largest.
      box->setMaxLength(std::numeric_limits<int>::max());
      // Text arrives typed or pasted, not dropped, as in the system's edit control.
      box->setAcceptDrops(false);
      // An input method is asked for numbers without prediction; digits only would refuse
      // the hyphen the filter lets through.
      box->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhNoPredictiveText);
      box->setCursorPosition(0);
      box->deselect();
      return box;
    }
    case ElementKind::kTopLevelWindow:
      break;
  }
  return nullptr;
}

void PlaceElement(QWidget* child, const ElementDescription& element) {
  int height = element.height;
  if (element.kind == ElementKind::kNumberBox) {
    height = NumberBoxHeight(element.height, child->fontMetrics().height(),
                             child->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr,
                                                         child));
  }
  child->setGeometry(element.left, element.top, element.width, height);
}

bool CreateElements(std::span<const ElementDescription> description) {
  for (std::size_t i = 1; i < description.size(); ++i) {
    QWidget* child = CreateElement(description[i], g_main.window);
    if (child == nullptr) return false;
    g_main.elements[i] = child;
    child->setEnabled(description[i].enabled);
    PlaceElement(child, description[i]);
    child->installEventFilter(g_main.window);
  }
  // The first element of the description is topmost.
  for (std::size_t i = description.size() - 1; i >= 1; --i) g_main.elements[i]->raise();
  for (std::size_t i = 1; i < description.size(); ++i) {
    g_main.elements[i]->setVisible(description[i].visible);
  }
  return true;
}

}  // namespace

bool CreateMainWindow(std::span<const ElementDescription> description,
                      const MainWindowEvents& events) {
  if (description.size() < 1 || description.size() > kMainWindowDescription.size() ||
      g_main.window != nullptr || description[0].kind != ElementKind::kTopLevelWindow) {
    return false;
  }
  g_main.description = description;
  g_main.events = events;
  g_main.deliver_events = false;  // nothing reaches a handler while the window is built

  g_main.window = new MainWindow();
  MainWindow* window = g_main.window;
  const ElementDescription& frame = description[0];
  window->setWindowTitle(FromUtf8(InUtf8(frame.text)));
  window->setWindowIcon(ProgramIcon());
  window->setFixedSize(kClientWidth, kClientHeight);
  // Centred on the whole primary screen, by the outer size the window has on Windows.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect whole = screen != nullptr ? screen->geometry() : QRect();
  const Point place = CentreOnScreen(whole.width(), whole.height(), frame.width, frame.height);
  window->move(whole.left() + place.x, whole.top() + place.y);

  if (!CreateElements(description)) {
    delete window;
    return false;
  }
  const std::optional<std::size_t> first = InitialFocus(description);
  if (first) g_main.elements[*first]->setFocus(Qt::OtherFocusReason);
  window->Offer();
  g_main.deliver_events = true;
  return true;
}

void ShowMainWindow() {
  if (!MainWindowExists()) return;
  g_main.window->show();
  // The toolkit has taken the launch's start-up id and activation token for this window
  // (the display's connection the id, the window's surface the token): the browser's opener
  // must not inherit them.
  unsetenv("DESKTOP_STARTUP_ID");
  unsetenv("XDG_ACTIVATION_TOKEN");
  // Without a window manager nothing else activates a new window.
  g_main.window->activateWindow();
}

bool MainWindowExists() { return g_main.window != nullptr; }

QWidget* MainWindowWidget() { return g_main.window; }

const IconImage* ProgramIconImage() {
  static const std::optional<IconImage> image = DecodeIconImage(ProgramIconBytes());
  return image ? &*image : nullptr;
}

std::int32_t RaiseBannerFeedback(std::int32_t first, std::int32_t second) {
  if (g_main.deliver_events && g_main.events.banner_feedback != nullptr) {
    g_main.events.banner_feedback(first, second);
  }
  return 0;
}

Text GetNumberBoxText() {
  const auto* box = static_cast<QLineEdit*>(ElementWithKind(ElementKind::kNumberBox));
  if (box == nullptr) return Text();
  const QByteArray text = box->text().toUtf8();
  return Text(text.constData(), static_cast<std::size_t>(text.size()));
}

}  // namespace quorvel
