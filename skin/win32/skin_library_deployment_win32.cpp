#include "skin/win32/skin_library_deployment_win32.h"

#include <windows.h>

#include "shell/win32/program_win32.h"
#include "skin/win32/carried_data_win32.h"

namespace quorvel {

bool Win32DeploymentFileSystem::Exists(const Text& path) {
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return true;
}

DeploymentFileSystem::WriteResult Win32DeploymentFileSystem::WriteWholeFile(
    const Text& path, std::span<const std::uint8_t> bytes) {
  if (path.empty()) return WriteResult::kNotCreated;
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return WriteResult::kNotCreated;
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    if (!WriteFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written,
                   nullptr) ||
        written == 0) {
      break;
    }
    done += written;
  }
  const bool closed = CloseHandle(file) != FALSE;
  return done == bytes.size() && closed ? WriteResult::kWritten : WriteResult::kPartlyWritten;
}

bool Win32DeploymentFileSystem::SetAttributes(const Text& path, std::uint32_t attributes) {
  return SetFileAttributesA(path.c_str(), attributes) != FALSE;
}

bool Win32DeploymentFileSystem::Remove(const Text& path) {
  return DeleteFileA(path.c_str()) != FALSE;
}

void EnsureSkinLibrary() {
  Win32DeploymentFileSystem file_system;
  EnsureSkinLibrary(file_system, GetRunDirectory(), SkinLibraryImage());
}

}  // namespace quorvel
