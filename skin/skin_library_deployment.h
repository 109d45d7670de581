// Placing the skin library beside the executable: written once, when nothing of its name
// is there, and never compared, rewritten or touched afterwards.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>


namespace quorvel {

inline constexpr std::uint32_t kSkinLibraryImageSize = 88576;  // 0x15A00
inline constexpr std::uint32_t kAttributeHidden = 0x02;
inline constexpr std::uint32_t kSettableAttributes = 0x27;  // read-only, hidden, system, archive

// The library's file name as the file-system calls take it (the same letters as the
// outside-function table's "SkinH_EL.dll").
inline constexpr std::u16string_view kSkinLibraryFileNameUtf16 = u"SkinH_EL.dll";

// The file-system operations the deployment needs, on exact paths (UTF-16).
class DeploymentFileSystem {
 public:
  enum class WriteResult { kWritten, kNotCreated, kPartlyWritten };
  virtual ~DeploymentFileSystem() = default;
  // A directory search for exactly the path: hidden and system files and folders count.
  virtual bool Exists(const std::u16string& path) = 0;
  // Creates the file (replacing one of that name) with no sharing and writes every byte.
  virtual WriteResult WriteWholeFile(const std::u16string& path,
                                     std::span<const std::uint8_t> bytes) = 0;
  virtual bool SetAttributes(const std::u16string& path, std::uint32_t attributes) = 0;
  virtual bool Remove(const std::u16string& path) = 0;
};

// The run directory followed by "\SkinH_EL.dll".
std::u16string SkinLibraryPath(std::u16string_view run_directory);

// The run directory is the exact one, so that the file lands beside the executable whatever
// the folder's name. Nothing is reported: a library that could not be written shows only
// when it is bound.
void EnsureSkinLibrary(DeploymentFileSystem& file_system, std::u16string_view run_directory,
                       std::span<const std::uint8_t> library_image);

}  // namespace quorvel
