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
};

// Writes the carried library image beside the executable when nothing of its name is there.
void EnsureSkinLibrary();

}  // namespace quorvel
