// The main window and its three elements as data: numbers, places, sizes and properties.
// Texts are bytes of code page 936, as the ANSI window functions take them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace quorvel {

enum class ElementKind { kTopLevelWindow, kBannerLabel, kPushButton, kNumberBox };

struct ElementDescription {
  std::string_view name;  // empty for the window itself
  ElementKind kind;
  std::uint32_t number;   // the identity by which the element is found (control id)
  int left, top, width, height;
  bool visible, enabled, tab_stop;
  int tab_order;
  std::string_view text;  // caption or initial text
};

inline constexpr std::uint32_t kMainWindowNumber = 1375797249;  // 0x52010001
inline constexpr std::uint32_t kBannerNumber = 369173121;
inline constexpr std::uint32_t kButtonNumber = 369164291;
inline constexpr std::uint32_t kNumberBoxNumber = 369164290;

// The banner's private feedback request; its two parameters are the event's arguments.
inline constexpr unsigned kBannerFeedbackMessage = 0x8075;

inline constexpr std::string_view kMainWindowCaption = "Quorvel   BY:Tarnwick";
inline constexpr std::string_view kBannerName = "\xB1\xEA\xC7\xA9" "1";               // 标签1
inline constexpr std::string_view kButtonName = "\xB0\xB4\xC5\xA5" "1";               // 按钮1
inline constexpr std::string_view kNumberBoxName = "\xB1\xE0\xBC\xAD\xBF\xF2" "1";    // 编辑框1
inline constexpr std::string_view kButtonCaption = "\xBB\xF1\xC8\xA1";                // 获取
inline constexpr std::string_view kNumberBoxInitialText = "57319";
// What a screen reader says for the number box, which has no label of its own.
inline constexpr std::string_view kNumberBoxAccessibleName = "QQ" "\xBA\xC5\xC2\xEB";  // QQ号码

// The texts that are not ASCII, in UTF-8 as well, for the Linux desktop.
struct Utf8Form {
  std::string_view code_page_936, utf8;
};
inline constexpr std::array<Utf8Form, 2> kUtf8Forms = {{
    {kButtonCaption, "\xE8\x8E\xB7\xE5\x8F\x96"},           // 获取
    {kNumberBoxAccessibleName, "QQ\xE5\x8F\xB7\xE7\xA0\x81"},  // QQ号码
}};

// A text of the program in UTF-8: ASCII as it is, the others from the table; a text that
// is neither gives nothing, so that no code page 936 byte reaches a UTF-8 interface.
constexpr std::string_view InUtf8(std::string_view text) {
  for (const Utf8Form& form : kUtf8Forms) {
    if (form.code_page_936 == text) return form.utf8;
  }
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return {};
  }
  return text;
}

// The window first, then its elements; the order is the stacking order (first is topmost)
// and breaks ties of the tab order.
inline constexpr std::array<ElementDescription, 4> kMainWindowDescription = {{
    {"", ElementKind::kTopLevelWindow, kMainWindowNumber, 50, 50, 373, 174, true, true, false, 0,
     kMainWindowCaption},
    {kBannerName, ElementKind::kBannerLabel, kBannerNumber, 16, 8, 336, 80, true, true, false, 0,
     ""},
    {kButtonName, ElementKind::kPushButton, kButtonNumber, 208, 96, 88, 32, true, true, true, 0,
     kButtonCaption},
    {kNumberBoxName, ElementKind::kNumberBox, kNumberBoxNumber, 56, 96, 120, 24, true, true, true,
     0, kNumberBoxInitialText},
}};

}  // namespace quorvel
