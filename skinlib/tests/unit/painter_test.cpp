// The portable painter. The golden pixels were read off SkinH_EL.dll's window under Wine
// (the test window of tests/win32: 373 x 174, client area 3,22 to 370,171, the push
// button at 253,82 to 343,122, the edit at 118,92 to 238,114), away from every text.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "paint/painter.h"

namespace qskin::paint {
namespace {

// Window size in window pixels. Images at scale 1 are kW pixels to a row, so the row index used
// throughout is y * kW + x.
constexpr int kW = 373, kH = 174;
// Client area, with exclusive right and bottom edges: the frame is 22 rows high above it and 3
// pixels thick on the other sides (373 - 370 and 174 - 171).
constexpr Rect kInner = {3, 22, 370, 171};
constexpr Rect kButton = {253, 82, 343, 122};
constexpr Rect kEdit = {118, 92, 238, 114};

// Loads a skin on first use and keeps it for the rest of the run. std::map doesn't move its nodes,
// so a reference handed out earlier stays valid when a later call adds another skin.
const Theme& skin(int n) {
  static std::map<int, Theme> themes;
  auto it = themes.find(n);
  if (it == themes.end()) {
    char name[32];
    // Skin numbers are padded to two digits, so 9 reads skin09.she.
    std::snprintf(name, sizeof name, "skin%02d.she", n);
    std::ifstream f(std::string(SKINLIB_SKIN_DIR) + "/" + name, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration. A file that can't be opened gives an empty vector, which load then receives
    // with size 0.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    Theme t;
    set_defaults(t);
    // A failed load is reported in whichever test asked for the skin first, and doesn't stop it.
    // The theme is stored all the same, so later calls return it without loading or reporting
    // again.
    EXPECT_EQ(load(bytes.data(), bytes.size(), t), Status::ok) << name;
    it = themes.emplace(n, t).first;
  }
  return it->second;
}

// Field order is enabled, pushed, hot, focused, is_default, focus_cues. The positional
// initialisers in the tests below rely on it.
constexpr ButtonState kButtonNormal = {true, false, false, false, false, false};
// Field order is enabled, read_only, focused, hot.
constexpr EditState kEditNormal = {true, false, false, false};

// One window state to paint. The defaults are the resting state: skin 9, active, no glass, no
// maximise box, nothing hot or pressed. A {} in the tables therefore means exactly that, and the
// other entries change just what they name.
struct Scene {
  int skin = 9;
  bool aero = false;
  bool active = true;
  CaptionBox hot = CaptionBox::none, pressed = CaptionBox::none;
  bool close_enabled = true;
  bool with_max = false;
  ButtonState button = kButtonNormal;
  EditState edit = kEditNormal;
};

// The minimise and close boxes are asked for in all scenes, the maximise box on request and the
// icon not at all. Glass and activity play no part in the layout, so scenes that differ in those
// alone share their rectangles.
FrameLayout layout_of(const Scene& s) {
  return layout_frame(skin(s.skin), kW, kH, kInner, true, s.with_max, true, s.close_enabled,
                      false);
}

std::vector<std::uint32_t> render(const Scene& s) {
  // The filler has a non-zero top byte while the expected colours have none, so a pixel the
  // painter skipped can't pass for a golden one.
  std::vector<std::uint32_t> px(kW * kH, 0xDEADBEEF);
  // An entry carries both a button and an edit state, and the one that doesn't apply stays at its
  // default. The last value is the edit's border width, the same 2 that the edit tests pass to
  // paint_edit_box.
  const Control controls[2] = {{Control::push_button, kButton, s.button, {}, 0},
                               {Control::edit_box, kEdit, {}, s.edit, 2}};
  paint_window(Surface{px.data(), 0, 0, kW, kH}, skin(s.skin), layout_of(s),
               FrameState{s.active, s.aero, s.hot, s.pressed}, controls, 2);
  return px;
}

// Works for images kW wide, that is those of render and not those of render_at. Coordinates aren't
// checked.
std::uint32_t pixel(const std::vector<std::uint32_t>& px, int x, int y) { return px[y * kW + x]; }

// The same window on a screen of the given scale, in device pixels.
struct Device {
  float scale;
  int w, h;
  std::vector<std::uint32_t> px;
  // Takes device pixels. The row offset is computed in std::size_t and uses the image's own width,
  // which changes with the scale.
  std::uint32_t at(int x, int y) const { return px[std::size_t(y) * w + x]; }
};

Device render_at(const Scene& s, float scale) {
  // The size is rounded to whole device pixels: at 1.25 the window becomes 466 x 218, from 466.25
  // x 217.5.
  Device d{scale, to_device(kW, scale), to_device(kH, scale), {}};
  d.px.assign(std::size_t(d.w) * d.h, 0xDEADBEEF);
  const Control controls[2] = {{Control::push_button, kButton, s.button, {}, 0},
                               {Control::edit_box, kEdit, {}, s.edit, 2}};
  // The layout and the controls stay in window pixels and the surface alone is in device pixels.
  // The painter converts by the scale given last, so callers must not scale the rectangles
  // themselves.
  paint_window(Surface{d.px.data(), 0, 0, d.w, d.h}, skin(s.skin), layout_of(s),
               FrameState{s.active, s.aero, s.hot, s.pressed}, controls, 2, scale);
  return d;
}

// At 1.25 and 1.5 many edges fall between device pixels and must be rounded; at 2 they all land on
// whole ones.
constexpr float kScales[] = {1.25f, 1.5f, 2.f};

// Changes its own copy, so a table entry can start from the default Scene and alter a few fields
// in one expression. The lambdas must capture nothing, or they wouldn't convert to the function
// pointer.
Scene with(Scene s, void (*change)(Scene&)) {
  change(s);
  return s;
}

// One expected pixel of one scene. The colour is 0x00RRGGBB and the whole word is compared, so the
// painter must also leave the top byte zero.
struct Golden {
  const char* what;
  Scene scene;
  int x, y;
  std::uint32_t rgb;
};

// States of one part are mostly read at one point, so that the colour difference comes from the
// state and not from the place. For example 328,9 lies on the close box's face and 343,9 on its
// glyph, while 258,85 and 259,85 are a neighbouring dot and gap of the focus ring.
const Golden kGolden[] = {
    {"caption", {}, 260, 18, 0x133472},
    {"caption inactive", with({}, [](Scene& s) { s.active = false; }), 260, 18, 0x636B79},
    {"caption glass", with({}, [](Scene& s) { s.aero = true; }), 260, 18, 0x2F508C},
    {"caption glass inactive", with({}, [](Scene& s) { s.aero = true; s.active = false; }), 260, 18, 0x687486},
    {"caption of skin 11", with({}, [](Scene& s) { s.skin = 11; }), 260, 18, 0x1E1F23},
    {"caption of skin 3", with({}, [](Scene& s) { s.skin = 3; }), 260, 18, 0x208164},
    {"outline top", {}, 186, 0, 0x071633},
    {"outline left", {}, 0, 87, 0x071633},
    {"outline bottom", {}, 186, 173, 0x071633},
    {"ring around the client area", {}, 2, 100, 0x132F63},
    {"ring around the client area, glass", with({}, [](Scene& s) { s.aero = true; }), 2, 100, 0x385382},
    {"close face", {}, 328, 9, 0x375A97},
    {"close hot", with({}, [](Scene& s) { s.hot = CaptionBox::close; }), 328, 9, 0xD84939},
    {"close pressed", with({}, [](Scene& s) { s.pressed = CaptionBox::close; }), 328, 9, 0x9C382C},
    {"close inactive", with({}, [](Scene& s) { s.active = false; }), 328, 9, 0x586985},
    {"close hot inactive", with({}, [](Scene& s) { s.active = false; s.hot = CaptionBox::close; }), 328, 9, 0xD84939},
    {"close glass", with({}, [](Scene& s) { s.aero = true; }), 328, 9, 0x4E6EA7},
    {"close glyph", {}, 343, 9, 0xFFFFFF},
    {"close glyph greyed", with({}, [](Scene& s) { s.close_enabled = false; }), 343, 9, 0x8CA1C5},
    {"minimise face", {}, 299, 9, 0x375A97},
    {"minimise hot", with({}, [](Scene& s) { s.hot = CaptionBox::min; }), 299, 9, 0x647EAB},
    {"minimise pressed", with({}, [](Scene& s) { s.pressed = CaptionBox::min; }), 299, 9, 0x243E6B},
    {"minimise glyph", {}, 308, 11, 0xF9F9FB},
    {"minimise glyph pressed, half a pixel lower", with({}, [](Scene& s) { s.pressed = CaptionBox::min; }), 308, 12, 0x858FA3},
    {"maximise face", with({}, [](Scene& s) { s.with_max = true; }), 272, 9, 0x375A97},
    {"floating close face", with({}, [](Scene& s) { s.skin = 3; }), 350, 11, 0x489F86},
    {"floating close hot", with({}, [](Scene& s) { s.skin = 3; s.hot = CaptionBox::close; }), 350, 11, 0xDD6655},
    {"button face", {}, 261, 112, 0xDDE3EB},
    {"button hot", with({}, [](Scene& s) { s.button.hot = true; }), 261, 112, 0xBECEE7},
    {"button pushed", with({}, [](Scene& s) { s.button.pushed = s.button.hot = true; }), 261, 112, 0xCBD9F1},
    {"button disabled", with({}, [](Scene& s) { s.button.enabled = false; }), 261, 112, 0xDDE3EB},
    {"button border", {}, 298, 82, 0x949AA3},
    {"button border, default", with({}, [](Scene& s) { s.button.is_default = true; }), 298, 82, 0x2E6BD1},
    {"focus ring dot", with({}, [](Scene& s) { s.button.focused = s.button.focus_cues = true; }), 258, 85, 0x4871B5},
    {"focus ring gap", with({}, [](Scene& s) { s.button.focused = s.button.focus_cues = true; }), 259, 85, 0xFCFCFD},
    {"edit border", {}, 150, 92, 0x9CA2AB},
    {"edit border, focus", with({}, [](Scene& s) { s.edit.focused = true; }), 150, 92, 0x2E6BD1},
    {"edit border, hot", with({}, [](Scene& s) { s.edit.hot = true; }), 150, 92, 0x6084C0},
    {"edit border, disabled", with({}, [](Scene& s) { s.edit.enabled = false; }), 150, 92, 0xBDC2CA},
    {"edit inner ring", {}, 150, 93, 0xFFFFFF},
    {"edit inner ring, read-only", with({}, [](Scene& s) { s.edit.read_only = true; }), 150, 93, 0xE7EBF1},
};

TEST(Painter, PaintsThePixelsOfTheWindowsLibrary) {
  for (const Golden& g : kGolden) {
    SCOPED_TRACE(g.what);
    const auto px = render(g.scene);
    // gtest prints the two values in decimal; the message adds the painted one in hex, ready to
    // compare with the table.
    EXPECT_EQ(pixel(px, g.x, g.y), g.rgb) << std::hex << pixel(px, g.x, g.y);
  }
}

// Whole windows: every pixel the painter decides, that is all but the texts' reach, the
// edit's own client area (its text) and the program's self-painted panel, inside the
// window's shape, hashed in rows (FNV-1a) as the Windows library showed them.
TEST(Painter, PaintsWholeWindowsAsTheWindowsLibrary) {
  // kEditClient is the edit's rectangle less its 2-pixel border: 118 + 2, 92 + 2, 238 - 2, 114 -
  // 2.
  constexpr Rect kEditClient = {120, 94, 236, 112}, kPanel = {13, 32, 103, 122};
  const struct {
    const char* what;
    Scene scene;
    // Number of pixels that go into the hash. It tells the two kinds of failure apart: a wrong
    // count means the shape or the left-out areas changed, a right count with a wrong hash means a
    // colour did.
    int pixels;
    std::uint32_t hash;
  } cases[] = {
      {"skin 9", {}, 45401, 0x6A002215},
      {"skin 9, glass", with({}, [](Scene& s) { s.aero = true; }), 45401, 0xD234C503},
      {"skin 9, glass, inactive, close pressed",
       with({}, [](Scene& s) { s.aero = true; s.active = false; s.pressed = CaptionBox::close; }), 45401, 0x5B0AC19F},
      {"skin 9, greyed close box, hot",
       with({}, [](Scene& s) { s.close_enabled = false; s.hot = CaptionBox::close; }), 45401, 0x056CC495},
      {"skin 9, edit disabled", with({}, [](Scene& s) { s.edit.enabled = false; }), 45401, 0xA255EBD1},
      {"skin 22, grain, inactive", with({}, [](Scene& s) { s.skin = 22; s.active = false; }), 46419, 0x666C49C6},
      {"skin 6, glass, maximise box, greyed close box",
       with({}, [](Scene& s) { s.skin = 6; s.aero = true; s.with_max = true; s.close_enabled = false; }), 46978, 0x5D23F3D6},
      {"skin 3, button focused and pushed",
       with({}, [](Scene& s) { s.skin = 3; s.button = ButtonState{true, true, true, true, false, true}; }), 45991, 0x6E13D818},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Theme& t = skin(c.scene.skin);
    const auto px = render(c.scene);
    // The left-out text areas come from the painter's own functions, so they follow the scene.
    // That is why the pixel count differs between skins, but not between skin 9 with and without
    // glass, whose captions have the same reach.
    const Rect text = caption_text(t, layout_of(c.scene), c.scene.active, c.scene.aero).reach;
    const Rect label = button_label(t, kButton, c.scene.button).reach;
    // FNV-1a's 32-bit offset basis; the multiplier below is its prime. A whole pixel is mixed in
    // per step instead of a byte, and the product wraps modulo 2^32. The result depends on the
    // order, so rows must run top to bottom and pixels left to right.
    std::uint32_t hash = 2166136261u;
    int pixels = 0;
    for (int y = 0; y < kH; ++y) {
      // Pixels the rounded corners cut off at both ends of the row. On skin 9's top row the inset
      // is 4, so x runs from 4 to 368.
      const int inset = shape_inset(kW, kH, t.metric[corner_radius], t.metric[bottom_radius], y);
      for (int x = inset; x < kW - inset; ++x) {
        if (text.contains(x, y) || label.contains(x, y) || kEditClient.contains(x, y) ||
            kPanel.contains(x, y))
          continue;
        hash = (hash ^ pixel(px, x, y)) * 16777619u;
        ++pixels;
      }
    }
    EXPECT_EQ(pixels, c.pixels);
    EXPECT_EQ(hash, c.hash) << std::hex << hash;
  }
}

// Each caption box of a window with all three, in each of its faces, enabled: the whole
// box hashed in rows (FNV-1a) as the Windows library's window showed it, the pointer really
// over the box when hot and the button held down on it when pressed.
TEST(Painter, PaintsEachCaptionBoxFaceAsTheWindowsLibrary) {
  // The values index the hash array below, so their order must match it.
  enum Face { normal, hot, pressed };
  const struct {
    int skin;
    bool aero;
    CaptionBox box;
    std::uint32_t hash[3];  // normal, hot, pressed
  } cases[] = {
      {9, false, CaptionBox::min, {0xA5745459, 0xCDF858D5, 0x46C40683}},
      {9, false, CaptionBox::max, {0x7C34EEF1, 0x2DB0EDC3, 0x9693E49D}},
      {9, false, CaptionBox::close, {0x491BFABB, 0x7D20EA15, 0x410963F1}},
      {9, true, CaptionBox::min, {0x933E2258, 0x2DCC4028, 0x4732B55C}},
      {9, true, CaptionBox::max, {0x76C0563B, 0x8731F41B, 0xB27140A7}},
      {9, true, CaptionBox::close, {0xF118BCD2, 0xF5B864C4, 0x7DF51BD6}},
      // Floating boxes.
      {3, false, CaptionBox::min, {0x7288C2F1, 0x73D7AD93, 0x199579E5}},
      {3, false, CaptionBox::max, {0x36171BCF, 0x2564B75A, 0x6005E78C}},
      {3, false, CaptionBox::close, {0xFA13D29B, 0x5A21804E, 0xD28CCC0D}},
      {3, true, CaptionBox::min, {0x5032F366, 0x4759A05A, 0x450FD3FB}},
      {3, true, CaptionBox::max, {0x8C5BF8D1, 0xB68A7A3B, 0xEDD0105A}},
      {3, true, CaptionBox::close, {0x4C04E462, 0x29BC582B, 0x5BB3ADF6}},
  };
  for (const auto& c : cases) {
    for (Face face : {normal, hot, pressed}) {
      SCOPED_TRACE(testing::Message() << "skin " << c.skin << (c.aero ? ", glass" : ", plain")
                                      << ", box " << int(c.box) << ", face " << int(face));
      Scene s;
      s.skin = c.skin;
      s.aero = c.aero;
      // The maximise box moves the minimise box to the left (on skin 9 from 296 to 270), so these
      // hashes hold for the three-box layout alone.
      s.with_max = true;
      if (face == hot) s.hot = c.box;
      // Hot stays at none here. The pressed face wins over the hot one, so the picture is the same
      // as with the pointer also over the box.
      if (face == pressed) s.pressed = c.box;
      const FrameLayout l = layout_of(s);
      const Rect r = c.box == CaptionBox::min ? l.min : c.box == CaptionBox::max ? l.max : l.close;
      // An empty rectangle would leave the hash at its starting value and fail with a puzzling
      // number, so the test stops here instead.
      ASSERT_FALSE(r.empty());
      const auto px = render(s);
      std::uint32_t hash = 2166136261u;
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) hash = (hash ^ pixel(px, x, y)) * 16777619u;
      EXPECT_EQ(hash, c.hash[face]) << std::hex << hash;
    }
  }
}

// Where the caption's parts go: the Windows library's boxes, hit-tested where drawn.
TEST(Painter, LaysOutTheCaptionFromTheSkin) {
  // On skin 9 the boxes touch: adding the 26-pixel maximise box moves minimise from 296 to 270,
  // and the text's end from 290 to 264, 6 pixels before it. On skin 3 the boxes are 3 pixels apart
  // and 15 high in the band from 3 to 22, so they start at 3 + (19 - 15) / 2 = 5. An icon takes 8
  // to 24 and moves the text's start from 8 to 29.
  const struct {
    int skin;
    bool max_and_icon;
    Rect min, max, close, icon, text;
  } cases[] = {
      // Boxes hanging from the top edge.
      {9, false, {296, 0, 322, 18}, {}, {322, 0, 364, 18}, {}, {8, 3, 290, 22}},
      {9, true, {270, 0, 296, 18}, {296, 0, 322, 18}, {322, 0, 364, 18}, {8, 4, 24, 20}, {29, 3, 264, 22}},
      // Floating boxes, centred in the caption band with gaps.
      {3, false, {323, 5, 343, 20}, {}, {346, 5, 368, 20}, {}, {8, 3, 314, 22}},
      {3, true, {300, 5, 320, 20}, {323, 5, 343, 20}, {346, 5, 368, 20}, {8, 4, 24, 20}, {29, 3, 291, 22}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "skin " << c.skin << (c.max_and_icon ? " with" : " without")
                                    << " maximise box and icon");
    const FrameLayout l =
        layout_frame(skin(c.skin), kW, kH, kInner, true, c.max_and_icon, true, true, c.max_and_icon);
    EXPECT_EQ(l.band_top, 3);
    EXPECT_TRUE(l.min == c.min);
    EXPECT_TRUE(l.max == c.max);
    EXPECT_TRUE(l.close == c.close);
    EXPECT_TRUE(l.icon == c.icon);
    EXPECT_TRUE(l.text == c.text);
    // These points pin down the half-open rectangles: left and top belong to a box, right - 1 and
    // bottom - 1 are its last pixels, and right is already outside.
    EXPECT_EQ(caption_box_at(l, c.close.left, c.close.top), CaptionBox::close);
    EXPECT_EQ(caption_box_at(l, c.min.right - 1, c.min.bottom - 1), CaptionBox::min);
    // Without a maximise box its expected rectangle is empty at 0,0, so this asks about the
    // window's corner and must find nothing.
    EXPECT_EQ(caption_box_at(l, c.max.left, c.max.top), c.max_and_icon ? CaptionBox::max : CaptionBox::none);
    // The text's right edge lies in the gap before the first box, which belongs to no box.
    EXPECT_EQ(caption_box_at(l, c.text.right, 10), CaptionBox::none);
    EXPECT_EQ(caption_box_at(l, c.close.right, c.close.top), CaptionBox::none);
  }
}

TEST(Painter, ACaptionTooLowForBoxesHasNone) {
  // All boxes and the icon are asked for, but the client area starts at row 10, which leaves the
  // caption less than half its usual 22 rows.
  FrameLayout l = layout_frame(skin(9), 200, 40, Rect{3, 10, 197, 37}, true, true, true, true, true);
  // The request is dropped as a whole: even close_enabled, passed as true, comes back false, so
  // callers can rely on the flags in the layout rather than on what they asked for.
  EXPECT_FALSE(l.has_min || l.has_max || l.has_close || l.close_enabled);
  EXPECT_TRUE(l.close.empty() && l.icon.empty() && l.text.empty());
  EXPECT_EQ(caption_box_at(l, 190, 5), CaptionBox::none);
}

// A box's state shows in that box and nowhere else.
TEST(Painter, EachCaptionBoxShowsItsStatesInItsOwnRectangle) {
  for (int n : {9, 3}) {
    for (CaptionBox box : {CaptionBox::min, CaptionBox::max, CaptionBox::close}) {
      SCOPED_TRACE(testing::Message() << "skin " << n << " box " << int(box));
      Scene s;
      s.skin = n;
      s.with_max = true;
      const FrameLayout l = layout_of(s);
      const Rect r = box == CaptionBox::min ? l.min : box == CaptionBox::max ? l.max : l.close;
      // Three pictures of one scene, taken in this order because each builds on the last: nothing,
      // then hot, then pressed with hot still set.
      const auto normal = render(s);
      s.hot = box;
      const auto hot = render(s);
      s.pressed = box;  // pressed wins over hot
      const auto pressed = render(s);
      // Pressed alone must give the same picture as pressed and hot together, which shows that hot
      // adds nothing once a box is pressed.
      s.hot = CaptionBox::none;
      EXPECT_TRUE(render(s) == pressed);
      int hot_differs = 0, pressed_differs = 0;
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          const std::size_t i = std::size_t(y) * kW + x;
          if (!r.contains(x, y)) {
            // A fatal check, so that one stray repaint gives one message instead of thousands.
            ASSERT_EQ(hot[i], normal[i]) << x << "," << y;
            ASSERT_EQ(pressed[i], normal[i]) << x << "," << y;
            continue;
          }
          hot_differs += hot[i] != normal[i];
          // Compared with the hot picture and not the normal one, so a pressed face that merely
          // looked hot would fail.
          pressed_differs += pressed[i] != hot[i];
        }
      // More than half the box must change, so its face has to follow the state and not just the
      // glyph or the edge. For skin 9's close box, 42 x 18, that means more than 378 pixels.
      EXPECT_GT(hot_differs, r.width() * r.height() / 2);
      EXPECT_GT(pressed_differs, r.width() * r.height() / 2);
    }
  }
}

// Counts differing pixels of two pictures at scale 1. The rectangle must lie inside the window, as
// pixel doesn't check.
int differing_in(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, Rect r) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += pixel(a, x, y) != pixel(b, x, y);
  return n;
}

