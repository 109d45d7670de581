// The name suffix of the start signal: at most four bytes, the name's last ones, with only
// capital letters made small and the byte after a double-byte lead left alone; the signal
// is sent exactly for the suffix ".tmp". And the full-width form of ASCII texts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "shell/start_signal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  const quorvel::Text suffix = quorvel::NameSuffix(name);
  FUZZ_CHECK(suffix.size() <= 4);
  FUZZ_CHECK(suffix.size() == (size < 4 ? size : 4));
  const std::string_view tail = name.substr(size - suffix.size());
  bool after_lead = false;
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    const auto from = static_cast<unsigned char>(tail[i]);
    const auto to = static_cast<unsigned char>(suffix[i]);
    if (after_lead || from < 'A' || from > 'Z') {
      FUZZ_CHECK(to == from);
    } else {
      FUZZ_CHECK(to == from + ('a' - 'A'));
    }
    after_lead = !after_lead && from >= 0x80;
  }
  FUZZ_CHECK(quorvel::SendsStartSignal(name) == (suffix == ".tmp"));
  // A name ending in four ASCII bytes signals exactly when they read ".tmp" in any case.
  if (size >= 4) {
    bool ascii = true;
    std::string lowered;
    for (char c : name.substr(size - 4)) {
      ascii = ascii && static_cast<unsigned char>(c) < 0x80;
      lowered += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    if (ascii) FUZZ_CHECK(quorvel::SendsStartSignal(name) == (lowered == ".tmp"));
  }

  std::string ascii;
  for (char c : name) ascii += static_cast<char>(c & 0x7F);
  const quorvel::Text wide = quorvel::FullWidth(ascii);
  FUZZ_CHECK(wide.size() == 2 * ascii.size());
  for (std::size_t i = 0; i < ascii.size(); ++i) {
    FUZZ_CHECK(static_cast<unsigned char>(wide[2 * i]) == 0xA3);
    FUZZ_CHECK(static_cast<unsigned char>(wide[2 * i + 1]) ==
               static_cast<unsigned char>(ascii[i]) + 128);
  }
  return 0;
}
