#include "skin/skin_library_deployment.h"

#include "shell/path_split.h"
#include "skin/outside_functions.h"

namespace quorvel {

namespace {

constexpr bool SameLetters(std::string_view ascii, std::u16string_view utf16) {
  if (ascii.size() != utf16.size()) return false;
  for (std::size_t i = 0; i < ascii.size(); ++i) {
    if (static_cast<char16_t>(static_cast<unsigned char>(ascii[i])) != utf16[i]) return false;
  }
  return true;
}
static_assert(SameLetters(kSkinLibraryFileName, kSkinLibraryFileNameUtf16),
              "the file written must be the file the binding loads");

}  // namespace

std::u16string SkinLibraryPath(std::u16string_view run_directory) {
  return PathInDirectory(run_directory, kSkinLibraryFileNameUtf16);
}

void EnsureSkinLibrary(DeploymentFileSystem& file_system, std::u16string_view run_directory,
                       std::span<const std::uint8_t> library_image) {
  const std::u16string path = SkinLibraryPath(run_directory);
  if (file_system.Exists(path)) return;
  if (file_system.WriteWholeFile(path, library_image) ==
      DeploymentFileSystem::WriteResult::kPartlyWritten) {
    // A partial file would count as present on every later start and never load; without
    // it the next start writes the library anew.
    file_system.Remove(path);
  }
  file_system.SetAttributes(path, kAttributeHidden & kSettableAttributes);
}

}  // namespace quorvel