TEST(Painter, ActivityGlassAndSkinChangeTheFrameNotTheClientArea) {
  const Scene plain;
  const auto base = render(plain);
  const Rect caption = {0, 0, kW, kInner.top};
  // Drawn in by a pixel on each side, to {4, 23, 369, 170}, so the client area's outermost pixels
  // aren't judged.
  const Rect client = {kInner.left + 1, kInner.top + 1, kInner.right - 1, kInner.bottom - 1};
  const struct {
    const char* what;
    Scene scene;
    bool client_changes;
  } cases[] = {
      {"inactive", with({}, [](Scene& s) { s.active = false; }), false},
      {"glass", with({}, [](Scene& s) { s.aero = true; }), false},
      {"another skin", with({}, [](Scene& s) { s.skin = 22; }), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto other = render(c.scene);
    // At least 60% of the caption must change: of its 373 x 22 = 8206 pixels, more than 4923. The
    // product is taken before the division to keep the integer arithmetic from rounding 6 / 10 to
    // 0.
    EXPECT_GT(differing_in(base, other, caption), caption.width() * caption.height() * 6 / 10);
    // Activity and glass may not change a single client pixel, while another skin must change at
    // least one, since it brings its own colours for the controls and background.
    EXPECT_EQ(differing_in(base, other, client) > 0, c.client_changes);
  }
}

// The Windows library paints the frame in four strips around the client area, each its
// own buffer; a platform that paints the whole window at once gets the same pixels, at
// every scale.
TEST(Painter, StripsPaintTheSamePixelsAsTheWholeWindow) {
  const Scene scenes[] = {
      {},
      with({}, [](Scene& s) { s.aero = true; s.hot = CaptionBox::close; }),
      with({}, [](Scene& s) { s.skin = 22; s.active = false; s.pressed = CaptionBox::min; }),  // strong grain
      with({}, [](Scene& s) { s.skin = 6; s.aero = true; s.with_max = true; }),  // rounded bottom
  };
  for (const Scene& s : scenes)
    for (const float scale : {1.f, 1.25f, 1.5f, 2.f}) {
      SCOPED_TRACE(testing::Message() << "skin " << s.skin << " aero " << s.aero << " scale "
                                      << scale);
      const FrameLayout l = layout_of(s);
      const FrameState st{s.active, s.aero, s.hot, s.pressed};
      const int w = to_device(kW, scale), h = to_device(kH, scale);
      // The client area's edges are rounded one by one, and the strips are cut at the rounded
      // edges, so they meet without a gap or overlap. At 1.5 it is {5, 33, 555, 257} in a window
      // of 560 x 261.
      const Rect in = to_device(kInner, scale);
      // Zeroed like the strips' buffers, so pixels that paint_frame leaves alone compare equal
      // too.
      std::vector<std::uint32_t> whole(std::size_t(w) * h);
      paint_frame(Surface{whole.data(), 0, 0, w, h}, skin(s.skin), l, st, scale);
      const Rect strips[4] = {{0, 0, w, in.top},
                              {0, in.top, in.left, in.bottom},
                              {in.right, in.top, w, in.bottom},
                              {0, in.bottom, w, h}};
      for (const Rect& r : strips) {
        std::vector<std::uint32_t> part(std::size_t(r.width()) * r.height());
        // The surface's origin is the strip's place in the window, in device pixels. Gradients and
        // grain must be worked out from that place and not from the buffer's first pixel, or they
        // would start afresh in each strip.
        paint_frame(Surface{part.data(), r.left, r.top, r.width(), r.height()}, skin(s.skin), l,
                    st, scale);
        for (int y = r.top; y < r.bottom; ++y)
          for (int x = r.left; x < r.right; ++x)
            ASSERT_EQ(part[std::size_t(y - r.top) * r.width() + (x - r.left)],
                      whole[std::size_t(y) * w + x])
                << x << "," << y;
      }
    }
}

// The boxes belong to the caption: a box given rows below it is cut there, as the Windows
// library's caption strip cuts it.
TEST(Painter, CaptionBoxesStopAtTheCaptionsFoot) {
  FrameLayout l = layout_of({});
  // Copied before the close box is moved, then stripped of its boxes, so that the two pictures
  // differ by the boxes alone.
  FrameLayout bare = l;
  bare.has_min = bare.has_max = bare.has_close = false;
  // Skin 9's close box normally ends at row 18; this one reaches 18 rows into the client area,
  // which starts at 22.
  l.close = Rect{322, 10, 364, 40};
  std::vector<std::uint32_t> boxed(kW * kH), plain(kW * kH);
  const FrameState st{true, false, CaptionBox::close, CaptionBox::none};
  paint_frame(Surface{boxed.data(), 0, 0, kW, kH}, skin(9), l, st);
  paint_frame(Surface{plain.data(), 0, 0, kW, kH}, skin(9), bare, st);
  // First make sure the moved box is drawn at all above the caption's foot; otherwise finding no
  // difference below it would prove nothing.
  EXPECT_GT(differing_in(boxed, plain, Rect{322, 10, 364, kInner.top}), 0);
  EXPECT_EQ(differing_in(boxed, plain, Rect{0, kInner.top, kW, kH}), 0);
}

// Every part stays inside the surface it is given, however it lies across its edge.
TEST(Painter, WritesOnlyInsideItsSurface) {
  constexpr std::uint32_t kGuard = 0xA5A5A5A5;
  const Theme& t = skin(9);
  const FrameLayout l = layout_of({});
  const struct {
    const char* what;
    // One signature for all parts, so the loop can call them alike; those that don't need the
    // layout ignore it.
    void (*paint)(const Surface&, const Theme&, const FrameLayout&, float);
  } parts[] = {
      {"frame", [](const Surface& s, const Theme& th, const FrameLayout& fl, float scale) {
         // The states are picked to draw as much as possible: glass with one box hot and another
         // pressed, and below a button with its focus ring showing and a focused edit.
         paint_frame(s, th, fl, FrameState{true, true, CaptionBox::close, CaptionBox::min}, scale);
       }},
      {"button", [](const Surface& s, const Theme& th, const FrameLayout&, float scale) {
         paint_button(s, th, kButton, ButtonState{true, false, true, true, true, true}, scale);
       }},
      {"edit", [](const Surface& s, const Theme& th, const FrameLayout&, float scale) {
         paint_edit_box(s, th, kEdit, 2, EditState{true, false, true, false}, scale);
       }},
  };
  // Views across the close box, a button's corner and an edit's edge.
  const Rect views[] = {{330, 5, 350, 15}, {240, 75, 260, 90}, {230, 100, 250, 120}};
  for (const auto& p : parts)
    for (const Rect& view : views)
      for (const float scale : {1.f, 1.5f, 2.f}) {
        SCOPED_TRACE(testing::Message() << p.what << " in " << view.left << "," << view.top
                                        << " at " << scale);
        const Rect v = to_device(view, scale);
        // 32 guard pixels before the surface and 32 after it. For a 20 x 10 view at scale 2 that
        // is 800 + 64.
        std::vector<std::uint32_t> buffer(std::size_t(v.width()) * v.height() + 64, kGuard);
        p.paint(Surface{buffer.data() + 32, v.left, v.top, v.width(), v.height()}, t, l, scale);
        for (int i = 0; i < 32; ++i) {
          EXPECT_EQ(buffer[i], kGuard);
          // Counted from the end: i = 0 is the last pixel of the buffer, i = 31 the first one
          // after the surface.
          EXPECT_EQ(buffer[buffer.size() - 1 - i], kGuard);
        }
      }
}

TEST(Painter, ButtonFacesFollowTheirState) {
  const Theme& t = skin(9);
  // The rows fix which state wins: disabled beats focused and default, pushed beats hot. Focus
  // gives the default border even with the cues hidden, while the ring needs both focus and cues.
  const struct {
    const char* what;
    ButtonState state;
    Colour border;
    bool ring;
  } cases[] = {
      {"normal", kButtonNormal, button_border, false},
      {"hot", {true, false, true, false, false, false}, button_border_hot, false},
      {"pushed", {true, true, true, false, false, false}, button_border_pressed, false},
      {"disabled, focused and default", {false, false, false, true, true, true}, button_border_disabled, false},
      {"default", {true, false, false, false, true, false}, button_border_default, false},
      {"focused, cues hidden", {true, false, false, true, false, false}, button_border_default, false},
      {"focused, cues shown", {true, false, false, true, false, true}, button_border_default, true},
  };
  // Filled by the first case, which therefore has to stay the normal one; the later states must
  // each differ from it somewhere.
  std::vector<std::uint32_t> normal;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint32_t> px(std::size_t(kButton.width()) * kButton.height(), 0);
    // The buffer covers just the button, but its origin is the button's corner, so the points
    // below are window coordinates as elsewhere.
    const Surface s{px.data(), kButton.left, kButton.top, kButton.width(), kButton.height()};
    paint_button(s, t, kButton, c.state);
    EXPECT_EQ(s.at(298, 82), pack(t.colour[c.border]));
    // The focus ring's first dot, three pixels in.
    EXPECT_EQ(s.at(258, 85) == pack(mix(unpack(s.at(259, 85)), t.colour[focus_ring], 0.85f)) &&
                  s.at(258, 85) != s.at(259, 85),
              c.ring);
    if (normal.empty()) normal = px;
    else EXPECT_NE(px, normal);

    const ButtonLabel label = button_label(t, kButton, c.state);
    // The label sits 4 pixels in from the sides and 3 from top and bottom, {257, 85, 339, 119}.
    // Pushing moves it by one pixel right and down without changing its size.
    const Rect inside = {kButton.left + 4, kButton.top + 3, kButton.right - 4, kButton.bottom - 3};
    const Rect nudged = {inside.left + 1, inside.top + 1, inside.right + 1, inside.bottom + 1};
    EXPECT_TRUE(label.rect == (c.state.pushed ? nudged : inside));
    EXPECT_EQ(label.colour, t.colour[c.state.enabled ? button_text : button_text_disabled]);
    EXPECT_EQ(label.engraved, c.state.enabled);  // skin 9 is glossy
    // The engraving needs one more row under the label, so a platform that repaints the reach must
    // include it. A disabled label isn't engraved and its reach ends with its rectangle.
    EXPECT_EQ(label.reach.bottom, label.rect.bottom + (label.engraved ? 1 : 0));
  }
}

