#include "skin/win32/skin_library_deployment_win32.h"

#include <windows.h>

#include "shell/win32/program_win32.h"
#include "shell/win32/wide_text_win32.h"
#include "skin/win32/carried_data_win32.h"

namespace quorvel {

bool Win32DeploymentFileSystem::Exists(const std::u16string& path) {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(WidePointer(path), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return true;
}

DeploymentFileSystem::WriteResult Win32DeploymentFileSystem::WriteWholeFile(
    const std::u16string& path, std::span<const std::uint8_t> bytes) {
  if (path.empty()) return WriteResult::kNotCreated;
  const HANDLE file = CreateFileW(WidePointer(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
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

bool Win32DeploymentFileSystem::SetAttributes(const std::u16string& path,
                                              std::uint32_t attributes) {
  return SetFileAttributesW(WidePointer(path), attributes) != FALSE;
}

bool Win32DeploymentFileSystem::Remove(const std::u16string& path) {
  return DeleteFileW(WidePointer(path)) != FALSE;
}

void EnsureSkinLibrary() {
  Win32DeploymentFileSystem file_system;
  EnsureSkinLibrary(file_system, GetExactRunDirectory(), SkinLibraryImage());
}

}  // namespace quorvel
