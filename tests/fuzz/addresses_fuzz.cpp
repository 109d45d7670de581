// The avatar address and the opener's command line: the host once and the number text in
// each of its four places, unchanged, around the fixed parts; the command line is the
// handler's prefix followed directly by the address.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "links/addresses.h"

namespace {

// Where the number text stands in an address composed with an empty one: right after
// each of these, in this order.
const char* const kNumberMarkers[] = {"bs=", "&dst_uin=", "&src_uin=", "&fid="};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t host_length = data[0] < size - 1 ? data[0] : size - 1;
  const std::string_view host(reinterpret_cast<const char*>(data) + 1, host_length);
  const std::string_view number(reinterpret_cast<const char*>(data) + 1 + host_length,
                                size - 1 - host_length);

  const quorvel::Text empty = quorvel::ComposeAvatarAddress(host, "");
  const quorvel::Text address = quorvel::ComposeAvatarAddress(host, number);
  FUZZ_CHECK(empty.rfind(std::string("http://").append(host), 0) == 0);
  FUZZ_CHECK(address.size() == empty.size() + 4 * number.size());

  // Walk both addresses side by side: equal outside the four places, the number text in them.
  std::size_t in_empty = 7 + host.size(), in_address = in_empty;
  FUZZ_CHECK(address.compare(0, in_address, empty, 0, in_empty) == 0);
  for (const char* marker : kNumberMarkers) {
    const std::size_t found = empty.find(marker, in_empty);
    FUZZ_CHECK(found != std::string::npos);
    const std::size_t fixed = found + std::string_view(marker).size() - in_empty;
    FUZZ_CHECK(address.compare(in_address, fixed, empty, in_empty, fixed) == 0);
    in_empty += fixed;
    in_address += fixed;
    FUZZ_CHECK(address.compare(in_address, number.size(), number) == 0);
    in_address += number.size();
  }
  FUZZ_CHECK(address.compare(in_address, std::string::npos, empty, in_empty) == 0);

  const quorvel::Text command = quorvel::ComposeOpenerCommandLine(address);
  FUZZ_CHECK(command.size() == quorvel::kOpenerCommandPrefix.size() + address.size());
  FUZZ_CHECK(command.compare(0, quorvel::kOpenerCommandPrefix.size(),
                             quorvel::kOpenerCommandPrefix) == 0);
  FUZZ_CHECK(command.compare(quorvel::kOpenerCommandPrefix.size(), std::string::npos,
                             address) == 0);

  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = size / 3;
  FUZZ_CHECK(quorvel::Concatenate({raw.substr(0, cut), "", raw.substr(cut)}) == raw);
  return 0;
}