// At a scale the button's border and the edit's rings are a window pixel wide and the
// focus ring's dots are as many device pixels as the scale rounds to.
TEST(Painter, AtAScaleRingsAreAWindowPixelWide) {
  const Theme& t = skin(9);
  for (const float scale : kScales) {
    SCOPED_TRACE(testing::Message() << "scale " << scale);
    const Device d = render_at(
        with({}, [](Scene& s) { s.button.focused = s.button.focus_cues = true; s.edit.focused = true; }),
        scale);
    auto dev = [scale](int v) { return to_device(v, scale); };
    // Halfway down the edit (92 to 114), clear of its top and bottom rings.
    const int mid = dev(103);
    // The ring's width is the distance between two rounded edges and not the scale rounded. At 1.5
    // it runs from 177 to 179, two pixels, at 1.25 from 148 to 149, one pixel.
    for (int x = dev(kEdit.left); x < dev(kEdit.left + 1); ++x)
      EXPECT_EQ(unpack(d.at(x, mid)), t.colour[edit_border_focus]) << x;
    // Three window pixels further in: the inner ring and the start of the client area, which share
    // one colour.
    for (int x = dev(kEdit.left + 1); x < dev(kEdit.left + 4); ++x)
      EXPECT_EQ(unpack(d.at(x, mid)), t.colour[edit_background]) << x;
    // Truncating the scale keeps to the rows the border fills completely: one at 1.25 and 1.5, two
    // at 2. Focus alone gives the button its default border here.
    for (int y = dev(kButton.top); y < dev(kButton.top) + int(scale); ++y)
      EXPECT_EQ(unpack(d.at(dev(298), y)), t.colour[button_border_default]) << y;
    // Along the ring's top, clear of the corner: a dot, a gap as wide, the next dot.
    const int dot = int(scale + 0.5f), x0 = dev(kButton.left + 3) + 8 * dot;
    // A dot is 1 device pixel at 1.25 and 2 at 1.5 and 2. The pattern repeats after two dot
    // widths, so going 8 of them along skips four whole repeats and lands on the start of a dot
    // again.
    const int y0 = dev(kButton.top + 3);
    EXPECT_EQ(d.at(x0 + dot - 1, y0 + dot - 1), d.at(x0, y0));
    EXPECT_NE(d.at(x0 + dot, y0), d.at(x0, y0));
    // Both ends of the gap have one colour, so it is as wide as the dot, and the next check finds
    // the following dot right behind it.
    EXPECT_EQ(d.at(x0 + 2 * dot - 1, y0), d.at(x0 + dot, y0));
    EXPECT_EQ(d.at(x0 + 2 * dot, y0), d.at(x0, y0));
  }
}

