// The main window: a fixed-frame top-level window holding the banner, the number box and
// the button, built hidden from its description.
#include "ui/win32/main_window_win32.h"

#include <oleacc.h>

#include <string>

#include "resources/resource_ids.h"
#include "shell/win32/program_win32.h"
#include "shell/win32/wide_text_win32.h"
#include "ui/keyboard.h"
#include "ui/layout.h"
#include "ui/win32/banner_win32.h"

namespace quorvel {

namespace {

constexpr char kMainWindowClassName[] = "QuorvelMainWindow";
constexpr char kWindowNumberProperty[] = "QuorvelWindowNumber";
constexpr DWORD kMainWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX |
                                   WS_CLIPCHILDREN;

struct MainWindowState {
  HWND window = nullptr;
  HWND elements[kMainWindowDescription.size()] = {};  // by description index; [0] unused
  HWND last_focus = nullptr;
  HFONT font = nullptr;
  MainWindowEvents events;
  bool deliver_events = false;
  std::span<const ElementDescription> description;
};

MainWindowState g_main;  // the program has exactly one window
WNDPROC g_edit_procedure = nullptr;

HINSTANCE Instance() { return GetModuleHandleA(nullptr); }

std::optional<std::size_t> ElementIndex(HWND element) {
  for (std::size_t i = 1; i < g_main.description.size(); ++i) {
    if (element != nullptr && g_main.elements[i] == element) return i;
  }
  return std::nullopt;
}

HWND ElementWithKind(ElementKind kind) {
  for (std::size_t i = 1; i < g_main.description.size(); ++i) {
    if (g_main.description[i].kind == kind) return g_main.elements[i];
  }
  return nullptr;
}

// The element that gets the focus when the window does: the last one that had it, else
// the first of the tab cycle.
void RestoreFocus() {
  HWND target = g_main.last_focus;
  if (target == nullptr || !IsWindow(target)) {
    const std::optional<std::size_t> first = InitialFocus(g_main.description);
    target = first ? g_main.elements[*first] : nullptr;
  }
  if (target != nullptr) SetFocus(target);
}

void SaveFocus() {
  const HWND focus = GetFocus();
  if (focus != nullptr && IsChild(g_main.window, focus)) g_main.last_focus = focus;
}

void OnActivate(WPARAM wparam) {
  if (LOWORD(wparam) == WA_INACTIVE) {
    SaveFocus();
  } else if (!IsIconic(g_main.window)) {
    RestoreFocus();
  }
}

void OnCommand(WPARAM wparam, LPARAM lparam) {
  const HWND source = reinterpret_cast<HWND>(lparam);
  if (HIWORD(wparam) == BN_CLICKED && source != nullptr &&
      source == ElementWithKind(ElementKind::kPushButton) && g_main.deliver_events &&
      g_main.events.button_clicked != nullptr) {
    g_main.events.button_clicked();
  }
}

void OnNcDestroy() {
  // Entries a program adds to a window's property list are its own to remove.
  RemovePropA(g_main.window, kWindowNumberProperty);
  g_main = MainWindowState{};
  OnProgramWindowDestroyed();
}

LRESULT CALLBACK MainWindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ACTIVATE:
      OnActivate(wparam);
      return 0;
    case WM_SETFOCUS:
      RestoreFocus();
      return 0;
    case WM_COMMAND:
      OnCommand(wparam, lparam);
      return 0;
    case WM_SYSCOMMAND:
      // Minimising takes the focus away before the window is deactivated.
      if ((wparam & 0xFFF0) == SC_MINIMIZE) SaveFocus();
      break;
    case WM_SETFONT:
      g_main.font = reinterpret_cast<HFONT>(wparam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(g_main.font);
    case WM_NCDESTROY:
      OnNcDestroy();
      break;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

CreateInstanceFunction g_create_annotation_services = CoCreateInstance;

// The system's annotation service, through which the box gets its accessible name. The
// service is fetched for each use and released: the system keeps the annotation, not the object.
IAccPropServices* AnnotationServices() {
  IAccPropServices* services = nullptr;
  if (FAILED(g_create_annotation_services(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IAccPropServices, reinterpret_cast<void**>(&services)))) {
    return nullptr;
  }
  return services;
}

// Every failure is silent: the box then keeps the system's name.
void NameNumberBox(HWND box) {
  const std::u16string name = Utf16FromAnsi(kNumberBoxAccessibleName);
  if (name.empty()) return;
  IAccPropServices* services = AnnotationServices();
  if (services == nullptr) return;
  services->SetHwndPropStr(box, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_NAME,
                           WidePointer(name));
  services->Release();
}

// Annotations are kept with the window by the system: taken back before it goes.
void UnnameNumberBox(HWND box) {
  IAccPropServices* services = AnnotationServices();
  if (services == nullptr) return;
  services->ClearHwndProps(box, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, &PROPID_ACC_NAME,
                           1);
  services->Release();
}

// The number box drops typed characters that its filter refuses; pasted text is untouched.
LRESULT CALLBACK NumberBoxProcedure(HWND box, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_DESTROY) UnnameNumberBox(box);
  if ((message == WM_CHAR || message == WM_IME_CHAR) &&
      !NumberBoxAcceptsCharacter(static_cast<unsigned>(wparam))) {
    return 0;
  }
  return CallWindowProcA(g_edit_procedure, box, message, wparam, lparam);
}

HICON LoadProgramIcon(HINSTANCE instance, int size) {
  return static_cast<HICON>(
      LoadImageA(instance, QUORVEL_ICON_NAME, IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

// The big and the small icon, both scaled by the system from the one 64 x 64 image.
void SetIcons(HWND window, HINSTANCE instance) {
  SendMessageA(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(LoadProgramIcon(instance, 32)));
  SendMessageA(window, WM_SETICON, ICON_SMALL,
               reinterpret_cast<LPARAM>(LoadProgramIcon(instance, 16)));
}

bool RegisterMainWindowClass(HINSTANCE instance) {
  WNDCLASSEXA window_class = {};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = MainWindowProcedure;
  window_class.hInstance = instance;
  window_class.hIcon = LoadProgramIcon(instance, 32);
  window_class.hIconSm = LoadProgramIcon(instance, 16);
  window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = kMainWindowClassName;
  return RegisterClassExA(&window_class) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

struct ElementClass {
  const char* class_name;
  DWORD style;
  DWORD extended_style;
};

ElementClass ClassForKind(ElementKind kind) {
  switch (kind) {
    case ElementKind::kBannerLabel:
      return {kBannerClassName, 0, 0};
    case ElementKind::kPushButton:
      return {"BUTTON", BS_PUSHBUTTON | BS_CENTER | BS_VCENTER | BS_MULTILINE, 0};
    case ElementKind::kNumberBox:
      return {"EDIT", ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
    case ElementKind::kTopLevelWindow:
      break;
  }
  return {nullptr, 0, 0};
}

int FontLineHeight(HWND window, HFONT font) {
  HDC dc = GetDC(window);
  if (dc == nullptr) return 0;
  const HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICA metrics = {};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return metrics.tmHeight;
}

HWND CreateElement(const ElementDescription& element, HWND parent, HFONT font) {
  const ElementClass kind = ClassForKind(element.kind);
  const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | kind.style |
                      (element.tab_stop ? WS_TABSTOP : 0) | (element.enabled ? 0 : WS_DISABLED);
  const Text text(element.text);
  HWND child = CreateWindowExA(kind.extended_style, kind.class_name, text.c_str(), style,
                               element.left, element.top, element.width, element.height, parent,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(element.number)),
                               Instance(), nullptr);
  if (child != nullptr) SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return child;
}

void PrepareNumberBox(HWND box, const ElementDescription& element, HFONT font) {
  SendMessageA(box, EM_LIMITTEXT, 0, 0);
  const int height =
      NumberBoxHeight(element.height, FontLineHeight(box, font), GetSystemMetrics(SM_CYEDGE));
  if (height != element.height) {
    SetWindowPos(box, nullptr, 0, 0, element.width, height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  SendMessageA(box, EM_SETSEL, 0, 0);
  g_edit_procedure = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
      box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(NumberBoxProcedure)));
  NameNumberBox(box);
}

bool CreateElements(std::span<const ElementDescription> description, HFONT font) {
  HWND above = HWND_TOP;
  for (std::size_t i = 1; i < description.size(); ++i) {
    HWND child = CreateElement(description[i], g_main.window, font);
    if (child == nullptr) return false;
    g_main.elements[i] = child;
    // Stack in description order, the first element topmost.
    SetWindowPos(child, above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    above = child;
    if (description[i].kind == ElementKind::kNumberBox) {
      PrepareNumberBox(child, description[i], font);
    }
  }
  for (std::size_t i = 1; i < description.size(); ++i) {
    if (description[i].visible) ShowWindow(g_main.elements[i], SW_SHOWNA);
  }
  return true;
}

}  // namespace

bool CreateMainWindow(std::span<const ElementDescription> description,
                      const MainWindowEvents& events) {
  if (description.empty() || description.size() > kMainWindowDescription.size() ||
      g_main.window != nullptr) {
    return false;
  }
  const HINSTANCE instance = Instance();
  if (!RegisterMainWindowClass(instance) || !RegisterBannerClass(instance)) return false;

  g_main.description = description;
  g_main.events = events;
  g_main.deliver_events = false;  // nothing reaches a handler while the window is built

  const ElementDescription& frame = description[0];
  const Point place = CentreOnScreen(GetSystemMetrics(SM_CXSCREEN),
                                     GetSystemMetrics(SM_CYSCREEN), frame.width, frame.height);
  const Text caption(frame.text);
  g_main.window = CreateWindowExA(0, kMainWindowClassName, caption.c_str(), kMainWindowStyle,
                                  place.x, place.y, frame.width, frame.height, nullptr, nullptr,
                                  instance, nullptr);
  if (g_main.window == nullptr) return false;
  // Stored as the window's identity; a top-level window has no control id to carry it.
  SetPropA(g_main.window, kWindowNumberProperty,
           reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(frame.number)));

  RECT outer = {};
  GetWindowRect(g_main.window, &outer);
  if (outer.right - outer.left != frame.width || outer.bottom - outer.top != frame.height) {
    SetWindowPos(g_main.window, nullptr, place.x, place.y, frame.width, frame.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  SetIcons(g_main.window, instance);
  const HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  SendMessageA(g_main.window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

  if (!CreateElements(description, font)) {
    DestroyWindow(g_main.window);
    return false;
  }
  g_main.deliver_events = true;
  return true;
}

void ShowMainWindow() {
  if (!MainWindowExists()) return;
  ShowWindow(g_main.window, SW_SHOW);
  UpdateWindow(g_main.window);
}

void SetAnnotationServicesSource(CreateInstanceFunction create) {
  g_create_annotation_services = create != nullptr ? create : CoCreateInstance;
}

bool MainWindowExists() { return g_main.window != nullptr && IsWindow(g_main.window); }

HWND MainWindowHandle() { return g_main.window; }

void RaiseBannerFeedback(std::int32_t first, std::int32_t second) {
  if (g_main.deliver_events && g_main.events.banner_feedback != nullptr) {
    g_main.events.banner_feedback(first, second);
  }
}

Text GetNumberBoxText() {
  HWND box = ElementWithKind(ElementKind::kNumberBox);
  if (box == nullptr) return Text();
  const int length = GetWindowTextLengthA(box);
  if (length <= 0) return Text();
  Text text(static_cast<std::size_t>(length), '\0');
  const int copied = GetWindowTextA(box, text.data(), length + 1);
  text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
  return text;
}

bool PreTranslateMainWindowMessage(const MSG& message) {
  if (message.message != WM_KEYDOWN || !MainWindowExists()) return false;
  if (message.hwnd != g_main.window && !IsChild(g_main.window, message.hwnd)) return false;
  Key key = Key::kOther;
  switch (message.wParam) {
    case VK_ESCAPE: key = Key::kEscape; break;
    case VK_TAB: key = Key::kTab; break;
    case VK_RETURN: key = Key::kEnter; break;
    case VK_F1: key = Key::kF1; break;
  }
  const Modifiers modifiers = {GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0,
                               GetKeyState(VK_MENU) < 0};
  switch (ActionForKey(key, modifiers)) {
    case KeyAction::kCloseWindow:
      SendMessageA(g_main.window, WM_SYSCOMMAND, SC_CLOSE, 0);
      return true;
    case KeyAction::kFocusNext:
    case KeyAction::kFocusPrevious: {
      const std::optional<std::size_t> next = NextTabStop(
          g_main.description, ElementIndex(GetFocus()), ActionForKey(key, modifiers) ==
                                                            KeyAction::kFocusNext);
      if (next) SetFocus(g_main.elements[*next]);
      return true;
    }
    case KeyAction::kNone:
      break;
  }
  return false;
}

}  // namespace quorvel
