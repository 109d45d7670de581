// Which windows get skinned, and the window procedure that does it.
// Windows are subclassed through SetWindowLongPtr with the entry points matching their
// character set, so an ANSI window stays ANSI and its texts are untouched.
#include <windows.h>
#include <windowsx.h>

#include <cstdlib>
#include <cstring>

#include "core/handle_table.h"
#include "skin_state.h"
#include "subclass.h"

namespace qskin::win {
namespace {

// The skinned windows and their states, by handle. Kept in this process rather than in
// window properties: a property is a round trip to the window server, and every message
// of a skinned window asks for its state.
HandleTable g_windows;

class TableLock {
 public:
  TableLock() { EnterCriticalSection(&g_shared.windows_lock); }
  ~TableLock() { LeaveCriticalSection(&g_shared.windows_lock); }
  TableLock(const TableLock&) = delete;
  TableLock& operator=(const TableLock&) = delete;
};

bool remember(HWND hwnd, WindowState* s) {
  TableLock lock;
  return g_windows.insert(hwnd, s);
}

void forget(HWND hwnd) {
  TableLock lock;
  g_windows.erase(hwnd);
}

// Messages uxtheme sends to draw the caption and frame directly (Vista and later).
constexpr UINT kNcUahDrawCaption = 0x00AE;
constexpr UINT kNcUahDrawFrame = 0x00AF;

LRESULT CALLBACK skin_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

bool class_is(HWND hwnd, const wchar_t* name) {
  wchar_t cls[64];
  if (GetClassNameW(hwnd, cls, 64) == 0) return false;
  return lstrcmpiW(cls, name) == 0;
}

// A timer's messages come only once no input, posted message or paint is waiting: the
// faces a click needs (a button's press, an edit's focus coming or going) are drawn then,
// not in the frame that shows the control. The id is an address of ours, so no timer the
// control's owner sets can be taken for it.
const char idle_timer_tag = 0;
const UINT_PTR kIdleTimer = reinterpret_cast<UINT_PTR>(&idle_timer_tag);

void when_idle(HWND hwnd) { SetTimer(hwnd, kIdleTimer, USER_TIMER_MINIMUM, nullptr); }

void repaint_frame(HWND hwnd, WindowState* s) {
  if (!IsWindowVisible(hwnd) || IsIconic(hwnd)) return;
  HDC dc = GetWindowDC(hwnd);
  if (dc == nullptr) return;
  paint_frame(hwnd, s, dc);
  ReleaseDC(hwnd, dc);
}

void repaint_button(HWND hwnd, WindowState* s) {
  if (!IsWindowVisible(hwnd)) return;
  HDC dc = GetDC(hwnd);
  if (dc == nullptr) return;
  paint_button(hwnd, s, dc);
  ReleaseDC(hwnd, dc);
}

void repaint_edit(HWND hwnd, WindowState* s) {
  if (!IsWindowVisible(hwnd)) return;
  HDC dc = GetWindowDC(hwnd);
  if (dc == nullptr) return;
  const bool drawn = paint_edit_frame(hwnd, s, dc);
  ReleaseDC(hwnd, dc);
  if (drawn) when_idle(hwnd);
}

void track(HWND hwnd, DWORD flags) {
  TRACKMOUSEEVENT tme;
  tme.cbSize = sizeof tme;
  tme.dwFlags = flags;
  tme.hwndTrack = hwnd;
  tme.dwHoverTime = HOVER_DEFAULT;
  TrackMouseEvent(&tme);
}

// Runs the original procedure with WS_VISIBLE cleared, so controls that paint
// themselves outside WM_PAINT (state changes, focus, text) draw nothing; we paint after.
LRESULT forward_unpainted(HWND hwnd, WindowState* s, UINT msg, WPARAM wp, LPARAM lp) {
  const LONG_PTR style = s->unicode ? GetWindowLongPtrW(hwnd, GWL_STYLE) : GetWindowLongPtrA(hwnd, GWL_STYLE);
  if ((style & WS_VISIBLE) == 0) return forward(hwnd, s, msg, wp, lp);
  ++s->hiding;
  if (s->unicode) SetWindowLongPtrW(hwnd, GWL_STYLE, style & ~LONG_PTR(WS_VISIBLE));
  else SetWindowLongPtrA(hwnd, GWL_STYLE, style & ~LONG_PTR(WS_VISIBLE));
  const LRESULT r = forward(hwnd, s, msg, wp, lp);
  const LONG_PTR now = s->unicode ? GetWindowLongPtrW(hwnd, GWL_STYLE) : GetWindowLongPtrA(hwnd, GWL_STYLE);
  if (s->unicode) SetWindowLongPtrW(hwnd, GWL_STYLE, now | WS_VISIBLE);
  else SetWindowLongPtrA(hwnd, GWL_STYLE, now | WS_VISIBLE);
  --s->hiding;
  return r;
}

bool is_system_brush(HBRUSH b) {
  return b == nullptr || b == GetSysColorBrush(COLOR_BTNFACE) || b == GetSysColorBrush(COLOR_WINDOW) ||
         b == GetSysColorBrush(COLOR_3DFACE) || b == GetStockObject(WHITE_BRUSH) ||
         b == GetStockObject(LTGRAY_BRUSH);
}

// WM_CTLCOLOR*: the program's own colours win; the system's defaults become ours.
LRESULT control_colour(HWND hwnd, WindowState* s, UINT msg, WPARAM wp, LPARAM lp) {
  const LRESULT r = forward(hwnd, s, msg, wp, lp);
  if (!skin_painting() || !is_system_brush(reinterpret_cast<HBRUSH>(r))) return r;
  HDC dc = reinterpret_cast<HDC>(wp);
  ThemeLock lock;
  const Theme& t = g_shared.theme;
  if (msg == WM_CTLCOLOREDIT) {
    SetTextColor(dc, cref(t.colour[edit_text]));
    SetBkColor(dc, cref(t.colour[edit_background]));
    return reinterpret_cast<LRESULT>(g_shared.edit_brush);
  }
  SetTextColor(dc, cref(t.colour[text]));
  SetBkColor(dc, cref(t.colour[background]));
  return reinterpret_cast<LRESULT>(g_shared.background_brush);
}

bool erase_is_ours(HWND hwnd) {
  if (class_is(hwnd, L"#32770")) return true;
  // A window without a class brush paints its own background: leave it be.
  const auto brush = static_cast<ULONG_PTR>(GetClassLongPtrW(hwnd, GCLP_HBRBACKGROUND));
  if (brush == 0) return false;
  if (brush <= COLOR_MENUBAR + 1) return true;  // COLOR_xxx + 1
  return is_system_brush(reinterpret_cast<HBRUSH>(brush));
}

LRESULT erase_background(HWND hwnd, WindowState* s, WPARAM wp, LPARAM lp) {
  if (!skin_painting() || !erase_is_ours(hwnd)) return forward(hwnd, s, WM_ERASEBKGND, wp, lp);
  RECT rc;
  GetClientRect(hwnd, &rc);
  FillRect(reinterpret_cast<HDC>(wp), &rc, g_shared.background_brush);
  return 1;
}

// The rest of WM_PRINT once the frame is drawn: the client area, moved to where it
// sits in the window.
LRESULT print_client(HWND hwnd, WindowState* s, WPARAM wp, LPARAM lp) {
  RECT wr, cr;
  GetWindowRect(hwnd, &wr);
  GetClientRect(hwnd, &cr);
  MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&cr), 2);
  HDC dc = reinterpret_cast<HDC>(wp);
  POINT old;
  OffsetViewportOrgEx(dc, cr.left - wr.left, cr.top - wr.top, &old);
  const LRESULT r = forward(hwnd, s, WM_PRINT, wp, lp & ~LPARAM(PRF_NONCLIENT));
  SetViewportOrgEx(dc, old.x, old.y, nullptr);
  return r;
}