TEST(Painter, EditBoxRingAndInside) {
  const Theme& t = skin(9);
  // Disabled beats focus and focus beats hot. Read-only keeps the normal ring and changes the
  // inside, which like a disabled edit's takes the window's background colour.
  const struct {
    const char* what;
    EditState state;
    Colour edge, fill;
  } cases[] = {
      {"normal", kEditNormal, edit_border, edit_background},
      {"hot", {true, false, false, true}, edit_border_hot, edit_background},
      {"focus wins over hot", {true, false, true, true}, edit_border_focus, edit_background},
      {"read-only", {true, true, false, false}, edit_border, background},
      {"disabled wins over focus", {false, false, true, true}, button_border_disabled, background},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint32_t> px(std::size_t(kEdit.width()) * kEdit.height(), 0);
    const Surface s{px.data(), kEdit.left, kEdit.top, kEdit.width(), kEdit.height()};
    paint_edit_box(s, t, kEdit, 2, c.state);
    // Two opposite corners and two points on the edges: the ring is one pixel wide and its corners
    // are square. Naming std::pair in the first entry gives the list its type, so the rest can be
    // plain braces.
    for (const auto& [x, y] : {std::pair{kEdit.left, kEdit.top}, {kEdit.right - 1, kEdit.bottom - 1},
                               {150, kEdit.bottom - 1}, {kEdit.left, 100}})
      EXPECT_EQ(s.at(x, y), pack(t.colour[c.edge])) << x << "," << y;
    // One pixel in from the corner and from the right edge, then the middle: the inner ring and
    // the client area must have the same fill.
    for (const auto& [x, y] : {std::pair{kEdit.left + 1, kEdit.top + 1}, {kEdit.right - 2, 100},
                               {150, 100}})
      EXPECT_EQ(s.at(x, y), pack(t.colour[c.fill])) << x << "," << y;
    // A caller that asks for the fill on its own must get the colour paint_edit_box has just
    // painted.
    EXPECT_EQ(edit_fill(t, c.state), t.colour[c.fill]);
  }
}

