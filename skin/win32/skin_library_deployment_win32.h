// The skin library's deployment on the Windows file system.
#pragma once

#include "skin/skin_library_deployment.h"

namespace quorvel {

class Win32DeploymentFileSystem : public DeploymentFileSystem {
 public:
  bool Exists(const Text& path) override;
  WriteResult WriteWholeFile(const Text& path, std::span<const std::uint8_t> bytes) override;
  bool SetAttributes(const Text& path, std::uint32_t attributes) override;
  bool Remove(const Text& path) override;
};

// Writes the carried library image beside the executable when nothing of its name is there.
void EnsureSkinLibrary();

}  // namespace quorvel
