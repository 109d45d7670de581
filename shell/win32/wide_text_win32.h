// UTF-16 texts of the portable code as the system's wide calls take them.
#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// The system's wide character is a UTF-16 unit, so the text is passed as it is.
inline const wchar_t* WidePointer(const std::u16string& text) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

// An ANSI text in UTF-16, converted by the system's ANSI code page as its ANSI file and
// library calls convert their names.
std::u16string Utf16FromAnsi(std::string_view ansi);

}  // namespace quorvel
