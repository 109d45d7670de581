// The skin steps aside for a high-contrast scheme and for a screen of 256 colours, leaving
// the windows to the system, and comes back when the setting or the display changes back.
//
// Wine 8 always reports high contrast off, refuses SPI_SETHIGHCONTRAST (ERROR_INVALID_SPI_VALUE)
// and sends nothing, and an Xvfb screen cannot change its depth. So the library's imports of
// the two calls it decides by point at test doubles here, and each test sends the messages
// Windows sends on such a change to the thread's top-level windows itself.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "test_window.h"

namespace qskin::test {
namespace {

using SpiFn = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT);
using CapsFn = int(WINAPI*)(HDC, int);
SpiFn g_real_spi;
CapsFn g_real_caps;
std::atomic<bool> g_high_contrast{false};
std::atomic<int> g_bits{0};  // 0: the screen's own depth

BOOL WINAPI fake_spi(UINT action, UINT ui, PVOID pv, UINT flags) {
  const BOOL r = g_real_spi(action, ui, pv, flags);
  if (action == SPI_GETHIGHCONTRAST && r && pv != nullptr) {
    auto* hc = static_cast<HIGHCONTRASTW*>(pv);
    hc->dwFlags = g_high_contrast ? hc->dwFlags | HCF_HIGHCONTRASTON : hc->dwFlags & ~DWORD(HCF_HIGHCONTRASTON);
  }
  return r;
}

int WINAPI fake_caps(HDC dc, int index) {
  if (g_bits != 0 && index == BITSPIXEL) return g_bits;
  if (g_bits != 0 && index == PLANES) return 1;
  return g_real_caps(dc, index);
}

BOOL CALLBACK send_to_top(HWND hwnd, LPARAM lp) {
  const auto* m = reinterpret_cast<const MSG*>(lp);
  SendMessageW(hwnd, m->message, m->wParam, m->lParam);
  return TRUE;
}

// What Windows sends to every top-level window, here those of this thread.
void tell_windows(UINT msg, WPARAM wp, LPARAM lp) {
  MSG m = {};
  m.message = msg;
  m.wParam = wp;
  m.lParam = lp;
  EnumThreadWindows(GetCurrentThreadId(), send_to_top, reinterpret_cast<LPARAM>(&m));
  pump(250);
}

// One way the display can change under the skin, and the message that tells of it.
struct Change {
  const char* name;
  void (*set)(bool on);  // on: the skin should step aside
  UINT message;
  WPARAM (*wparam)(bool on);
};

void set_high_contrast(bool on) { g_high_contrast = on; }
void set_256_colours(bool on) { g_bits = on ? 8 : 32; }

const Change kChanges[] = {
    {"high_contrast_setting", set_high_contrast, WM_SETTINGCHANGE, [](bool) { return WPARAM(SPI_SETHIGHCONTRAST); }},
    {"high_contrast_colours", set_high_contrast, WM_SYSCOLORCHANGE, [](bool) { return WPARAM(0); }},
    {"colours_256", set_256_colours, WM_DISPLAYCHANGE, [](bool on) { return WPARAM(on ? 8 : 32); }},
};

void switch_display(const Change& c, bool on) {
  c.set(on);
  tell_windows(c.message, c.wparam(on), c.message == WM_DISPLAYCHANGE ? MAKELPARAM(1920, 1080) : 0);
}

bool subclassed(HWND hwnd) {
  return ULONG_PTR(GetWindowLongPtrA(hwnd, GWLP_WNDPROC)) != GetClassLongPtrA(hwnd, GCLP_WNDPROC);
}

// The system's look: no region, the very pixels of the window before it was skinned, the
// system's button face; the windows stay subclassed all the same.
void expect_system_look(const ProgramWindow& w, const Pixels& plain) {
  EXPECT_FALSE(has_region(w.main));
  EXPECT_TRUE(subclassed(w.main) && subclassed(w.button) && subclassed(w.edit));
  const Pixels p = screen_of(w.main);
  EXPECT_EQ(differing(plain, p, p.h), 0);
  const POINT face = in_main(w, w.button, 8, 30);
  const COLORREF sys = GetSysColor(COLOR_BTNFACE);
  const Rgb want{GetRValue(sys), GetGValue(sys), GetBValue(sys)};
  SKIN_EXPECT_NEAR(rgb_of(p.at(face.x, face.y)), want, 0);
}

void expect_skin_look(const Theme& t, const ProgramWindow& w) {
  EXPECT_TRUE(has_region(w.main));
  const Pixels p = screen_of(w.main);
  const POINT s = caption_sample(w.main);
  SKIN_EXPECT_NEAR(rgb_of(p.at(s.x, s.y)), expected_caption(t, w.main, s.y), 16);
  const POINT face = in_main(w, w.button, 8, 30);
  SKIN_EXPECT_NEAR(rgb_of(p.at(face.x, face.y)), button_face(t, button_top, button_bottom, w.button, 30), 6);
  const RECT c = client_in_window(w.main);
  SKIN_EXPECT_NEAR(rgb_of(p.at(c.left + 200, c.top + 20)), t.colour[background], 2);
}

// Points the library's imports at the doubles for one test, and back after it.
class Aside : public testing::TestWithParam<Change> {
 protected:
  void SetUp() override {
    g_high_contrast = false;
    g_bits = 0;
    g_real_spi = reinterpret_cast<SpiFn>(replace_import(dll().module, "user32.dll", "SystemParametersInfoW",
                                                        reinterpret_cast<void*>(fake_spi)));
    g_real_caps = reinterpret_cast<CapsFn>(
        replace_import(dll().module, "gdi32.dll", "GetDeviceCaps", reinterpret_cast<void*>(fake_caps)));
    ASSERT_NE(g_real_spi, nullptr);
    ASSERT_NE(g_real_caps, nullptr);
  }
  void TearDown() override {
    if (g_real_spi != nullptr)
      replace_import(dll().module, "user32.dll", "SystemParametersInfoW", reinterpret_cast<void*>(g_real_spi));
    if (g_real_caps != nullptr)
      replace_import(dll().module, "gdi32.dll", "GetDeviceCaps", reinterpret_cast<void*>(g_real_caps));
  }
};

TEST_P(Aside, SwitchedOnWhileSkinnedStepsAsideAndBack) {
  ThemeOf t(9);
  ASSERT_TRUE(t.ok);
  const Change& c = GetParam();
  on_fresh_thread([&] {
    ProgramWindow w = make_program_window();
    const Pixels plain = screen_of(w.main);
    ASSERT_TRUE(attach(9));
    pump(200);
    const Pixels skinned = screen_of(w.main);
    expect_skin_look(t, w);
    switch_display(c, true);
    expect_system_look(w, plain);
    switch_display(c, false);
    expect_skin_look(t, w);
    EXPECT_EQ(differing(skinned, screen_of(w.main), skinned.h), 0) << "the same skinned pixels again";
    DestroyWindow(w.main);
  });
}

// Attached while the display asks for the system's look, to windows made before and after.
TEST_P(Aside, AttachedWhileOnLeavesTheSystemsLookUntilSwitchedOff) {
  ThemeOf t(9);
  ASSERT_TRUE(t.ok);
  const Change& c = GetParam();
  on_fresh_thread([&] {
    ProgramWindow reference = make_program_window();
    const Pixels plain = screen_of(reference.main);
    c.set(true);
    ASSERT_TRUE(attach(9));
    pump(200);
    expect_system_look(reference, plain);
    DestroyWindow(reference.main);
    ProgramWindow later = make_program_window();
    expect_system_look(later, plain);
    const int clicks = button_clicks();
    SendMessageW(later.button, BM_CLICK, 0, 0);
    pump(100);
    EXPECT_EQ(button_clicks(), clicks + 1) << "the system's button still clicks";
    switch_display(c, false);
    expect_skin_look(t, later);
    DestroyWindow(later.main);
  });
}

INSTANTIATE_TEST_SUITE_P(Changes, Aside, testing::ValuesIn(kChanges),
                         [](const testing::TestParamInfo<Change>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace qskin::test