int button_command(int hit) {
  switch (hit) {
    case HTCLOSE: return SC_CLOSE;
    case HTMINBUTTON: return SC_MINIMIZE;
    case HTMAXBUTTON: return 0;  // decided at release: maximise or restore
    default: return -1;
  }
}

// A prepared frame keeps its theme association: a change of theme or of composition
// undoes only the DWM's policy, set again once the window has had the message (not while
// the frame is being prepared or given back, which set it themselves, nor while it is the
// system's).
void keep_policy_after(HWND hwnd, const WindowState* s, UINT msg) {
  if ((msg == WM_THEMECHANGED || msg == WM_DWMCOMPOSITIONCHANGED) && s->prepared && !s->preparing)
    keep_composition_off(hwnd);
}

LRESULT frame_proc(HWND hwnd, WindowState* s, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_NCPAINT: {
      if (IsIconic(hwnd)) break;
      FrameLayout l;
      frame_layout(hwnd, l);
      if (l.extras) forward(hwnd, s, msg, wp, lp);
      repaint_frame(hwnd, s);
      return 0;
    }
    case WM_NCACTIVATE: {
      s->active = wp != 0;
      if (IsIconic(hwnd)) break;
      // -1: let the procedure do its bookkeeping but not repaint the frame.
      const LRESULT r = forward(hwnd, s, msg, wp, -1);
      repaint_frame(hwnd, s);
      return r;
    }
    case kNcUahDrawCaption:
    case kNcUahDrawFrame:
      repaint_frame(hwnd, s);
      return 0;
    case WM_SETTEXT:
    case WM_SETICON:
    case WM_STYLECHANGED:
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
    case WM_THEMECHANGED:
    case WM_DWMCOMPOSITIONCHANGED:
    case WM_EXITMENULOOP:
    case WM_ENABLE: {
      if (msg == WM_SYSCOLORCHANGE || msg == WM_SETTINGCHANGE || msg == WM_THEMECHANGED) {
        ThemeLock lock;
        ++g_shared.generation;  // faces painted with the old colours are stale
      }
      const LRESULT r = forward(hwnd, s, msg, wp, lp);
      keep_policy_after(hwnd, s, msg);
      repaint_frame(hwnd, s);
      return r;
    }
    case WM_PRINT:
      if ((lp & PRF_NONCLIENT) != 0 && !IsIconic(hwnd)) {
        FrameLayout l;
        frame_layout(hwnd, l);
        if (l.extras) forward(hwnd, s, msg, wp, PRF_NONCLIENT | PRF_CHECKVISIBLE);
        paint_frame(hwnd, s, reinterpret_cast<HDC>(wp));
        return print_client(hwnd, s, wp, lp);
      }
      break;
    case WM_NCHITTEST: {
      const LRESULT sys = forward(hwnd, s, msg, wp, lp);
      if (IsIconic(hwnd)) return sys;
      return frame_hit_test(hwnd, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}, int(sys));
    }
    case WM_GETTITLEBARINFOEX: {
      auto* info = reinterpret_cast<TITLEBARINFOEX*>(lp);
      // Only the structure as documented; anything else is the system's to answer.
      if (IsIconic(hwnd) || info == nullptr || info->cbSize != sizeof *info) break;
      title_bar_info(hwnd, s->pressed_inside ? s->nc_pressed : cap_none, *info);
      return 0;
    }
    case WM_NCMOUSEMOVE: {
      const int hot = button_command(int(wp)) >= 0 ? int(wp) : cap_none;
      if (!s->nc_tracking) {
        track(hwnd, TME_LEAVE | TME_NONCLIENT);
        s->nc_tracking = true;
      }
      if (hot != s->nc_hot) {
        s->nc_hot = hot;
        repaint_frame(hwnd, s);
      }
      if (hot != cap_none) return 0;  // ours; the system would draw its own boxes
      break;
    }
    case WM_NCMOUSELEAVE:
      s->nc_tracking = false;
      if (s->nc_hot != cap_none) {
        s->nc_hot = cap_none;
        repaint_frame(hwnd, s);
      }
      break;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: {
      if (button_command(int(wp)) < 0) break;
      FrameLayout l;
      frame_layout(hwnd, l);
      if (wp == HTCLOSE && !l.close_enabled) return 0;
      s->nc_pressed = int(wp);
      s->pressed_inside = true;
      SetCapture(hwnd);
      repaint_frame(hwnd, s);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s->nc_pressed != cap_none) {
        POINT pt = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        ClientToScreen(hwnd, &pt);
        const bool inside = frame_hit_test(hwnd, pt, HTNOWHERE) == s->nc_pressed;
        if (inside != s->pressed_inside) {
          s->pressed_inside = inside;
          repaint_frame(hwnd, s);
        }
        return 0;
      }
      break;
    case WM_LBUTTONUP:
      if (s->nc_pressed != cap_none) {
        const int which = s->nc_pressed;
        POINT pt = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        ClientToScreen(hwnd, &pt);
        const bool inside = frame_hit_test(hwnd, pt, HTNOWHERE) == which;
        s->nc_pressed = cap_none;
        s->nc_hot = inside ? which : cap_none;
        ReleaseCapture();
        repaint_frame(hwnd, s);
        if (inside) {
          int cmd = button_command(which);
          if (cmd == 0) cmd = IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE;
          SendMessageW(hwnd, WM_SYSCOMMAND, WPARAM(cmd), MAKELPARAM(pt.x, pt.y));
        }
        return 0;
      }
      break;
    case WM_CAPTURECHANGED:
      if (s->nc_pressed != cap_none && reinterpret_cast<HWND>(lp) != hwnd) {
        s->nc_pressed = cap_none;
        repaint_frame(hwnd, s);
      }
      break;
    case WM_WINDOWPOSCHANGED: {
      const LRESULT r = forward(hwnd, s, msg, wp, lp);
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(lp);
      if ((pos->flags & SWP_NOSIZE) == 0 || (pos->flags & SWP_FRAMECHANGED) != 0)
        update_frame_region(hwnd, s);
      return r;
    }
    case WM_SIZE: {
      const LRESULT r = forward(hwnd, s, msg, wp, lp);
      if (wp == SIZE_MAXIMIZED || wp == SIZE_RESTORED) update_frame_region(hwnd, s);
      return r;
    }
    case WM_CREATE: {
      const LRESULT r = forward(hwnd, s, msg, wp, lp);
      if (r != -1) {
        prepare_frame(hwnd, s);
        update_frame_region(hwnd, s);
      }
      return r;
    }
    case WM_ERASEBKGND:
      return erase_background(hwnd, s, wp, lp);
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
      return control_colour(hwnd, s, msg, wp, lp);
    default:
      break;
  }
  return forward(hwnd, s, msg, wp, lp);
}