TEST(Painter, CaptionTextStaysInTheCaption) {
  const struct {
    int skin;
    bool aero;
    int effect;
    bool centred;
    // Reach is the area the text with its effect may touch. A glow adds 5 pixels on each side, cut
    // to the caption: {8, 3, 290, 22} would become {3, -2, 295, 27} and ends as {3, 0, 295, 22}. A
    // shadow adds one pixel on the right, and its extra row below is cut off at 22.
    Rect rect, reach;
  } cases[] = {
      {9, false, text_glow, false, {8, 3, 290, 22}, {3, 0, 295, 22}},
      {3, false, text_shadow, false, {8, 3, 314, 22}, {8, 3, 315, 22}},
      {11, false, text_plain, false, {8, 3, 291, 22}, {8, 3, 291, 22}},
      {3, true, text_glow, false, {8, 3, 314, 22}, {3, 0, 319, 22}},  // glass always glows
      {6, false, text_glow, true, {58, 3, 314, 22}, {53, 0, 319, 22}},  // centred on the window
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "skin " << c.skin << " aero " << c.aero);
    Scene s;
    s.skin = c.skin;
    // Glass is handed straight to caption_text; the layout doesn't depend on it, so the scene
    // needn't carry it.
    const CaptionText text = caption_text(skin(c.skin), layout_of(s), true, c.aero);
    EXPECT_EQ(text.effect, c.effect);
    EXPECT_EQ(text.centred, c.centred);
    EXPECT_TRUE(text.rect == c.rect);
    EXPECT_TRUE(text.reach == c.reach);
  }
}

