// The main window on Linux: its client size, the widget, and the feedback request.
#pragma once

#include <cstdint>
#include <span>

#include "ui/events.h"
#include "ui/icon_image.h"
#include "ui/layout.h"
#include "ui/main_window.h"
#include "ui/number_box.h"
#include "ui/window_description.h"

class QWidget;

namespace quorvel {

// The client area the window has on Windows with its skin (373 x 174 outside, 367 x 149
// inside): the elements keep their places to each other and to the edges.
inline constexpr int kClientWidth = kMainWindowDescription[0].width - 2 * kFrameWidth;
inline constexpr int kClientHeight =
    kMainWindowDescription[0].height - 2 * kFrameWidth - kCaptionHeight;

QWidget* MainWindowWidget();

// The program icon's image, decoded once for the window's icon and the skin's caption;
// null when the carried file holds none.
const IconImage* ProgramIconImage();

// Raised by the banner for each feedback request; the requester is answered 0.
std::int32_t RaiseBannerFeedback(std::int32_t first, std::int32_t second);

}  // namespace quorvel