LRESULT panel_proc(HWND hwnd, WindowState* s, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_ERASEBKGND:
      return erase_background(hwnd, s, wp, lp);
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
      return control_colour(hwnd, s, msg, wp, lp);
    default:
      return forward(hwnd, s, msg, wp, lp);
  }
}

LRESULT button_proc(HWND hwnd, WindowState* s, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      const bool drawn = dc != nullptr && paint_button(hwnd, s, dc);
      EndPaint(hwnd, &ps);
      if (drawn && (s->painted & 2) == 0) when_idle(hwnd);
      return 0;
    }
    case WM_PRINTCLIENT:
      paint_button(hwnd, s, reinterpret_cast<HDC>(wp));
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the paint covers every pixel
    case WM_STYLECHANGING:
    case WM_STYLECHANGED:
      if (s->hiding > 0) return 0;  // our own WS_VISIBLE toggling: nobody's business
      break;
    case WM_SETFONT: {
      const LRESULT r = forward_unpainted(hwnd, s, msg, wp, lp);
      ++s->content;
      if (LOWORD(lp) != 0) repaint_button(hwnd, s);
      return r;
    }
    case BM_SETIMAGE:
    case WM_SETTEXT:
      ++s->content;
      [[fallthrough]];
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      s->focused = msg == WM_SETFOCUS;
      [[fallthrough]];
    case BM_SETSTATE:
    case BM_SETCHECK:
    case BM_SETSTYLE:
    case WM_ENABLE:
    case WM_UPDATEUISTATE: {
      const LRESULT r = forward_unpainted(hwnd, s, msg, wp, lp);
      repaint_button(hwnd, s);
      return r;
    }
    case WM_MOUSEMOVE:
      if (!s->tracking) {
        track(hwnd, TME_LEAVE);
        s->tracking = true;
      }
      if (!s->hot) {
        s->hot = true;
        const LRESULT r = forward(hwnd, s, msg, wp, lp);
        repaint_button(hwnd, s);
        return r;
      }
      break;
    case WM_MOUSELEAVE: {
      s->tracking = false;
      s->hot = false;
      const LRESULT r = forward(hwnd, s, msg, wp, lp);
      repaint_button(hwnd, s);
      return r;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE: {
      if (msg == WM_CAPTURECHANGED) s->captured = reinterpret_cast<HWND>(lp) == hwnd;
      const LRESULT r = forward(hwnd, s, msg, wp, lp);
      // A press takes the capture: ask once, here, rather than at every paint.
      if ((msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK || msg == WM_KEYDOWN) &&
          state_of(hwnd) == s)
        s->captured = GetCapture() == hwnd;
      // The window may be gone (a click that closed it); only repaint what is left.
      if (state_of(hwnd) == s && button_signature(hwnd, s) != s->painted) repaint_button(hwnd, s);
      return r;
    }
    default:
      break;
  }
  return forward(hwnd, s, msg, wp, lp);
}

