// Skinning as the program sees it: a window like its own, real pixels, real clicks.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "test_window.h"
#include "tests/trace_label.h"

namespace qskin::test {
namespace {

TEST(Skinning, CaptionTakesTheSkinColours) {
  ThemeOf t(9);
  ASSERT_TRUE(t.ok);
  on_fresh_thread([&] {
    ProgramWindow w = make_program_window();
    const Pixels before = screen_of(w.main);
    ASSERT_TRUE(attach(9));
    pump(200);
    const Pixels after = screen_of(w.main);
    const int rows = client_in_window(w.main).top;
    EXPECT_GT(differing(before, after, rows), rows * after.w * 6 / 10);
    const POINT s = caption_sample(w.main);
    SKIN_EXPECT_NEAR(rgb_of(after.at(s.x, s.y)), expected_caption(t, w.main, s.y), 16);
    // The outer edge is the skin's outline all round.
    SKIN_EXPECT_NEAR(rgb_of(after.at(after.w / 2, 0)), t.colour[frame_outline], 2);
    SKIN_EXPECT_NEAR(rgb_of(after.at(0, after.h / 2)), t.colour[frame_outline], 2);
    SKIN_EXPECT_NEAR(rgb_of(after.at(after.w / 2, after.h - 1)), t.colour[frame_outline], 2);
    DestroyWindow(w.main);
  });
}

TEST(Skinning, PrintWindowShowsTheSkinnedFrame) {
  ThemeOf t(9);
  on_fresh_thread([&] {
    ASSERT_TRUE(attach(9));
    ProgramWindow w = make_program_window();
    const Pixels p = print_window(w.main);
    const POINT s = caption_sample(w.main);
    SKIN_EXPECT_NEAR(rgb_of(p.at(s.x, s.y)), expected_caption(t, w.main, s.y), 16);
    DestroyWindow(w.main);
  });
}

TEST(Skinning, BackgroundEditAndButtonTakeTheSkin) {
  ThemeOf t(9);
  on_fresh_thread([&] {
    ProgramWindow w = make_program_window();
    ASSERT_TRUE(attach(9));
    SetFocus(w.main);
    pump(200);
    const Pixels p = screen_of(w.main);
    const RECT c = client_in_window(w.main);
    SKIN_EXPECT_NEAR(rgb_of(p.at(c.left + 200, c.top + 20)), t.colour[background], 2);
    const POINT edge = in_main(w, w.edit, 0, 0);
    SKIN_EXPECT_NEAR(rgb_of(p.at(edge.x + 5, edge.y)), t.colour[edit_border], 2);
    const POINT face = in_main(w, w.button, 8, 30);
    SKIN_EXPECT_NEAR(rgb_of(p.at(face.x, face.y)), button_face(t, button_top, button_bottom, w.button, 30), 6);
    const POINT border = in_main(w, w.button, 45, 0);
    SKIN_EXPECT_NEAR(rgb_of(p.at(border.x, border.y)), t.colour[button_border], 2);
    // The self-painted child is the program's business.
    const POINT own = in_main(w, w.painted, 45, 45);
    EXPECT_EQ(p.at(own.x, own.y), std::uint32_t((GetRValue(kPaintedColour) << 16) |
                                                (GetGValue(kPaintedColour) << 8) | GetBValue(kPaintedColour)));
    DestroyWindow(w.main);
  });
}

TEST(Skinning, ButtonShowsHotPressedAndFocus) {
  ThemeOf t(9);
  on_fresh_thread([&] {
    ProgramWindow w = make_program_window();
    ASSERT_TRUE(attach(9));
    SetFocus(w.edit);
    pump(150);
    const POINT face = in_main(w, w.button, 8, 30);
    const Rgb normal = button_face(t, button_top, button_bottom, w.button, 30);
    SKIN_EXPECT_NEAR(screen_pixel(w.main, face), normal, 6);

    RECT br;
    GetWindowRect(w.button, &br);
    SetCursorPos(br.left + 20, br.top + 10);
    SendMessageW(w.button, WM_MOUSEMOVE, 0, MAKELPARAM(20, 10));
    pump(150);
    SKIN_EXPECT_NEAR(screen_pixel(w.main, face), button_face(t, button_hot_top, button_hot_bottom, w.button, 30), 6);

    SendMessageW(w.button, BM_SETSTATE, TRUE, 0);
    pump(100);
    // Pressed content shifts by a pixel; the face sample sits clear of it.
    SKIN_EXPECT_NEAR(screen_pixel(w.main, face),
                     button_face(t, button_pressed_top, button_pressed_bottom, w.button, 30), 6);
    SendMessageW(w.button, BM_SETSTATE, FALSE, 0);

    SetCursorPos(5, 5);
    pump(250);
    SKIN_EXPECT_NEAR(screen_pixel(w.main, face), normal, 6);

    const POINT border = in_main(w, w.button, 45, 0);
    SKIN_EXPECT_NEAR(screen_pixel(w.main, border), t.colour[button_border], 2);
    SetFocus(w.button);
    pump(150);
    SKIN_EXPECT_NEAR(screen_pixel(w.main, border), t.colour[button_border_default], 2);
    DestroyWindow(w.main);
  });
}

// A button repaints its face from what it painted before when nothing it shows has
// changed; each change of what it shows must reach the screen, and undoing it must bring
// back the very same pixels.
struct FaceChange {
  const char* name;
  void (*change)(HWND target);
  void (*undo)(HWND target);
};

template <std::size_t N>
void expect_each_change_shown_and_undone(const FaceChange (&changes)[N], HWND target,
                                         Pixels (*capture)(HWND)) {
  const Pixels before = capture(target);
  for (const FaceChange& c : changes) {
    QUORVEL_TRACE(c.name);
    for (int round = 0; round < 2; ++round) {  // the second round repaints from memory
      c.change(target);
      pump(100);
      EXPECT_FALSE(capture(target) == before) << "round " << round;
      c.undo(target);
      pump(100);
      EXPECT_TRUE(capture(target) == before) << "round " << round;
    }
  }
}

HFONT other_font() {
  static HFONT font = CreateFontW(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                                  L"Tahoma");
  return font;
}
HFONT g_font_before = nullptr;

const FaceChange kFaceChanges[] = {
    {"pressed", [](HWND b) { SendMessageW(b, BM_SETSTATE, TRUE, 0); },
     [](HWND b) { SendMessageW(b, BM_SETSTATE, FALSE, 0); }},
    {"text", [](HWND b) { SetWindowTextA(b, "Other"); },
     [](HWND b) { SetWindowTextA(b, "\xBB\xF1\xC8\xA1"); }},
    {"font",
     [](HWND b) {
       g_font_before = reinterpret_cast<HFONT>(SendMessageW(b, WM_GETFONT, 0, 0));
       SendMessageW(b, WM_SETFONT, reinterpret_cast<WPARAM>(other_font()), TRUE);
     },
     [](HWND b) { SendMessageW(b, WM_SETFONT, reinterpret_cast<WPARAM>(g_font_before), TRUE); }},
    {"disabled", [](HWND b) { EnableWindow(b, FALSE); }, [](HWND b) { EnableWindow(b, TRUE); }},
    {"skin",
     [](HWND) { ASSERT_TRUE(attach(11)); },
     [](HWND) { ASSERT_TRUE(attach(9)); }},
};

TEST(Skinning, ButtonShowsEachChangeAndComesBackTheSame) {
  on_fresh_thread([&] {
    ProgramWindow w = make_program_window();
    ASSERT_TRUE(attach(9));
    SetFocus(w.edit);
    pump(150);
    expect_each_change_shown_and_undone(kFaceChanges, w.button, screen_of);
    DestroyWindow(w.main);
  });
}

// The same for the frame, which repaints from its last paint when nothing it shows changed.
const FaceChange kFrameChanges[] = {
    {"title", [](HWND w) { SetWindowTextA(w, "Another title"); },
     [](HWND w) { SetWindowTextA(w, "Quorvel"); }},
    {"inactive", [](HWND w) { SendMessageW(w, WM_NCACTIVATE, FALSE, 0); },
     [](HWND w) { SendMessageW(w, WM_NCACTIVATE, TRUE, 0); }},
    {"aero", [](HWND) { dll().aero(1); }, [](HWND) { dll().aero(0); }},
    {"skin", [](HWND) { ASSERT_TRUE(attach(11)); }, [](HWND) { ASSERT_TRUE(attach(9)); }},
};

TEST(Skinning, FrameShowsEachChangeAndComesBackTheSame) {
  on_fresh_thread([&] {
    ProgramWindow w = make_program_window();
    SetForegroundWindow(w.main);
    ASSERT_TRUE(attach(9));
    dll().aero(0);
    pump(150);
    expect_each_change_shown_and_undone(kFrameChanges, w.main, print_window);
    DestroyWindow(w.main);
  });
}

// Many buttons made and destroyed in a mixed order, so that handles come back for new
// windows: every button alive at the end is skinned and works, and none is confused with
// a window that had its handle before.
TEST(Skinning, ManyButtonsComeAndGo) {
  on_fresh_thread([&] {
    ProgramWindow w = make_program_window();
    ASSERT_TRUE(attach(9));
    HINSTANCE inst = GetModuleHandleA(nullptr);
    auto make = [&] {
      HWND b = CreateWindowExA(0, "BUTTON", "B", WS_CHILD | BS_PUSHBUTTON, 0, 0, 40, 20, w.main,
                               nullptr, inst, nullptr);
      SendMessageA(b, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
      return b;
    };
    const HWND reference = make();
    const Pixels look = print_window(reference);
    std::vector<HWND> alive;
    std::uint32_t random = 20241218;
    for (int round = 0; round < 3; ++round) {
      for (int i = 0; i < 150; ++i) alive.push_back(make());
      // Two of every three go, picked at random.
      for (std::size_t n = alive.size() * 2 / 3; n > 0; --n) {
        random = random * 1664525u + 1013904223u;
        const std::size_t at = (random >> 8) % alive.size();
        DestroyWindow(alive[at]);
        alive[at] = alive.back();
        alive.pop_back();
      }
    }
    ASSERT_FALSE(alive.empty());
    int unskinned = 0, broken = 0;
    for (HWND b : alive) {
      unskinned += !(print_window(b) == look);
      SendMessageW(b, BM_SETSTATE, TRUE, 0);
      broken += (SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED) == 0;
      SendMessageW(b, BM_SETSTATE, FALSE, 0);
    }
    EXPECT_EQ(unskinned, 0) << "of " << alive.size();
    EXPECT_EQ(broken, 0) << "of " << alive.size();
    DestroyWindow(w.main);
  });
}

TEST(Skinning, EditBorderFollowsFocus) {
  ThemeOf t(9);
  on_fresh_thread([&] {
    ProgramWindow w = make_program_window();
    ASSERT_TRUE(attach(9));
    SetFocus(w.button);
    pump(150);
    const POINT edge = in_main(w, w.edit, 5, 0);
    SKIN_EXPECT_NEAR(screen_pixel(w.main, edge), t.colour[edit_border], 2);
    SetFocus(w.edit);
    pump(150);
    SKIN_EXPECT_NEAR(screen_pixel(w.main, edge), t.colour[edit_border_focus], 2);
    const POINT inside = in_main(w, w.edit, 1, 8);
    SKIN_EXPECT_NEAR(screen_pixel(w.main, inside), t.colour[edit_background], 2);
    DestroyWindow(w.main);
  });
}

TEST(Skinning, ButtonStillClicks) {
  on_fresh_thread([&] {
    ProgramWindow w = make_program_window();
    ASSERT_TRUE(attach(9));
    pump(150);
    const int before = button_clicks();
    RECT r;
    GetWindowRect(w.button, &r);
    click_at(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    EXPECT_EQ(button_clicks(), before + 1);
    SendMessageW(w.button, BM_CLICK, 0, 0);
    pump(100);
    EXPECT_EQ(button_clicks(), before + 2);
    DestroyWindow(w.main);
  });
}

TEST(Skinning, WindowsStayAnsiWithTheirTexts) {
  on_fresh_thread([&] {
    ProgramWindow w = make_program_window(200, 200, "Quorvel \xBB\xF1\xC8\xA1");
    ASSERT_TRUE(attach(9));
    pump(150);
    for (HWND h : {w.main, w.button, w.edit}) EXPECT_FALSE(IsWindowUnicode(h));
    char buf[64];
    GetWindowTextA(w.main, buf, sizeof buf);
    EXPECT_STREQ(buf, "Quorvel \xBB\xF1\xC8\xA1");
    GetWindowTextA(w.button, buf, sizeof buf);
    EXPECT_STREQ(buf, "\xBB\xF1\xC8\xA1");
    GetWindowTextA(w.edit, buf, sizeof buf);
    EXPECT_STREQ(buf, "12345");
    // A new caption text is taken and drawn: the caption changes where the text is.
    const Pixels before = screen_of(w.main);
    SetWindowTextA(w.main, "Q");
    pump(150);
    GetWindowTextA(w.main, buf, sizeof buf);
    EXPECT_STREQ(buf, "Q");
    const Pixels after = screen_of(w.main);
    EXPECT_GT(differing(before, after, client_in_window(w.main).top), 40);
    DestroyWindow(w.main);
  });
}

TEST(Skinning, SizesStayWhatTheProgramSet) {
  on_fresh_thread([&] {
    ProgramWindow w = make_program_window();
    RECT wr0, cr0;
    GetWindowRect(w.main, &wr0);
    GetClientRect(w.main, &cr0);
    ASSERT_TRUE(attach(9));
    pump(150);
    ASSERT_TRUE(attach(24));
    pump(150);
    RECT wr1, cr1;
    GetWindowRect(w.main, &wr1);
    GetClientRect(w.main, &cr1);
    EXPECT_EQ(wr1.right - wr1.left, 373);
    EXPECT_EQ(wr1.bottom - wr1.top, 174);
    EXPECT_TRUE(EqualRect(&wr0, &wr1));
    EXPECT_TRUE(EqualRect(&cr0, &cr1));
    DestroyWindow(w.main);
  });
}

TEST(Skinning, WindowsCreatedAfterTheCallAreSkinned) {
  ThemeOf t(9);
  on_fresh_thread([&] {
    ASSERT_TRUE(attach(9));
    ProgramWindow w = make_program_window();
    pump(100);
    const Pixels p = screen_of(w.main);
    const POINT s = caption_sample(w.main);
    SKIN_EXPECT_NEAR(rgb_of(p.at(s.x, s.y)), expected_caption(t, w.main, s.y), 16);
    const POINT face = in_main(w, w.button, 8, 30);
    SKIN_EXPECT_NEAR(rgb_of(p.at(face.x, face.y)), button_face(t, button_top, button_bottom, w.button, 30), 6);
    DestroyWindow(w.main);
  });
}

struct BadSkin {
  const char* what;
  int kind;
};

class Rejected : public testing::TestWithParam<BadSkin> {};

std::vector<std::uint8_t> bad_bytes(int kind) {
  std::vector<std::uint8_t> b = read_skin(9);
  switch (kind) {
    case 2: {  // garbage
      std::uint32_t s = 7;
      for (auto& x : b) x = std::uint8_t((s = s * 1103515245u + 12345u) >> 16);
      break;
    }
    case 3: b.resize(b.size() / 3); break;      // truncated inside the stream
    case 4: b[1] = 'X'; break;                  // bad magic
    case 5: b[20] ^= 0x5A; b[40] ^= 0xA5; break;  // damaged stream
    case 6: b.resize(12); break;                // shorter than the header
    case 7: break;                              // negative length
    default: break;
  }
  return b;
}

TEST_P(Rejected, ReturnsZeroAndChangesNothing) {
  const int kind = GetParam().kind;
  on_fresh_thread([&] {
    ProgramWindow w = make_program_window();
    const Pixels before = screen_of(w.main);
    std::vector<std::uint8_t> b = bad_bytes(kind);
    int r;
    if (kind == 0) r = dll().attach(nullptr, 13192, "", 0, 0, 0);
    else if (kind == 1) r = dll().attach(b.data(), 0, "", 0, 0, 0);
    else if (kind == 7) r = dll().attach(b.data(), -int(b.size()), "", 0, 0, 0);
    else r = dll().attach(b.data(), int(b.size()), "", 0, 0, 0);
    EXPECT_EQ(r, 0) << GetParam().what;
    RedrawWindow(w.main, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    pump(200);
    EXPECT_TRUE(screen_of(w.main) == before) << GetParam().what;
    DestroyWindow(w.main);
  });
}

INSTANTIATE_TEST_SUITE_P(Inputs, Rejected,
                         testing::Values(BadSkin{"null", 0}, BadSkin{"zero_length", 1}, BadSkin{"garbage", 2},
                                         BadSkin{"truncated", 3}, BadSkin{"bad_magic", 4},
                                         BadSkin{"damaged_stream", 5}, BadSkin{"too_short", 6},
                                         BadSkin{"negative_length", 7}),
                         [](const testing::TestParamInfo<BadSkin>& i) { return std::string(i.param.what); });

TEST(Skinning, BadSkinKeepsTheCurrentLook) {
  on_fresh_thread([&] {
    ProgramWindow w = make_program_window();
    ASSERT_TRUE(attach(9));
    pump(200);
    const Pixels skinned = screen_of(w.main);
    const auto bad = bad_bytes(5);
    EXPECT_EQ(dll().attach(bad.data(), int(bad.size()), "", 0, 0, 0), 0);
    RedrawWindow(w.main, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    pump(200);
    EXPECT_TRUE(screen_of(w.main) == skinned);
    DestroyWindow(w.main);
  });
}

TEST(Skinning, SourceBytesCanBeFreedRightAway) {
  ThemeOf t(9);
  on_fresh_thread([&] {
    ProgramWindow w = make_program_window();
    const auto bytes = read_skin(9);
    // Pages of their own: any later read of them faults.
    void* block = VirtualAlloc(nullptr, bytes.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    ASSERT_NE(block, nullptr);
    std::memcpy(block, bytes.data(), bytes.size());
    ASSERT_EQ(dll().attach(block, int(bytes.size()), "", 0, 0, 0), 1);
    std::memset(block, 0xEE, bytes.size());
    VirtualFree(block, 0, MEM_RELEASE);
    RedrawWindow(w.main, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    pump(200);
    const POINT s = caption_sample(w.main);
    SKIN_EXPECT_NEAR(screen_pixel(w.main, s), expected_caption(t, w.main, s.y), 16);
    // A window made now still gets the skin: the theme lives in the library's memory.
    ProgramWindow later = make_program_window(260, 420, "Later");
    SKIN_EXPECT_NEAR(screen_pixel(later.main, s), expected_caption(t, later.main, s.y), 16);
    DestroyWindow(later.main);
    DestroyWindow(w.main);
  });
}

TEST(Skinning, AeroChangesTheCaptionAndOffRestoresIt) {
  on_fresh_thread([&] {
    ProgramWindow w = make_program_window();
    ASSERT_TRUE(attach(9));
    dll().aero(0);
    pump(200);
    const Pixels plain = screen_of(w.main);
    const int rows = client_in_window(w.main).top;
    EXPECT_EQ(dll().aero(1), 1);
    pump(200);
    const Pixels glass = screen_of(w.main);
    EXPECT_GT(differing(plain, glass, rows), rows * plain.w / 2);
    // Glass is lighter than the plain caption at the same spot.
    const POINT s = caption_sample(w.main);
    const Rgb a = rgb_of(plain.at(s.x, s.y)), b = rgb_of(glass.at(s.x, s.y));
    EXPECT_GT(b.r + b.g + b.b, a.r + a.g + a.b);
    EXPECT_EQ(dll().aero(0), 1);
    pump(200);
    EXPECT_TRUE(screen_of(w.main) == plain);
    DestroyWindow(w.main);
  });
}

TEST(Skinning, AnotherSkinSwitchesTheLook) {
  ThemeOf nine(9), eleven(11);
  on_fresh_thread([&] {
    ProgramWindow w = make_program_window();
    SetFocus(w.main);
    ASSERT_TRUE(attach(9));
    pump(200);
    const RECT c = client_in_window(w.main);
    const POINT bg = {c.left + 200, c.top + 20};
    SKIN_EXPECT_NEAR(screen_pixel(w.main, bg), nine.colour[background], 2);
    ASSERT_TRUE(attach(11));
    pump(200);
    SKIN_EXPECT_NEAR(screen_pixel(w.main, bg), eleven.colour[background], 2);
    const POINT s = caption_sample(w.main);
    SKIN_EXPECT_NEAR(screen_pixel(w.main, s), expected_caption(eleven, w.main, s.y), 16);
    ASSERT_TRUE(attach(9));
    pump(200);
    SKIN_EXPECT_NEAR(screen_pixel(w.main, bg), nine.colour[background], 2);
    DestroyWindow(w.main);
  });
}

// Hit-test codes along the caption's middle row, right to left, as runs.
struct HitRun {
  LRESULT code;
  int from, to;  // window x, inclusive
};
std::vector<HitRun> caption_runs(HWND hwnd) {
  RECT wr;
  GetWindowRect(hwnd, &wr);
  const int y = client_in_window(hwnd).top / 2;
  std::vector<HitRun> runs;
  for (int x = wr.right - wr.left - 1; x >= 0; --x) {
    const LRESULT code = SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(wr.left + x, wr.top + y));
    if (runs.empty() || runs.back().code != code) runs.push_back(HitRun{code, x, x});
    else runs.back().from = x;
  }
  return runs;
}

POINT centre_of(HWND hwnd, LRESULT code) {
  RECT wr;
  GetWindowRect(hwnd, &wr);
  for (const HitRun& r : caption_runs(hwnd))
    if (r.code == code) return POINT{wr.left + (r.from + r.to) / 2, wr.top + client_in_window(hwnd).top / 2};
  return POINT{-1, -1};
}

TEST(Skinning, CaptionHitTestingMatchesTheDrawnButtons) {
  on_fresh_thread([&] {
    ProgramWindow w = make_program_window();
    ASSERT_TRUE(attach(9));
    pump(150);
    std::vector<HitRun> runs = caption_runs(w.main);
    std::vector<LRESULT> codes;
    for (const HitRun& r : runs)
      if (r.code != HTBORDER) codes.push_back(r.code);
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes[0], HTCAPTION);  // right of the close box: frame corner
    EXPECT_EQ(codes[1], HTCLOSE);
    EXPECT_EQ(codes[2], HTMINBUTTON);
    for (std::size_t i = 3; i < codes.size(); ++i) EXPECT_EQ(codes[i], HTCAPTION) << i;
    for (const HitRun& r : runs) {
      if (r.code == HTCLOSE || r.code == HTMINBUTTON) {
        EXPECT_GE(r.to - r.from + 1, 14) << "a box the mouse can hit";
      }
    }
    // The close box is drawn where it is hit: its pixels differ from the caption next to it.
    const Pixels p = screen_of(w.main);
    const int y = client_in_window(w.main).top / 2;
    for (const HitRun& r : runs) {
      if (r.code == HTCLOSE || r.code == HTMINBUTTON) {
        EXPECT_NE(p.at(r.from + 3, y), p.at(200, y)) << "box at " << r.from;
      }
    }
    DestroyWindow(w.main);
  });
}

// What UI Automation is told of the caption: the boxes where the skin draws and hits them.
TEST(Skinning, TitleBarInfoGivesTheSkinsBoxes) {
  on_fresh_thread([&] {
    ProgramWindow w = make_program_window();
    ASSERT_TRUE(attach(9));
    pump(150);
    auto info_of = [&] {
      TITLEBARINFOEX info;
      std::memset(&info, 0xCC, sizeof info);
      info.cbSize = sizeof info;
      SendMessageW(w.main, WM_GETTITLEBARINFOEX, 0, reinterpret_cast<LPARAM>(&info));
      return info;
    };
    const TITLEBARINFOEX info = info_of();
    const struct {
      int index;
      LRESULT hit;
    } present[] = {{2, HTMINBUTTON}, {5, HTCLOSE}};
    for (const auto& box : present) {
      const RECT& r = info.rgrect[box.index];
      ASSERT_GT(r.right - r.left, 0) << box.index;
      ASSERT_GT(r.bottom - r.top, 0) << box.index;
      const POINT centre = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      EXPECT_EQ(SendMessageW(w.main, WM_NCHITTEST, 0, MAKELPARAM(centre.x, centre.y)), box.hit)
          << box.index;
      for (const HitRun& run : caption_runs(w.main)) {
        if (run.code != box.hit) continue;
        RECT wr;
        GetWindowRect(w.main, &wr);
        EXPECT_EQ(wr.left + run.from, r.left) << box.index;
        EXPECT_EQ(wr.left + run.to + 1, r.right) << box.index;
      }
      EXPECT_EQ(info.rgstate[box.index] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_UNAVAILABLE), 0u);
      EXPECT_TRUE(PtInRect(&info.rcTitleBar, centre)) << box.index;
    }
    EXPECT_EQ(info.rgstate[3] & STATE_SYSTEM_INVISIBLE, DWORD(STATE_SYSTEM_INVISIBLE)) << "no maximise";
    EXPECT_EQ(info.rgstate[4] & STATE_SYSTEM_INVISIBLE, DWORD(STATE_SYSTEM_INVISIBLE)) << "no help";
    RECT wr;
    GetWindowRect(w.main, &wr);
    EXPECT_EQ(info.rcTitleBar.bottom, wr.top + client_in_window(w.main).top);

    EnableMenuItem(GetSystemMenu(w.main, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    EXPECT_EQ(info_of().rgstate[5] & STATE_SYSTEM_UNAVAILABLE, DWORD(STATE_SYSTEM_UNAVAILABLE));
    DestroyWindow(w.main);
  });
}

TEST(Skinning, CloseBoxCloses) {
  on_fresh_thread([&] {
    ProgramWindow w = make_program_window();
    ASSERT_TRUE(attach(9));
    pump(150);
    const POINT close_box = centre_of(w.main, HTCLOSE);
    ASSERT_GE(close_box.x, 0);
    click_at(close_box);
    pump(200);
    EXPECT_FALSE(IsWindow(w.main));
    if (IsWindow(w.main)) DestroyWindow(w.main);
  });
}

TEST(Skinning, GreyedCloseBoxDoesNothing) {
  on_fresh_thread([&] {
    ProgramWindow w = make_program_window();
    ASSERT_TRUE(attach(9));
    pump(150);
    const Pixels enabled = screen_of(w.main);
    EnableMenuItem(GetSystemMenu(w.main, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    RedrawWindow(w.main, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
    pump(150);
    const Pixels greyed = screen_of(w.main);
    EXPECT_GT(differing(enabled, greyed, client_in_window(w.main).top), 10) << "the glyph fades";
    const POINT close_box = centre_of(w.main, HTCLOSE);
    ASSERT_GE(close_box.x, 0);
    click_at(close_box);
    pump(150);
    EXPECT_TRUE(IsWindow(w.main));
    DestroyWindow(w.main);
  });
}

TEST(Skinning, MinimizeBoxMinimizes) {
  on_fresh_thread([&] {
    ProgramWindow w = make_program_window();
    ASSERT_TRUE(attach(9));
    pump(150);
    const POINT min = centre_of(w.main, HTMINBUTTON);
    ASSERT_GE(min.x, 0);
    click_at(min);
    pump(300);
    EXPECT_TRUE(IsIconic(w.main));
    EXPECT_TRUE(IsWindow(w.main));
    DestroyWindow(w.main);
  });
}

TEST(Skinning, PressingCloseAndSlidingOffDoesNothing) {
  on_fresh_thread([&] {
    ProgramWindow w = make_program_window();
    ASSERT_TRUE(attach(9));
    pump(150);
    const POINT close_box = centre_of(w.main, HTCLOSE);
    drag(close_box, POINT{close_box.x - 150, close_box.y + 60});
    pump(150);
    EXPECT_TRUE(IsWindow(w.main));
    EXPECT_FALSE(IsIconic(w.main));
    DestroyWindow(w.main);
  });
}

TEST(Skinning, CaptionStillDrags) {
  on_fresh_thread([&] {
    ProgramWindow w = make_program_window(300, 300);
    ASSERT_TRUE(attach(9));
    pump(150);
    RECT before;
    GetWindowRect(w.main, &before);
    const POINT from = {before.left + 180, before.top + client_in_window(w.main).top / 2};
    drag(from, POINT{from.x + 37, from.y + 23});
    pump(200);
    RECT after;
    GetWindowRect(w.main, &after);
    EXPECT_EQ(after.left - before.left, 37);
    EXPECT_EQ(after.top - before.top, 23);
    EXPECT_EQ(after.right - after.left, 373);
    EXPECT_EQ(after.bottom - after.top, 174);
    DestroyWindow(w.main);
  });
}

BOOL CALLBACK find_dialog(HWND h, LPARAM lp) {
  char cls[16];
  GetClassNameA(h, cls, 16);
  if (std::strcmp(cls, "#32770") == 0 && IsWindowVisible(h)) {
    *reinterpret_cast<HWND*>(lp) = h;
    return FALSE;
  }
  return TRUE;
}

TEST(Skinning, MessageBoxesStillWorkAndStayReadable) {
  ThemeOf t(9);
  // Text in code page 936 as an ANSI program passes it.
  const char* text = "\xC4\xE3\xBA\xC3, message box text";
  const char* title = "Quorvel \xCC\xE1\xCA\xBE";
  std::atomic<DWORD> owner_thread{0};
  std::string seen_text, seen_title;
  bool seen_outline = false;
  int result = 0;
  std::thread watcher([&] {
    HWND box = nullptr;
    for (int i = 0; i < 200 && box == nullptr; ++i) {
      Sleep(25);
      if (owner_thread == 0) continue;
      EnumThreadWindows(owner_thread, find_dialog, reinterpret_cast<LPARAM>(&box));
    }
    if (box == nullptr) return;
    Sleep(300);
    char buf[256];
    GetWindowTextA(box, buf, sizeof buf);
    seen_title = buf;
    GetDlgItemTextA(box, 0xFFFF, buf, sizeof buf);
    seen_text = buf;
    const Pixels p = screen_of(box);
    seen_outline = colour_distance(rgb_of(p.at(p.w / 2, 0)), t.colour[frame_outline]) <= 2;
    RECT ok;
    GetWindowRect(GetDlgItem(box, IDOK), &ok);
    click_at(POINT{(ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2});
  });
  on_fresh_thread([&] {
    ProgramWindow w = make_program_window();
    ASSERT_TRUE(attach(9));
    pump(100);
    owner_thread = GetCurrentThreadId();
    result = MessageBoxA(w.main, text, title, MB_OK | MB_ICONINFORMATION);
    DestroyWindow(w.main);
  });
  watcher.join();
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(seen_title, title);
  EXPECT_EQ(seen_text, text);
  EXPECT_TRUE(seen_outline) << "the message box is skinned too";
}

}  // namespace
}  // namespace qskin::test
