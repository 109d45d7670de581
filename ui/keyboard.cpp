/*
 * Decides what a key press does, where the focus goes and which characters may be typed, without
 * touching a real window. Focus moves are worked out from the element descriptions: the tab cycle
 * is rebuilt on each call, so no order is stored that could go stale. The results are indices into
 * the caller's description, or nothing when no element can take the focus.
 */
#include "ui/keyboard.h"

#include <algorithm>
#include <vector>

namespace quorvel {

KeyAction ActionForKey(Key key, Modifiers modifiers) {
  switch (key) {
    case Key::kEscape:
      return modifiers.shift || modifiers.ctrl || modifiers.alt ? KeyAction::kNone
                                                                : KeyAction::kCloseWindow;
    case Key::kTab:
      if (modifiers.ctrl || modifiers.alt) return KeyAction::kNone;
      return modifiers.shift ? KeyAction::kFocusPrevious : KeyAction::kFocusNext;
    case Key::kEnter:  // no default button, and Enter does not move the focus
    case Key::kF1:     // no help
    case Key::kOther:
      break;
  }
  return KeyAction::kNone;
}

std::vector<std::size_t> TabCycle(std::span<const ElementDescription> elements) {
  std::vector<std::size_t> cycle;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const ElementDescription& e = elements[i];
    if (e.kind != ElementKind::kTopLevelWindow && e.tab_stop && e.visible && e.enabled) {
      cycle.push_back(i);
    }
  }
  // Ties put the higher index first: tab orders 1, 0, 0 at indices 1, 2, 3 give the cycle 3, 2, 1.
  std::stable_sort(cycle.begin(), cycle.end(), [&](std::size_t a, std::size_t b) {
    if (elements[a].tab_order != elements[b].tab_order) {
      return elements[a].tab_order < elements[b].tab_order;
    }
    return a > b;
  });
  return cycle;
}

std::optional<std::size_t> InitialFocus(std::span<const ElementDescription> elements) {
  const std::vector<std::size_t> cycle = TabCycle(elements);
  if (cycle.empty()) return std::nullopt;
  return cycle.front();
}

std::optional<std::size_t> NextTabStop(std::span<const ElementDescription> elements,
                                       std::optional<std::size_t> current, bool forward) {
  const std::vector<std::size_t> cycle = TabCycle(elements);
  if (cycle.empty()) return std::nullopt;
  const auto at = current ? std::find(cycle.begin(), cycle.end(), *current) : cycle.end();
  if (at == cycle.end()) return forward ? cycle.front() : cycle.back();
  const std::size_t position = static_cast<std::size_t>(at - cycle.begin());
  const std::size_t count = cycle.size();
  // Wraps at both ends. Adding count before subtracting 1 keeps the unsigned value from wrapping
  // below zero: from position 0 of 3, backward gives (0 + 3 - 1) % 3 = 2.
  return cycle[forward ? (position + 1) % count : (position + count - 1) % count];
}

bool NumberBoxAcceptsCharacter(unsigned code) {
  if (code < 32) return true;
  return (code >= '0' && code <= '9') || code == '-';
}

}  // namespace quorvel
