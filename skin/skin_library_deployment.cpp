/*
 * Puts the skin library's file on disk from an image held in memory. The run directory comes
 * first: a file already there ends the work, judged by its presence and not its contents. Only
 * when writing there fails does the per-user folder get a copy, under the same file name and the
 * same presence test. No result is reported to the caller.
 */
#include "skin/skin_library_deployment.h"

#include "shell/path_split.h"
#include "skin/outside_functions.h"

namespace quorvel {

namespace {

constexpr bool SameLetters(std::string_view ascii, std::u16string_view utf16) {
  if (ascii.size() != utf16.size()) return false;
  for (std::size_t i = 0; i < ascii.size(); ++i) {
    // Going through unsigned char keeps a byte such as 0xE9 at 0x00E9; a signed char would widen
    // to 0xFFE9.
    if (static_cast<char16_t>(static_cast<unsigned char>(ascii[i])) != utf16[i]) return false;
  }
  return true;
}
static_assert(SameLetters(kSkinLibraryFileName, kSkinLibraryFileNameUtf16),
              "the file written must be the file the binding loads");

// Writes the whole image; a partial file would count as present on every later start and
// never load, so it goes again, and the next start writes the library anew.
bool WriteLibrary(DeploymentFileSystem& file_system, const std::u16string& path,
                  std::span<const std::uint8_t> library_image) {
  switch (file_system.WriteWholeFile(path, library_image)) {
    case DeploymentFileSystem::WriteResult::kWritten: return true;
    case DeploymentFileSystem::WriteResult::kPartlyWritten: file_system.Remove(path); break;
    // Nothing was created here, so there is nothing to remove.
    case DeploymentFileSystem::WriteResult::kNotCreated: break;
  }
  return false;
}

void EnsureUserCopy(DeploymentFileSystem& file_system, const std::u16string& folder,
                    std::span<const std::uint8_t> library_image) {
  // An empty folder is how UserLibraryFolder says that no local folder is known.
  if (folder.empty()) return;
  const std::u16string path = SkinLibraryPath(folder);
  if (file_system.Exists(path)) return;
  // The folder and the product's folder above it; the local folder itself is the system's.
  file_system.MakeFolder(folder.substr(0, folder.rfind(u'\\')));
  // Comes after its parent, which has to be there to hold it.
  file_system.MakeFolder(folder);
  WriteLibrary(file_system, path, library_image);
}

}  // namespace

std::u16string UserLibraryFolder(std::u16string_view local_app_data,
                                 std::u16string_view version) {
  if (local_app_data.empty()) return {};
  return PathInDirectory(PathInDirectory(local_app_data, u"Quorvel"), version);
}

std::u16string SkinLibraryPath(std::u16string_view run_directory) {
  return PathInDirectory(run_directory, kSkinLibraryFileNameUtf16);
}

void EnsureSkinLibrary(DeploymentFileSystem& file_system, std::u16string_view run_directory,
                       std::span<const std::uint8_t> library_image,
                       const UserLibraryFolderQuery& user_folder) {
  const std::u16string path = SkinLibraryPath(run_directory);
  if (file_system.Exists(path)) return;
  const bool written = WriteLibrary(file_system, path, library_image);
  file_system.SetAttributes(path, kAttributeHidden & kSettableAttributes);
  // The folder is asked for only after a failed write, and an empty query means no fallback.
  if (!written && user_folder) EnsureUserCopy(file_system, user_folder(), library_image);
}

}  // namespace quorvel
