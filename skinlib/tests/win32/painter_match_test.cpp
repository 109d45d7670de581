// The library places what the portable painter paints: the skinned window on the screen
// equals, pixel for pixel, the painter's whole window for the same scene, but for the
// texts, the edit's own client area and the program's self-painted panel.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "paint/painter.h"
#include "test_window.h"

namespace qskin::test {
namespace {

paint::Rect in_window(HWND main, HWND child, bool client) {
  RECT m, r;
  GetWindowRect(main, &m);
  if (client) {
    GetClientRect(child, &r);
    MapWindowPoints(child, nullptr, reinterpret_cast<POINT*>(&r), 2);
  } else {
    GetWindowRect(child, &r);
  }
  return paint::Rect{int(r.left - m.left), int(r.top - m.top), int(r.right - m.left),
                     int(r.bottom - m.top)};
}

POINT box_centre(HWND main, const paint::Rect& box) {
  RECT m;
  GetWindowRect(main, &m);
  return POINT{m.left + (box.left + box.right) / 2, m.top + (box.top + box.bottom) / 2};
}

struct Scene {
  const char* name;
  bool aero;
  bool active;
  paint::CaptionBox hot, pressed;
  paint::ButtonState button;
  paint::EditState edit;
};

constexpr paint::ButtonState kButton = {true, false, false, false, false, false};
constexpr paint::EditState kEdit = {true, false, false, false};

class PainterMatch : public testing::TestWithParam<Scene> {};

TEST_P(PainterMatch, TheWindowOnTheScreenIsThePaintersWindow) {
  const Scene& sc = GetParam();
  ThemeOf t(9);
  ASSERT_TRUE(t.ok);
  on_fresh_thread([&] {
    ASSERT_TRUE(attach(9));
    dll().aero(sc.aero ? 1 : 0);
    ProgramWindow w = make_program_window(100, 100, "Quorvel   BY:Tarnwick");
    SetFocus(w.main);
    pump(100);
    RECT wr;
    GetWindowRect(w.main, &wr);
    const int width = wr.right - wr.left, height = wr.bottom - wr.top;
    const RECT c = client_in_window(w.main);
    const paint::FrameLayout l = paint::layout_frame(
        t, width, height, paint::Rect{int(c.left), int(c.top), int(c.right), int(c.bottom)}, true,
        false, true, true, false);
    const paint::Rect button = in_window(w.main, w.button, false);
    const paint::Rect edit = in_window(w.main, w.edit, false);
    const paint::Rect edit_client = in_window(w.main, w.edit, true);

    // The scene, made as a user makes it: the pointer really over what is hot.
    if (!sc.active) SendMessageW(w.main, WM_NCACTIVATE, FALSE, 0);
    if (sc.hot != paint::CaptionBox::none || sc.pressed != paint::CaptionBox::none) {
      const bool close = (sc.hot == paint::CaptionBox::close || sc.pressed == paint::CaptionBox::close);
      const POINT at = box_centre(w.main, close ? l.close : l.min);
      const WPARAM hit = close ? HTCLOSE : HTMINBUTTON;
      SetCursorPos(at.x, at.y);
      SendMessageW(w.main, WM_NCMOUSEMOVE, hit, MAKELPARAM(at.x, at.y));
      if (sc.pressed != paint::CaptionBox::none)
        SendMessageW(w.main, WM_NCLBUTTONDOWN, hit, MAKELPARAM(at.x, at.y));
    }
    if (sc.button.hot) {
      RECT br;
      GetWindowRect(w.button, &br);
      SetCursorPos(br.left + 20, br.top + 10);
      SendMessageW(w.button, WM_MOUSEMOVE, 0, MAKELPARAM(20, 10));
    }
    if (sc.button.pushed) SendMessageW(w.button, BM_SETSTATE, TRUE, 0);
    if (sc.button.focused) {
      SetFocus(w.button);
      SendMessageW(w.button, WM_UPDATEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
    }
    if (sc.edit.focused) SetFocus(w.edit);
    if (!sc.edit.enabled) EnableWindow(w.edit, FALSE);
    pump(200);
    const Pixels shown = screen_of(w.main);
    if (sc.pressed != paint::CaptionBox::none) ReleaseCapture();

    std::vector<std::uint32_t> px(std::size_t(width) * height);
    const paint::Control controls[2] = {{paint::Control::push_button, button, sc.button, {}, 0},
                                        {paint::Control::edit_box, edit, {}, sc.edit, edit_client.left - edit.left}};
    paint::paint_window(paint::Surface{px.data(), 0, 0, width, height}, t, l,
                        paint::FrameState{sc.active, sc.aero, sc.hot, sc.pressed}, controls, 2);
    const paint::Rect text = paint::caption_text(t, l, sc.active, sc.aero).reach;
    const paint::Rect label = paint::button_label(t, button, sc.button).reach;
    const paint::Rect panel = in_window(w.main, w.painted, false);
    int compared = 0, differing = 0;
    for (int y = 0; y < height; ++y) {
      const int inset = paint::shape_inset(width, height, t.metric[corner_radius], t.metric[bottom_radius], y);
      for (int x = inset; x < width - inset; ++x) {
        if (text.contains(x, y) || label.contains(x, y) || edit_client.contains(x, y) || panel.contains(x, y))
          continue;
        ++compared;
        const std::uint32_t want = px[std::size_t(y) * width + x];
        if (shown.at(x, y) == want) continue;
        if (++differing <= 5)
          ADD_FAILURE() << "at " << x << "," << y << ": shown " << std::hex << shown.at(x, y) << ", painted " << want;
      }
    }
    EXPECT_EQ(differing, 0) << "of " << compared;
    EXPECT_GT(compared, width * height / 2);
    DestroyWindow(w.main);
  });
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, PainterMatch,
    testing::Values(
        Scene{"plain", false, true, paint::CaptionBox::none, paint::CaptionBox::none, kButton, kEdit},
        Scene{"glass_inactive", true, false, paint::CaptionBox::none, paint::CaptionBox::none, kButton, kEdit},
        Scene{"minimise_hot", false, true, paint::CaptionBox::min, paint::CaptionBox::none, kButton, kEdit},
        Scene{"close_pressed_glass", true, true, paint::CaptionBox::none, paint::CaptionBox::close, kButton, kEdit},
        Scene{"button_hot_pushed", false, true, paint::CaptionBox::none, paint::CaptionBox::none,
              {true, true, true, false, false, false}, kEdit},
        Scene{"button_focused", false, true, paint::CaptionBox::none, paint::CaptionBox::none,
              {true, false, false, true, false, true}, kEdit},
        Scene{"edit_focused", true, true, paint::CaptionBox::none, paint::CaptionBox::none, kButton,
              {true, false, true, false}},
        Scene{"edit_disabled", false, true, paint::CaptionBox::none, paint::CaptionBox::none, kButton,
              {false, false, false, false}}),
    [](const testing::TestParamInfo<Scene>& i) { return std::string(i.param.name); });

// The border an edit keeps is the painter's for its state after every change on one window:
// a face kept from an earlier look is never shown for a later one.
TEST(PainterMatchEdit, TheBorderFollowsEachChangeOfOneEdit) {
  ThemeOf nine(9), three(3);
  ASSERT_TRUE(nine.ok && three.ok);
  struct Step {
    const char* name;
    std::function<void(const ProgramWindow&)> change;
    const Theme* theme;
  } const steps[] = {
      {"focused", [](const ProgramWindow& w) { SetFocus(w.edit); }, &nine},
      {"unfocused", [](const ProgramWindow& w) { SetFocus(w.button); }, &nine},
      {"focused again", [](const ProgramWindow& w) { SetFocus(w.edit); }, &nine},
      {"disabled", [](const ProgramWindow& w) { EnableWindow(w.edit, FALSE); }, &nine},
      {"enabled and read-only",
       [](const ProgramWindow& w) {
         EnableWindow(w.edit, TRUE);
         SendMessageW(w.edit, EM_SETREADONLY, TRUE, 0);
       },
       &nine},
      {"narrower and taller",
       [](const ProgramWindow& w) {
         SetWindowPos(w.edit, nullptr, 0, 0, 100, 30, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
       },
       &nine},
      {"another skin", [](const ProgramWindow&) { attach(3); }, &three},
  };
  on_fresh_thread([&] {
    ProgramWindow w = make_program_window();
    SetFocus(w.button);
    ASSERT_TRUE(attach(9));
    pump(300);
    for (const Step& step : steps) {
      SCOPED_TRACE(step.name);
      step.change(w);
      pump(200);
      const paint::Rect edit = in_window(w.main, w.edit, false);
      const paint::Rect client = in_window(w.main, w.edit, true);
      const bool enabled = IsWindowEnabled(w.edit) != FALSE;
      const paint::EditState st{enabled, (GetWindowLongW(w.edit, GWL_STYLE) & ES_READONLY) != 0,
                                enabled && GetFocus() == w.edit, false};
      const int ew = edit.right - edit.left, eh = edit.bottom - edit.top;
      std::vector<std::uint32_t> px(std::size_t(ew) * eh);
      paint::paint_edit_box(paint::Surface{px.data(), edit.left, edit.top, ew, eh}, *step.theme, edit,
                            client.left - edit.left, st);
      const Pixels shown = screen_of(w.main);
      int compared = 0, differing = 0;
      for (int y = edit.top; y < edit.bottom; ++y) {
        for (int x = edit.left; x < edit.right; ++x) {
          if (client.contains(x, y)) continue;
          ++compared;
          const std::uint32_t want = px[std::size_t(y - edit.top) * ew + (x - edit.left)];
          if (shown.at(x, y) == want) continue;
          if (++differing <= 3)
            ADD_FAILURE() << "at " << x << "," << y << ": shown " << std::hex << shown.at(x, y)
                          << ", painted " << want;
        }
      }
      EXPECT_EQ(differing, 0) << "of " << compared;
      EXPECT_GT(compared, 2 * (ew + eh));
    }
    DestroyWindow(w.main);
  });
}

}  // namespace
}  // namespace qskin::test