// The halo goes where the text's mask says, in the halo's colour, and only inside reach;
// at a scale, as wide and as far in window pixels, from a mask in device pixels.
TEST(Painter, HaloFollowsTheMaskInsideTheReach) {
  const Theme& t = skin(9);
  const FrameLayout l = layout_of({});
  const CaptionText ct = caption_text(t, l, true, false);
  // Set in the loop's first pass, so scale 1 has to come first; the other scales are measured
  // against it.
  float reach_at_one = 0.f;  // how far left of the block the halo reaches, in window pixels
  for (const float scale : {1.f, 1.5f, 2.f}) {
    SCOPED_TRACE(testing::Message() << "scale " << scale);
    auto dev = [scale](int v) { return to_device(v, scale); };
    const int w = dev(kW), h = dev(kH);
    const Rect mr = halo_rect(ct, scale);
    // The mask covers the text's rectangle grown by 5 on every side and not cut to the caption, so
    // it starts above the window at row -2. It is larger than the reach, which limits where the
    // halo is finally laid.
    ASSERT_TRUE(mr == to_device(Rect{3, -2, 295, 27}, scale));
    // The "text": a solid block rendered white on black, as the platform would.
    std::vector<std::uint32_t> text_px(std::size_t(mr.width()) * mr.height(), 0);
    // A block of 10 x 8 window pixels. The mask's origin is subtracted from the coordinates
    // because its first row and column aren't the window's.
    for (int y = dev(12); y < dev(20); ++y)
      for (int x = dev(50); x < dev(60); ++x)
        text_px[std::size_t(y - mr.top) * mr.width() + (x - mr.left)] = 0xFFFFFF;
    std::vector<std::uint8_t> mask(text_px.size());
    coverage_mask(Surface{text_px.data(), mr.left, mr.top, mr.width(), mr.height()}, mask.data());
    // White text on black means full coverage, so the middle of the block must be 255.
    EXPECT_EQ(mask[std::size_t(dev(15) - mr.top) * mr.width() + (dev(55) - mr.left)], 255);

    std::vector<std::uint32_t> px(std::size_t(w) * h, 0x000000);
    // Takes window pixels and reads the device pixel at their top-left corner.
    auto at = [&](int x, int y) { return px[std::size_t(dev(y)) * w + dev(x)]; };
    lay_halo(Surface{px.data(), 0, 0, w, h}, ct, mask.data(), scale);
    // Deep inside the block the blur leaves the mask full, so the pixel is the halo's colour laid
    // over black at exactly halo_alpha.
    EXPECT_EQ(at(55, 15), pack(mix(Rgb{0, 0, 0}, ct.effect_colour, ct.halo_alpha)));
    EXPECT_NE(at(48, 15), 0u) << "blurred past the block";
    EXPECT_NE(at(55, 21), 0u) << "blurred down to the caption's last row";
    // The block's last column is 59, so this point is 11 window pixels away, beyond what the blur
    // reaches.
    EXPECT_EQ(at(70, 15), 0u) << "too far from the block";
    // Walk left from the block's edge until the first black pixel. The distance is divided by the
    // scale below to compare it in window pixels.
    int left = dev(50);
    while (left > 0 && px[std::size_t(dev(15)) * w + left - 1] != 0u) --left;
    const float spread_left = float(dev(50) - left) / scale;
    if (scale == 1.f) reach_at_one = spread_left;
    // One window pixel of tolerance allows for rounding the blur to device pixels. At scale 1 the
    // value is compared with itself, and the next check alone says something.
    EXPECT_NEAR(spread_left, reach_at_one, 1.f);
    EXPECT_GT(spread_left, 4.f);
    const Rect reach = to_device(ct.reach, scale);
    // The mask runs on to row 27, but the caption ends at 22, so this fails if the halo spills
    // into the client area.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (!reach.contains(x, y)) {
          ASSERT_EQ(px[std::size_t(y) * w + x], 0u) << x << "," << y;
        }
  }
}

