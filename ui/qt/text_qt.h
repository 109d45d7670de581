// The program's texts, UTF-8 on Linux, as the toolkit's strings.
#pragma once

#include <QString>

#include <string_view>

namespace quorvel {

inline QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace quorvel
