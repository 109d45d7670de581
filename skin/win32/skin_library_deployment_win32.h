// The skin library's deployment on the Windows file system.
#pragma once

#include "skin/skin_library_deployment.h"

namespace quorvel {

class Win32DeploymentFileSystem : public DeploymentFileSystem {
 public:
  bool Exists(const std::u16string& path) override;
  WriteResult WriteWholeFile(const std::u16string& path,
                             std::span<const std::uint8_t> bytes) override;
  bool SetAttributes(const std::u16string& path, std::uint32_t attributes) override;
  bool Remove(const std::u16string& path) override;
  void MakeFolder(const std::u16string& path) override;
};

// The user's folder for the program's copy of the library, under the local application
// data; asked of the system on the first call only, empty when it names none.
std::u16string UserSkinLibraryFolder();

// Writes the carried library image beside the executable when nothing of its name is there,
// or, when that folder takes no file, into the user's folder.
void EnsureSkinLibrary();

}  // namespace quorvel
