// The window the skin should show, straight from the painter: the frame, its caption boxes
// in the state asked for, the client background and the faces of the program's button and
// number box, with no text, no icon and no banner picture. Writes the pixels (R, G, B a
// pixel, rows top-down) to a file and prints where the painter puts the texts, the icon,
// the banner and the boxes, and the window's rounded shape, as JSON. With a SCALE, on a
// screen of that many device pixels to the window's pixel: the pixels, places and shape
// are then device pixels.
//   skin_reference SKIN.she ACTIVE AERO HOT PRESSED OUT.rgb [SCALE]
// HOT and PRESSED name a caption box: none, min or close.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "skinlib/paint/painter.h"
#include "ui/window_description.h"

namespace {

namespace paint = qskin::paint;

constexpr int kWidth = 373, kHeight = 174;
constexpr paint::Rect kInner = {3, 22, 370, 171};  // the Windows window's client area

paint::CaptionBox BoxNamed(const std::string& name, bool& known) {
  known = true;
  if (name == "none") return paint::CaptionBox::none;
  if (name == "min") return paint::CaptionBox::min;
  if (name == "close") return paint::CaptionBox::close;
  known = false;
  return paint::CaptionBox::none;
}

paint::Rect InWindow(const quorvel::ElementDescription& e) {
  return {kInner.left + e.left, kInner.top + e.top, kInner.left + e.left + e.width,
          kInner.top + e.top + e.height};
}

float g_scale = 1.f;

void PrintRect(const char* name, const paint::Rect& window_rect, bool last = false) {
  const paint::Rect r = paint::to_device(window_rect, g_scale);
  std::printf("\"%s\": [%d, %d, %d, %d]%s", name, r.left, r.top, r.right, r.bottom,
              last ? "" : ", ");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7 && argc != 8) {
    std::fprintf(stderr, "usage: skin_reference SKIN.she ACTIVE AERO HOT PRESSED OUT.rgb [SCALE]\n");
    return 2;
  }
  if (argc == 8) {
    char* end = nullptr;
    g_scale = std::strtof(argv[7], &end);
    if (end == argv[7] || *end != '\0' || !(g_scale >= 1.f && g_scale <= 4.f)) {
      std::fprintf(stderr, "SCALE: a number from 1 to 4\n");
      return 2;
    }
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<unsigned char> file{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
  qskin::Theme theme;
  qskin::set_defaults(theme);
  if (qskin::load(file.data(), file.size(), theme) != qskin::Status::ok) {
    std::fprintf(stderr, "%s: not a skin\n", argv[1]);
    return 1;
  }
  const bool active = std::strcmp(argv[2], "1") == 0, aero = std::strcmp(argv[3], "1") == 0;
  bool hot_known = false, pressed_known = false;
  const paint::CaptionBox hot = BoxNamed(argv[4], hot_known);
  const paint::CaptionBox pressed = BoxNamed(argv[5], pressed_known);
  if (!hot_known || !pressed_known) {
    std::fprintf(stderr, "HOT and PRESSED: none, min or close\n");
    return 2;
  }
  const paint::FrameLayout layout =
      paint::layout_frame(theme, kWidth, kHeight, kInner, true, false, true, true, true);
  // As the program has them at the start: nothing hot or pressed, the number box focused.
  paint::Control controls[2] = {};
  controls[0].kind = paint::Control::push_button;
  controls[0].rect = InWindow(quorvel::kMainWindowDescription[2]);
  controls[0].button = {true, false, false, false, false, false};
  controls[1].kind = paint::Control::edit_box;
  controls[1].rect = InWindow(quorvel::kMainWindowDescription[3]);
  controls[1].edit = {true, false, true, false};
  controls[1].edit_border = 2;
  const int width = paint::to_device(kWidth, g_scale), height = paint::to_device(kHeight, g_scale);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) *
                                    static_cast<std::size_t>(height));
  const paint::Surface surface = {pixels.data(), 0, 0, width, height};
  paint::paint_window(surface, theme, layout, {active, aero, hot, pressed}, controls, 2, g_scale);

  std::vector<unsigned char> rgb;
  rgb.reserve(pixels.size() * 3);
  for (const std::uint32_t p : pixels) {
    rgb.push_back(static_cast<unsigned char>(p >> 16));
    rgb.push_back(static_cast<unsigned char>(p >> 8));
    rgb.push_back(static_cast<unsigned char>(p));
  }
  std::ofstream out(argv[6], std::ios::binary);
  out.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
  if (!out) return 1;

  const paint::CaptionText caption = paint::caption_text(theme, layout, active, aero);
  const paint::ButtonLabel label =
      paint::button_label(theme, controls[0].rect, controls[0].button);
  const paint::Rect edit = controls[1].rect;
  std::printf("{");
  PrintRect("caption_text", caption.reach);
  PrintRect("button_text", label.reach);
  PrintRect("edit_inside", {edit.left + 2, edit.top + 2, edit.right - 2, edit.bottom - 2});
  PrintRect("icon", layout.icon);
  PrintRect("banner", InWindow(quorvel::kMainWindowDescription[1]));
  PrintRect("button", controls[0].rect);
  PrintRect("min", layout.min);
  PrintRect("close", layout.close);
  PrintRect("client", layout.inner);
  PrintRect("window", {0, 0, kWidth, kHeight}, true);
  // The window's shape, the rows the rounded corners cut: [row, pixels cut at each end].
  const int top = theme.metric[qskin::corner_radius], bottom = theme.metric[qskin::bottom_radius];
  std::printf(", \"shape\": [");
  bool first = true;
  for (int y = 0; y < height; ++y) {
    const int cut = paint::shape_inset(width, height, top, bottom, y, g_scale);
    if (cut == 0) continue;
    std::printf("%s[%d, %d]", first ? "" : ", ", y, cut);
    first = false;
  }
  std::printf("]}\n");
  qskin::release(theme);
  return 0;
}
