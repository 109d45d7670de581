// Placing the skin library beside the executable: written once, when nothing of its name
// is there, and never compared, rewritten or touched afterwards. Only where that folder
// takes no file (a standard user's Program Files, a path past the system's limit) does the
// library go to the user's own folder instead, under the same rule.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "skin/outside_functions.h"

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
  // Makes the folder; one that is there already is left as it is.
  virtual void MakeFolder(const std::u16string& path) = 0;
};

// <local application data>\Quorvel\<version>: the version in the name, so that another
// build never takes a library it does not carry. Empty without a local folder.
std::u16string UserLibraryFolder(std::u16string_view local_app_data,
                                 std::u16string_view version);

// The run directory followed by "\SkinH_EL.dll".
std::u16string SkinLibraryPath(std::u16string_view run_directory);

// The run directory is the exact one, so that the file lands beside the executable whatever
// the folder's name. When nothing is there and the file cannot be written there either,
// the library goes into the user's folder, unless a file of its name is there already.
// Nothing is reported: a library that could not be written shows only when it is bound.
void EnsureSkinLibrary(DeploymentFileSystem& file_system, std::u16string_view run_directory,
                       std::span<const std::uint8_t> library_image,
                       const UserLibraryFolderQuery& user_folder = {});

}  // namespace quorvel