LRESULT edit_proc(HWND hwnd, WindowState* s, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_NCPAINT:
      if ((GetWindowLongW(hwnd, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL)) != 0)
        forward(hwnd, s, msg, wp, lp);
      repaint_edit(hwnd, s);
      return 0;
    case WM_PRINT:
      if ((lp & PRF_NONCLIENT) != 0) {
        paint_edit_frame(hwnd, s, reinterpret_cast<HDC>(wp));
        return print_client(hwnd, s, wp, lp);
      }
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case WM_STYLECHANGED:
    case EM_SETREADONLY: {
      const LRESULT r = forward(hwnd, s, msg, wp, lp);
      repaint_edit(hwnd, s);
      return r;
    }
    case WM_MOUSEMOVE:
      if (!s->tracking) {
        track(hwnd, TME_LEAVE);
        s->tracking = true;
      }
      if (!s->hot) {
        s->hot = true;
        repaint_edit(hwnd, s);
      }
      break;
    case WM_MOUSELEAVE:
      s->tracking = false;
      s->hot = false;
      repaint_edit(hwnd, s);
      break;
    default:
      break;
  }
  return forward(hwnd, s, msg, wp, lp);
}

// The messages after which the high-contrast setting or the screen's depth may differ:
// Windows sends WM_SETTINGCHANGE (SPI_SETHIGHCONTRAST) and WM_SYSCOLORCHANGE when high
// contrast is switched, and WM_DISPLAYCHANGE after a change of display mode.
bool tells_of_display_change(UINT msg) {
  return msg == WM_SETTINGCHANGE || msg == WM_SYSCOLORCHANGE || msg == WM_THEMECHANGED ||
         msg == WM_DISPLAYCHANGE;
}

