// The files are assembled into the executable as they are; each build names its own
// (QUORVEL_BANNER_FILE, QUORVEL_ICON_FILE), so a test build can carry a broken banner.
#include "resources/qt/carried_data_qt.h"

#define QUORVEL_CARRY(symbol, file)                                      \
  asm(".section .rodata\n"                                               \
      ".balign 16\n"                                                     \
      ".type " #symbol ", @object\n" #symbol ":\n"                       \
      ".incbin \"" file "\"\n" #symbol "_end:\n"                         \
      ".previous\n");                                                    \
  extern "C" const std::uint8_t symbol[];                                \
  extern "C" const std::uint8_t symbol##_end[];

QUORVEL_CARRY(quorvel_banner, QUORVEL_BANNER_FILE)
QUORVEL_CARRY(quorvel_icon, QUORVEL_ICON_FILE)

namespace quorvel {

std::span<const std::uint8_t> BannerBytes() { return {quorvel_banner, quorvel_banner_end}; }
std::span<const std::uint8_t> ProgramIconBytes() { return {quorvel_icon, quorvel_icon_end}; }

}  // namespace quorvel
