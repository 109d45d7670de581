// The main window's bound events and their handlers; an unbound event does nothing.
#pragma once

#include <cstdint>

namespace quorvel {

struct MainWindowEvents {
  void (*created)() = nullptr;                                    // the window itself
  void (*button_clicked)() = nullptr;                             // 按钮1
  void (*banner_feedback)(std::int32_t, std::int32_t) = nullptr;  // 标签1; answers 0
};

// The handlers the program binds to the window's events (test builds bind their own).
MainWindowEvents ProgramMainWindowEvents();

}  // namespace quorvel