// Stepped aside: every message goes to the window's own procedure as it came, and the
// frame is the system's (a frame made now is prepared when the skin steps back in). Noted
// on the way is only what the skin cannot ask for later when it steps back in.
LRESULT aside_proc(HWND hwnd, WindowState* s, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_NCACTIVATE:
      s->active = wp != 0;
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      s->focused = msg == WM_SETFOCUS;
      break;
    case WM_CAPTURECHANGED:
      s->captured = reinterpret_cast<HWND>(lp) == hwnd;
      break;
    case WM_MOUSELEAVE:
      s->tracking = s->hot = false;
      break;
    case WM_NCMOUSELEAVE:
      s->nc_tracking = false;
      s->nc_hot = cap_none;
      break;
    default:
      break;
  }
  return forward(hwnd, s, msg, wp, lp);
}

LRESULT CALLBACK skin_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  WindowState* s = state_of(hwnd);
  if (s == nullptr) return DefWindowProcW(hwnd, msg, wp, lp);
  if (msg == WM_NCDESTROY) {
    // Unhook only if nobody subclassed on top of us; otherwise stay in the chain.
    const WNDPROC original = s->original;
    const bool unicode = s->unicode;
    const auto current = reinterpret_cast<WNDPROC>(unicode ? GetWindowLongPtrW(hwnd, GWLP_WNDPROC)
                                                           : GetWindowLongPtrA(hwnd, GWLP_WNDPROC));
    if (current == skin_proc) {
      if (unicode) SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
      else SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
    }
    forget(hwnd);
    release_control_faces(s);
    release_frame_face(s);
    std::free(s);
    return unicode ? CallWindowProcW(original, hwnd, msg, wp, lp)
                   : CallWindowProcA(original, hwnd, msg, wp, lp);
  }
  if (msg == g_shared.refresh_message && msg != 0) {
    refresh_window(hwnd, wp != 0);
    return 0;
  }
  // Ours alone, whether the skin paints or stands aside: the control's own procedure never
  // hears of it.
  if (msg == WM_TIMER && wp == kIdleTimer) {
    KillTimer(hwnd, kIdleTimer);
    if (s->kind == Kind::button) prepare_button_press(hwnd, s);
    if (s->kind == Kind::edit) prepare_edit_focus(hwnd, s);
    return 0;
  }
  // Only top-level windows hear of these; the first to hear of a change redraws them all.
  const bool turned = s->kind == Kind::frame && tells_of_display_change(msg) && review_display();
  LRESULT r;
  if (!skin_painting()) {
    r = aside_proc(hwnd, s, msg, wp, lp);
  } else {
    switch (s->kind) {
      case Kind::frame: r = frame_proc(hwnd, s, msg, wp, lp); break;
      case Kind::panel: r = panel_proc(hwnd, s, msg, wp, lp); break;
      case Kind::button: r = button_proc(hwnd, s, msg, wp, lp); break;
      case Kind::edit: r = edit_proc(hwnd, s, msg, wp, lp); break;
      default: r = forward(hwnd, s, msg, wp, lp); break;
    }
  }
  if (turned) refresh_all(true);
  return r;
}

}  // namespace

