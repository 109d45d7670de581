// Placing the skin library beside the executable: written once, when nothing of its name
// is there, and never compared, rewritten or touched afterwards.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "shell/text.h"

namespace quorvel {

inline constexpr std::uint32_t kSkinLibraryImageSize = 88576;  // 0x15A00
inline constexpr std::uint32_t kAttributeHidden = 0x02;
inline constexpr std::uint32_t kSettableAttributes = 0x27;  // read-only, hidden, system, archive

// The file-system operations the deployment needs.
class DeploymentFileSystem {
 public:
  enum class WriteResult { kWritten, kNotCreated, kPartlyWritten };
  virtual ~DeploymentFileSystem() = default;
  // A directory search for exactly the path: hidden and system files and folders count.
  virtual bool Exists(const Text& path) = 0;
  // Creates the file (replacing one of that name) with no sharing and writes every byte.
  virtual WriteResult WriteWholeFile(const Text& path, std::span<const std::uint8_t> bytes) = 0;
  virtual bool SetAttributes(const Text& path, std::uint32_t attributes) = 0;
  virtual bool Remove(const Text& path) = 0;
};

// The run directory followed by "\SkinH_EL.dll".
Text SkinLibraryPath(std::string_view run_directory);

// Nothing is reported: a library that could not be written shows only when it is bound.
void EnsureSkinLibrary(DeploymentFileSystem& file_system, std::string_view run_directory,
                       std::span<const std::uint8_t> library_image);

}  // namespace quorvel
