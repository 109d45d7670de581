/*
 * Checks the keyboard rules as plain function calls, with no window created: what a key press
 * means, the order in which Tab visits elements, where focus starts and which characters the
 * number box takes. Elements are named by their index in the description table, so expected values
 * are indices and not tab_order values. TabCycle gives the ring, and InitialFocus and NextTabStop
 * are held to that same ring. Reordering the main window's table therefore breaks several tests
 * here at once.
 */
#include "ui/keyboard.h"

#include <gtest/gtest.h>

#include <array>

namespace quorvel {
namespace {

TEST(ActionForKey, Cases) {
  // The modifier flags are positional: shift, control, alt. An extra modifier turns a known key
  // into no action, except that Shift reverses Tab.
  struct Case { const char* label; Key key; Modifiers modifiers; KeyAction expected; } cases[] = {
      {"Escape", Key::kEscape, {}, KeyAction::kCloseWindow},
      {"Shift+Escape", Key::kEscape, {true, false, false}, KeyAction::kNone},
      {"Ctrl+Escape", Key::kEscape, {false, true, false}, KeyAction::kNone},
      {"Alt+Escape", Key::kEscape, {false, false, true}, KeyAction::kNone},
      {"Tab", Key::kTab, {}, KeyAction::kFocusNext},
      {"Shift+Tab", Key::kTab, {true, false, false}, KeyAction::kFocusPrevious},
      {"Ctrl+Tab", Key::kTab, {false, true, false}, KeyAction::kNone},
      {"Enter", Key::kEnter, {}, KeyAction::kNone},
      {"F1", Key::kF1, {}, KeyAction::kNone},
      {"other", Key::kOther, {false, false, true}, KeyAction::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ActionForKey(c.key, c.modifiers), c.expected);
  }
}

TEST(TabCycle, TheMainWindowVisitsTheNumberBoxThenTheButton) {
  const std::vector<std::size_t> expected = {3, 2};
  EXPECT_EQ(TabCycle(kMainWindowDescription), expected);
  EXPECT_EQ(InitialFocus(kMainWindowDescription), std::optional<std::size_t>(3));
}

TEST(TabCycle, AscendingTabOrderThenLaterElementFirst) {
  std::array<ElementDescription, 6> elements{};
  elements[0].kind = ElementKind::kTopLevelWindow;
  const struct { bool tab_stop, visible, enabled; int order; } shape[] = {
      {true, true, true, 1}, {true, true, true, 0}, {true, true, true, 1},
      {true, false, true, 0},  // hidden: never visited
      {false, true, true, 0},  // no tab stop
  };
  // Element 0 is the window itself, so shape[i] describes element i + 1.
  for (std::size_t i = 0; i < 5; ++i) {
    elements[i + 1].kind = ElementKind::kPushButton;
    elements[i + 1].tab_stop = shape[i].tab_stop;
    elements[i + 1].visible = shape[i].visible;
    elements[i + 1].enabled = shape[i].enabled;
    elements[i + 1].tab_order = shape[i].order;
  }
  // Element 2 has order 0 and comes first. Elements 1 and 3 share order 1, and the later one wins
  // the tie, which gives 2, 3, 1.
  const std::vector<std::size_t> expected = {2, 3, 1};
  EXPECT_EQ(TabCycle(elements), expected);
  EXPECT_EQ(InitialFocus(elements), std::optional<std::size_t>(2));
  elements[2].enabled = false;
  EXPECT_EQ(InitialFocus(elements), std::optional<std::size_t>(3));
}

TEST(NextTabStop, CyclesBothWays) {
  struct Case {
    const char* label;
    std::optional<std::size_t> current;
    bool forward;
    std::size_t expected;
  } cases[] = {
      {"box, Tab", 3, true, 2},          {"button, Tab", 2, true, 3},
      {"box, Shift+Tab", 3, false, 2},   {"button, Shift+Tab", 2, false, 3},
      {"banner, Tab", 1, true, 3},       {"nothing focused, Shift+Tab", std::nullopt, false, 2},
  };
  // The banner (1) is not in the ring {3, 2}, so going forward from it enters at the first stop,
  // 3. With no focus, going backward enters at the last, 2.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(NextTabStop(kMainWindowDescription, c.current, c.forward),
              std::optional<std::size_t>(c.expected));
  }
}

TEST(NumberBoxAcceptsCharacter, DigitsHyphenAndControlCharacters) {
  for (unsigned code = 0; code < 256; ++code) {
    const bool expected = code < 32 || (code >= '0' && code <= '9') || code == '-';
    EXPECT_EQ(NumberBoxAcceptsCharacter(code), expected) << "code " << code;
  }
  EXPECT_FALSE(NumberBoxAcceptsCharacter(0x3000));  // full-width blank from an IME
  EXPECT_FALSE(NumberBoxAcceptsCharacter(0xFF11));  // full-width digit one
}

}  // namespace
}  // namespace quorvel