WindowState* state_of(HWND hwnd) {
  TableLock lock;
  return static_cast<WindowState*>(g_windows.find(hwnd));
}

LRESULT forward(HWND hwnd, WindowState* s, UINT msg, WPARAM wp, LPARAM lp) {
  return s->unicode ? CallWindowProcW(s->original, hwnd, msg, wp, lp)
                    : CallWindowProcA(s->original, hwnd, msg, wp, lp);
}

bool classify(HWND hwnd, LONG style, LONG ex, Kind& kind) {
  wchar_t cls[64];
  if (GetClassNameW(hwnd, cls, 64) == 0) return false;
  if ((style & WS_CHILD) == 0) {
    if ((style & WS_CAPTION) != WS_CAPTION) return false;
    if (lstrcmpiW(cls, L"#32768") == 0 || lstrcmpiW(cls, L"tooltips_class32") == 0) return false;
    // A message-only window is never shown. Its parent is the system's root of those,
    // where every other window without WS_CHILD has the desktop.
    if (GetAncestor(hwnd, GA_PARENT) != GetDesktopWindow()) return false;
    kind = Kind::frame;
    return true;
  }
  if (lstrcmpiW(cls, L"#32770") == 0) {
    kind = Kind::panel;
    return true;
  }
  if (lstrcmpiW(cls, L"Button") == 0) {
    const LONG type = style & BS_TYPEMASK;
    if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON) return false;
    kind = Kind::button;
    return true;
  }
  if (lstrcmpiW(cls, L"Edit") == 0 && (ex & WS_EX_CLIENTEDGE) != 0) {
    kind = Kind::edit;
    return true;
  }
  return false;
}

WindowState* skin_window(HWND hwnd, LONG style, LONG ex) {
  if (state_of(hwnd) != nullptr) return nullptr;
  Kind kind;
  if (!classify(hwnd, style, ex, kind)) return nullptr;
  auto* s = static_cast<WindowState*>(std::calloc(1, sizeof(WindowState)));
  if (s == nullptr) return nullptr;
  s->kind = kind;
  s->unicode = IsWindowUnicode(hwnd) != FALSE;
  // Each of these asks the window server: only for the kinds that use the answer.
  if (kind == Kind::frame) s->active = GetActiveWindow() == hwnd;
  if (kind == Kind::button) {
    s->focused = GetFocus() == hwnd;
    s->captured = GetCapture() == hwnd;
  }
  if (!remember(hwnd, s)) {
    std::free(s);
    return nullptr;
  }
  const LONG_PTR proc = reinterpret_cast<LONG_PTR>(skin_proc);
  const LONG_PTR old = s->unicode ? SetWindowLongPtrW(hwnd, GWLP_WNDPROC, proc)
                                  : SetWindowLongPtrA(hwnd, GWLP_WNDPROC, proc);
  if (old == 0) {
    forget(hwnd);
    std::free(s);
    return nullptr;
  }
  s->original = reinterpret_cast<WNDPROC>(old);
  return s;
}

void refresh_window(HWND hwnd, bool region) {
  WindowState* s = state_of(hwnd);
  if (s == nullptr) return;
  if (s->kind == Kind::frame) {
    frame_follows_skin(hwnd, s);
    if (region) update_frame_region(hwnd, s);
  }
  if (!skin_painting()) {
    // The pointer's doings while aside are the system's: none of it shows on return,
    // and a caption button held down lets go of the mouse it took.
    if (s->nc_pressed != cap_none && GetCapture() == hwnd) ReleaseCapture();
    s->hot = false;
    s->nc_hot = s->nc_pressed = cap_none;
  }
  // A hidden window paints in full when it is shown.
  if (IsWindowVisible(hwnd))
    RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

namespace {
BOOL CALLBACK adopt_child(HWND child, LPARAM) {
  skin_window(child, GetWindowLongW(child, GWL_STYLE), GetWindowLongW(child, GWL_EXSTYLE));
  return TRUE;
}
}  // namespace

void adopt_existing(HWND top) {
  WindowState* s = skin_window(top, GetWindowLongW(top, GWL_STYLE), GetWindowLongW(top, GWL_EXSTYLE));
  if (s != nullptr && s->kind == Kind::frame) frame_follows_skin(top, s);
  EnumChildWindows(top, adopt_child, 0);
}

}  // namespace qskin::win
