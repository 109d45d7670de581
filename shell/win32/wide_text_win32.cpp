#include "shell/win32/wide_text_win32.h"

#include <windows.h>

namespace quorvel {

std::u16string Utf16FromAnsi(std::string_view ansi) {
  if (ansi.empty()) return {};
  // A byte never becomes more than one unit.
  std::u16string text(ansi.size(), u'\0');
  const int length =
      MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()),
                          reinterpret_cast<wchar_t*>(text.data()), static_cast<int>(text.size()));
  text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  return text;
}

}  // namespace quorvel
