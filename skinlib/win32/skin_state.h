// State shared across the skin DLL.
#pragma once

#include <windows.h>

#include "../format/skin_format.h"
#include "../paint/painter.h"

namespace qskin::win {

enum class Kind : unsigned char { frame, panel, button, edit };

// Caption buttons, identified by the hit-test code the system uses for them.
enum CapButton : int { cap_none = 0, cap_min = HTMINBUTTON, cap_max = HTMAXBUTTON, cap_close = HTCLOSE };

struct ButtonFaces;
struct EditFaces;
struct FrameFace;

struct WindowState {
  Kind kind;
  bool unicode;        // subclassed through the W or the A entry points
  bool active;         // frame: caption drawn active
  bool nc_tracking;    // frame: TrackMouseEvent(TME_NONCLIENT) pending
  bool tracking;       // button/edit: TrackMouseEvent pending
  bool hot;            // button/edit: mouse over
  bool focused;        // button: has the keyboard focus
  bool captured;       // button: has the mouse capture
  bool region_set;     // frame: we gave the window a region
  bool pressed_inside; // frame: the pressed caption button is under the cursor
  bool preparing;      // frame: inside prepare_frame or hand_frame_to_system
  bool prepared;       // frame: the system's theme and the DWM's frame are off for it
  int nc_hot;          // frame: CapButton under the cursor
  int nc_pressed;      // frame: CapButton held down (mouse captured)
  int hiding;          // button: nested calls made with WS_VISIBLE cleared
  unsigned painted;    // button: state signature of the last paint
  unsigned content;    // button: counts changes of text, font and image
  ButtonFaces* faces;  // button: faces already painted, or null
  EditFaces* edit_faces;  // edit: border faces already painted, or null
  FrameFace* frame_face;  // frame: the last frame painted, or null
  SIZE region_size;    // frame: window size the region was made for
  int region_top;      // frame: corner radii the region was made with
  int region_bottom;
  WNDPROC original;
};

struct Shared {
  CRITICAL_SECTION lock;
  CRITICAL_SECTION windows_lock;  // the table of skinned windows; nothing is called under it
  bool have_theme;
  bool aero;
  Theme theme;
  HBRUSH background_brush;
  HBRUSH edit_brush;
  unsigned generation;  // counts changes of the theme and the system's colours
  bool aside;           // high contrast or too few colours: the system draws (aside.cpp)
  UINT refresh_message;  // asks a skinned window to refresh itself on its own thread
};

extern Shared g_shared;
extern HINSTANCE g_module;

// Holds the theme lock for a scope; painting reads the theme under it.
class ThemeLock {
 public:
  ThemeLock() { EnterCriticalSection(&g_shared.lock); }
  ~ThemeLock() { LeaveCriticalSection(&g_shared.lock); }
  ThemeLock(const ThemeLock&) = delete;
  ThemeLock& operator=(const ThemeLock&) = delete;
};

inline COLORREF cref(Rgb c) { return RGB(c.r, c.g, c.b); }

// aside.cpp: the one place that decides whether the skin draws at all. Every paint, the
// region and the colour handlers ask skin_painting(); review_display() looks at the
// high-contrast setting and the screen's depth again and says whether the answer changed.
bool skin_painting();
bool review_display();

WindowState* state_of(HWND hwnd);
LRESULT forward(HWND hwnd, WindowState* s, UINT msg, WPARAM wp, LPARAM lp);

// frame.cpp
// The painter's layout of the frame, with the window's facts it came from.
struct FrameLayout : paint::FrameLayout {
  HICON icon_handle;
};
void frame_layout(HWND hwnd, FrameLayout& out);
int frame_hit_test(HWND hwnd, POINT screen, int system_code);
// The caption's parts where the skin draws them, in screen coordinates, for UI Automation.
// pressed is the hit-test code of the box held down, if any.
void title_bar_info(HWND hwnd, int pressed, TITLEBARINFOEX& info);
void paint_frame(HWND hwnd, WindowState* s, HDC dc);
void release_frame_face(WindowState* s);
// Gives the window the skin's rounded shape, unless it has that shape at this size already.
void update_frame_region(HWND hwnd, WindowState* s);
// Turns off the system's own frame for a window we skin, unless it is off: when the window is
// adopted or made, and when the skin steps back in.
void prepare_frame(HWND hwnd, WindowState* s);
// Gives a prepared frame back to the system while the skin stands aside.
void hand_frame_to_system(HWND hwnd, WindowState* s);
// prepare_frame while the skin paints, hand_frame_to_system while it stands aside.
void frame_follows_skin(HWND hwnd, WindowState* s);
// What a change of theme or of composition undoes: the DWM's frame policy.
void keep_composition_off(HWND hwnd);

// controls.cpp
// Returns whether a face was drawn anew, not copied from those already painted.
bool paint_button(HWND hwnd, WindowState* s, HDC dc);
// Draws, off screen, the faces a first click will show.
void prepare_button_press(HWND hwnd, WindowState* s);
unsigned button_signature(HWND hwnd, WindowState* s);
// Frees the faces a button or an edit keeps.
void release_control_faces(WindowState* s);
// Returns whether the border was drawn anew, not copied from one already painted.
bool paint_edit_frame(HWND hwnd, WindowState* s, HDC dc);
// Draws, off screen, the border the edit shows when the focus comes or goes.
void prepare_edit_focus(HWND hwnd, WindowState* s);
HBRUSH parent_background(HWND child, HDC dc);

}  // namespace qskin::win
