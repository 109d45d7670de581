// The main window on Linux: its client size, the widget, and the feedback request.
#pragma once

#include <cstdint>
#include <span>

#include "ui/events.h"
#include "ui/main_window.h"
#include "ui/number_box.h"
#include "ui/window_description.h"

class QWidget;

namespace quorvel {

// The client area the window has on Windows with its skin (373 x 174 outside): the elements
// keep their places to each other and to the edges.
inline constexpr int kClientWidth = 367;
inline constexpr int kClientHeight = 149;

QWidget* MainWindowWidget();

// Raised by the banner for each feedback request; the requester is answered 0.
std::int32_t RaiseBannerFeedback(std::int32_t first, std::int32_t second);

}  // namespace quorvel