// The window's shape is the rounded rectangle the frame's outline follows.
TEST(Painter, ShapeFollowsTheSkinsCorners) {
  const struct {
    int skin;
    // Skin 9 is square at the bottom; skin 6 is rounded there too, losing one pixel at each end of
    // the last row.
    int top_rows[4], bottom_rows[2];  // insets of rows 0-3, and of the last two
  } cases[] = {{9, {4, 3, 2, 1}, {0, 0}}, {6, {5, 3, 2, 1}, {0, 1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "skin " << c.skin);
    const Theme& t = skin(c.skin);
    auto inset = [&](int y) { return shape_inset(kW, kH, t.metric[corner_radius], t.metric[bottom_radius], y); };
    for (int y = 0; y < 4; ++y) EXPECT_EQ(inset(y), c.top_rows[y]) << y;
    EXPECT_EQ(inset(kH - 2), c.bottom_rows[0]);
    EXPECT_EQ(inset(kH - 1), c.bottom_rows[1]);
    // Halfway down the sides are straight, so nothing is cut off.
    EXPECT_EQ(inset(kH / 2), 0);
    // The outline is drawn on the first pixel the shape keeps.
    const auto px = render([&] { Scene s; s.skin = c.skin; return s; }());
    EXPECT_EQ(unpack(pixel(px, inset(kH / 2), kH / 2)), t.colour[frame_outline]);
  }
  // With both radii at 0 even the first row is whole.
  EXPECT_EQ(shape_inset(kW, kH, 0, 0, 0), 0) << "square when maximised";
}

// At 2 the shape is cut on device pixels, not in steps of two rows, and its outline is two
// device pixels wide.
TEST(Painter, AtTwoTheShapeFollowsTheCornersOnDevicePixels) {
  for (int n : {9, 6}) {
    SCOPED_TRACE(testing::Message() << "skin " << n);
    const Theme& t = skin(n);
    const int w = to_device(kW, 2.f), h = to_device(kH, 2.f);
    // The radii stay in window pixels, while the size and the row handed to shape_inset are device
    // pixels; its last argument brings them together.
    const int rt = t.metric[corner_radius], rb = t.metric[bottom_radius];
    auto inset = [&](int y) { return shape_inset(w, h, rt, rb, y, 2.f); };
    // Counts window rows whose two device rows are cut differently. A shape worked out at 1 and
    // then doubled would give equal pairs and a count of 0.
    int steps = 0;
    for (int y = 0; y < 2 * rt; y += 2) {
      // Going down from the top, the inset may shrink or stay but not grow.
      EXPECT_GE(inset(y), inset(y + 1)) << y;
      steps += inset(y) != inset(y + 1);
    }
    EXPECT_GE(steps, rt / 2);
    // The first device row is cut about twice as far as the first row at 1: more than 2 * 4 - 2 =
    // 6 device pixels for skin 9, more than 8 for skin 6.
    EXPECT_GT(inset(0), 2 * shape_inset(kW, kH, rt, rb, 0) - 2);
    EXPECT_EQ(inset(h / 2), 0);
    const Device d = render_at([&] { Scene s; s.skin = n; return s; }(), 2.f);
    EXPECT_EQ(unpack(d.at(0, h / 2)), t.colour[frame_outline]);
    EXPECT_EQ(unpack(d.at(1, h / 2)), t.colour[frame_outline]);
    // The third pixel must already have another colour, which limits the outline to two.
    EXPECT_NE(unpack(d.at(2, h / 2)), t.colour[frame_outline]);
  }
}

TEST(Painter, ToDeviceTakesTheNearestDevicePixelEdge) {
  // Halves go up: 217.5 becomes 218 and 4.5 becomes 5, while 466.25 goes down to 466. The negative
  // values matter for the halo's mask, which starts above the window.
  const struct {
    int v;
    float scale;
    int device;
  } cases[] = {{373, 1.f, 373}, {373, 1.25f, 466}, {174, 1.25f, 218}, {373, 1.5f, 560},
               {174, 1.5f, 261}, {3, 1.5f, 5}, {22, 1.5f, 33}, {-2, 1.5f, -3},
               {373, 2.f, 746}, {174, 2.f, 348}, {-5, 2.f, -10}};
  for (const auto& c : cases) EXPECT_EQ(to_device(c.v, c.scale), c.device) << c.v << " at " << c.scale;
  // A rectangle's four edges are rounded separately: 370 becomes 555, and 171, at 256.5, becomes
  // 257. Neighbours sharing an edge therefore still share it at any scale.
  EXPECT_TRUE(to_device(kInner, 1.5f) == (Rect{5, 33, 555, 257}));
}

// The largest difference in any of the three colour channels, leaving out the top byte. 0x102030
// and 0x132028 differ by 3, 0 and 8, which gives 8.
int spread(std::uint32_t a, std::uint32_t b) {
  int m = 0;
  for (int sh = 0; sh <= 16; sh += 8) {
    const int d = std::abs(int((a >> sh) & 0xFF) - int((b >> sh) & 0xFF));
    if (d > m) m = d;
  }
  return m;
}

// At a scale the window looks as at 1: each window pixel away from an edge has, at its
// centre's device pixel, the colour it has at 1 (the gradients are worked out per device
// row, so nearly).
TEST(Painter, AtAScaleTheWindowLooksAsAtOne) {
  for (const Scene& s : {Scene{}, with({}, [](Scene& c) { c.aero = true; c.hot = CaptionBox::min; }),
                         with({}, [](Scene& c) { c.skin = 22; c.active = false; })}) {
    const auto one = render(s);
    for (const float scale : kScales) {
      SCOPED_TRACE(testing::Message() << "skin " << s.skin << " aero " << s.aero << " at " << scale);
      const Device d = render_at(s, scale);
      int compared = 0, worst = 0;
      // The outermost row and column are left out so that the 3 x 3 neighbourhood stays inside the
      // picture.
      for (int y = 1; y < kH - 1; ++y)
        for (int x = 1; x < kW - 1; ++x) {
          const std::uint32_t p = pixel(one, x, y);
          // Flat means all neighbours are within 12 levels. Elsewhere an edge is near, and at 1.25
          // or 1.5 the device pixel may hold a mix of both sides that scale 1 doesn't show.
          bool flat = true;
          for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i) flat = flat && spread(pixel(one, x + i, y + j), p) <= 12;
          if (!flat) continue;
          // The device pixel under the window pixel's centre: x = 10 at 1.5 gives 10.5 * 1.5 =
          // 15.75, so 15.
          const int dx = int((float(x) + 0.5f) * scale), dy = int((float(y) + 0.5f) * scale);
          const int diff = spread(d.at(dx, dy), p);
          if (diff > worst) worst = diff;
          ++compared;
        }
      // Skipping edges must not hollow out the test: more than 51921 of the 64902 pixels have to
      // be compared.
      EXPECT_GT(compared, kW * kH * 8 / 10);
      EXPECT_LE(worst, 6);
    }
  }
}

