// The files are assembled into the executable as they are; each build names its own
// (QUORVEL_BANNER_FILE, QUORVEL_ICON_FILE, QUORVEL_SKIN_DIR), so a test build can carry a
// broken banner or skin.
#include "resources/qt/carried_data_qt.h"

#include <array>

#include "skin/builtin_skins.h"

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
QUORVEL_CARRY(quorvel_skin01, QUORVEL_SKIN_DIR "/skin01.she")
QUORVEL_CARRY(quorvel_skin02, QUORVEL_SKIN_DIR "/skin02.she")
QUORVEL_CARRY(quorvel_skin03, QUORVEL_SKIN_DIR "/skin03.she")
QUORVEL_CARRY(quorvel_skin04, QUORVEL_SKIN_DIR "/skin04.she")
QUORVEL_CARRY(quorvel_skin05, QUORVEL_SKIN_DIR "/skin05.she")
QUORVEL_CARRY(quorvel_skin06, QUORVEL_SKIN_DIR "/skin06.she")
QUORVEL_CARRY(quorvel_skin07, QUORVEL_SKIN_DIR "/skin07.she")
QUORVEL_CARRY(quorvel_skin08, QUORVEL_SKIN_DIR "/skin08.she")
QUORVEL_CARRY(quorvel_skin09, QUORVEL_SKIN_DIR "/skin09.she")
QUORVEL_CARRY(quorvel_skin10, QUORVEL_SKIN_DIR "/skin10.she")
QUORVEL_CARRY(quorvel_skin11, QUORVEL_SKIN_DIR "/skin11.she")
QUORVEL_CARRY(quorvel_skin12, QUORVEL_SKIN_DIR "/skin12.she")
QUORVEL_CARRY(quorvel_skin13, QUORVEL_SKIN_DIR "/skin13.she")
QUORVEL_CARRY(quorvel_skin14, QUORVEL_SKIN_DIR "/skin14.she")
QUORVEL_CARRY(quorvel_skin15, QUORVEL_SKIN_DIR "/skin15.she")
QUORVEL_CARRY(quorvel_skin16, QUORVEL_SKIN_DIR "/skin16.she")
QUORVEL_CARRY(quorvel_skin17, QUORVEL_SKIN_DIR "/skin17.she")
QUORVEL_CARRY(quorvel_skin18, QUORVEL_SKIN_DIR "/skin18.she")
QUORVEL_CARRY(quorvel_skin19, QUORVEL_SKIN_DIR "/skin19.she")
QUORVEL_CARRY(quorvel_skin20, QUORVEL_SKIN_DIR "/skin20.she")
QUORVEL_CARRY(quorvel_skin21, QUORVEL_SKIN_DIR "/skin21.she")
QUORVEL_CARRY(quorvel_skin22, QUORVEL_SKIN_DIR "/skin22.she")
QUORVEL_CARRY(quorvel_skin23, QUORVEL_SKIN_DIR "/skin23.she")
QUORVEL_CARRY(quorvel_skin24, QUORVEL_SKIN_DIR "/skin24.she")
QUORVEL_CARRY(quorvel_skin25, QUORVEL_SKIN_DIR "/skin25.she")
QUORVEL_CARRY(quorvel_skin26, QUORVEL_SKIN_DIR "/skin26.she")
QUORVEL_CARRY(quorvel_skin27, QUORVEL_SKIN_DIR "/skin27.she")
QUORVEL_CARRY(quorvel_skin28, QUORVEL_SKIN_DIR "/skin28.she")
QUORVEL_CARRY(quorvel_skin29, QUORVEL_SKIN_DIR "/skin29.she")
QUORVEL_CARRY(quorvel_skin30, QUORVEL_SKIN_DIR "/skin30.she")
QUORVEL_CARRY(quorvel_skin31, QUORVEL_SKIN_DIR "/skin31.she")
QUORVEL_CARRY(quorvel_skin32, QUORVEL_SKIN_DIR "/skin32.she")
QUORVEL_CARRY(quorvel_skin33, QUORVEL_SKIN_DIR "/skin33.she")

namespace quorvel {

std::span<const std::uint8_t> BannerBytes() { return {quorvel_banner, quorvel_banner_end}; }
std::span<const std::uint8_t> ProgramIconBytes() { return {quorvel_icon, quorvel_icon_end}; }

std::span<const std::uint8_t> BuiltInSkinBytes(int number) {
  if (number < 1 || number > kBuiltInSkinCount) return {};
#define QUORVEL_SKIN(n) {quorvel_skin##n, quorvel_skin##n##_end}
  static constexpr std::array<std::array<const std::uint8_t*, 2>, kBuiltInSkinCount> kSkins = {{
    QUORVEL_SKIN(01), QUORVEL_SKIN(02), QUORVEL_SKIN(03), QUORVEL_SKIN(04), QUORVEL_SKIN(05),
    QUORVEL_SKIN(06), QUORVEL_SKIN(07), QUORVEL_SKIN(08), QUORVEL_SKIN(09), QUORVEL_SKIN(10),
    QUORVEL_SKIN(11), QUORVEL_SKIN(12), QUORVEL_SKIN(13), QUORVEL_SKIN(14), QUORVEL_SKIN(15),
    QUORVEL_SKIN(16), QUORVEL_SKIN(17), QUORVEL_SKIN(18), QUORVEL_SKIN(19), QUORVEL_SKIN(20),
    QUORVEL_SKIN(21), QUORVEL_SKIN(22), QUORVEL_SKIN(23), QUORVEL_SKIN(24), QUORVEL_SKIN(25),
    QUORVEL_SKIN(26), QUORVEL_SKIN(27), QUORVEL_SKIN(28), QUORVEL_SKIN(29), QUORVEL_SKIN(30),
    QUORVEL_SKIN(31), QUORVEL_SKIN(32), QUORVEL_SKIN(33)}};
#undef QUORVEL_SKIN
  const auto& [begin, end] = kSkins[static_cast<std::size_t>(number - 1)];
  return {begin, end};
}

}  // namespace quorvel
