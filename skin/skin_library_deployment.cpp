#include "skin/skin_library_deployment.h"

#include "skin/outside_functions.h"

namespace quorvel {

Text SkinLibraryPath(std::string_view run_directory) {
  return Concatenate({run_directory, "\\", kSkinLibraryFileName});
}

void EnsureSkinLibrary(DeploymentFileSystem& file_system, std::string_view run_directory,
                       std::span<const std::uint8_t> library_image) {
  const Text path = SkinLibraryPath(run_directory);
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