// Not a window enlarged: at 2 the corners, the boxes' faces and glyphs and the button's
// rounded corners have their own device pixels, where an enlarged picture would repeat
// each pixel in a block of 2 x 2.
TEST(Painter, AtTwoCurvesAndGlyphsHaveTheirOwnDevicePixels) {
  const Scene s = with({}, [](Scene& c) { c.aero = true; c.with_max = true; });
  const Device d = render_at(s, 2.f);
  const FrameLayout l = layout_of(s);
  const int r = skin(9).metric[corner_radius];
  // All rectangles are in window pixels and are doubled when the device picture is read. The
  // corner takes two pixels more than the radius, so it holds the whole curve.
  const struct {
    const char* what;
    Rect logical;
  } parts[] = {{"top-left corner", {0, 0, r + 2, r + 2}},
               {"minimise box", l.min},
               {"maximise box", l.max},
               {"close box", l.close},
               {"button's corner", {kButton.left, kButton.top, kButton.left + 6, kButton.top + 6}}};
  for (const auto& p : parts) {
    // Sharp steps inside a window pixel's block, across and down: more than gradients make.
    int across = 0, down = 0;
    for (int y = p.logical.top; y < p.logical.bottom; ++y)
      for (int x = p.logical.left; x < p.logical.right; ++x)
        for (int j = 0; j < 2; ++j) {
          // Compares the two halves of a window pixel's block, side by side here and one above the
          // other below. An enlarged picture would make both counts 0.
          across += spread(d.at(2 * x, 2 * y + j), d.at(2 * x + 1, 2 * y + j)) > 8;
          down += spread(d.at(2 * x + j, 2 * y), d.at(2 * x + j, 2 * y + 1)) > 8;
        }
    EXPECT_GE(across, 8) << p.what;
    EXPECT_GE(down, 8) << p.what;
  }
  // Yet each block, averaged, is the window pixel at 1: the same glyphs and edges, as thick.
  const auto one = render(s);
  // The counterpart of the check above: finer detail alone would also pass with glyphs of the
  // wrong size or place, so the blocks are averaged back and compared with scale 1.
  for (const auto& p : parts) {
    long total = 0;
    int count = 0;
    for (int y = p.logical.top; y < p.logical.bottom; ++y)
      for (int x = p.logical.left; x < p.logical.right; ++x)
        for (int sh = 0; sh <= 16; sh += 8) {
          int sum = 0;
          for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i) sum += int(d.at(2 * x + i, 2 * y + j) >> sh & 0xFF);
          // Adding 2 before dividing by 4 rounds the average to the nearest level: a sum of 10
          // gives 3 and not 2.
          total += std::abs((sum + 2) / 4 - int(pixel(one, x, y) >> sh & 0xFF));
          ++count;
        }
    // A mean over all channels of the part, so single pixels may be further off as long as the
    // part as a whole isn't.
    EXPECT_LE(double(total) / count, 2.0) << p.what;
  }
}

// The grain is the skin's bitmap, a texel to a window pixel: at 2, each texel covers a
// block of 2 x 2 where nothing else changes across a row (the caption of a skin without
// glass, clear of its edges and boxes).
TEST(Painter, AtTwoTheGrainKeepsATexelToAWindowPixel) {
  const Scene s = with({}, [](Scene& c) { c.skin = 22; });
  // Without a grain the comparisons below would hold trivially, so the test stops if the skin has
  // none.
  ASSERT_GT(skin(22).metric[texture_strength], 0);
  const Device d = render_at(s, 2.f);
  const auto one = render(s);
  int grain = 0;
  for (int y = 4; y < 20; ++y)
    for (int x = 20; x < 250; ++x) {
      // Counts changes between neighbours at scale 1. Of 16 x 230 = 3680 pairs more than 1000 must
      // differ, which shows that the equal pairs at 2 come from doubled texels and not from an
      // even surface.
      grain += pixel(one, x, y) != pixel(one, x + 1, y);
      // Both device rows are checked, but pixels are compared across only: down the caption the
      // gradient may change from one device row to the next.
      for (int j = 0; j < 2; ++j)
        ASSERT_EQ(d.at(2 * x, 2 * y + j), d.at(2 * x + 1, 2 * y + j)) << x << "," << y;
    }
  EXPECT_GT(grain, 1000) << "skin 22 has a grain across its caption";
}

TEST(Painter, SetOpaqueFillsOnlyTheTopByte) {
  // An ordinary colour, an all-zero pixel and one that is already opaque: the lower three bytes
  // must come through unchanged in all of them.
  std::uint32_t px[3] = {0x00123456, 0x00000000, 0xFF00FF00};
  set_opaque(Surface{px, 0, 0, 3, 1});
  EXPECT_EQ(px[0], 0xFF123456u);
  EXPECT_EQ(px[1], 0xFF000000u);
  EXPECT_EQ(px[2], 0xFF00FF00u);
}

}  // namespace
}  // namespace qskin::paint
