// Keyboard rules of the main window: which keys the window acts on, the tab order, and
// the number box's character filter.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "ui/window_description.h"

namespace quorvel {

enum class Key { kEscape, kTab, kEnter, kF1, kOther };

struct Modifiers {
  bool shift = false, ctrl = false, alt = false;
};

enum class KeyAction { kNone, kCloseWindow, kFocusNext, kFocusPrevious };

KeyAction ActionForKey(Key key, Modifiers modifiers);

// Indices into the description of its visible, enabled tab stops in visiting order:
// ascending tab order, and among equal tab orders the element later in the description first.
std::vector<std::size_t> TabCycle(std::span<const ElementDescription> elements);

// The element that takes the focus when the window gets it and no element had it before.
std::optional<std::size_t> InitialFocus(std::span<const ElementDescription> elements);

// The next (or previous) tab stop after the element at `current`; an element outside the
// cycle moves to the cycle's first (or last) one.
std::optional<std::size_t> NextTabStop(std::span<const ElementDescription> elements,
                                       std::optional<std::size_t> current, bool forward);

// Typed characters of code 32 and above pass only as digits or hyphen-minus; control
// characters (Backspace, the Ctrl shortcuts) always pass.
bool NumberBoxAcceptsCharacter(unsigned code);

}  // namespace quorvel
