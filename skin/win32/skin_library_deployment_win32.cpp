#include "skin/win32/skin_library_deployment_win32.h"

#include <windows.h>

#include "quorvel_version.h"
#include "shell/win32/program_win32.h"
#include "shell/win32/wide_text_win32.h"
#include "skin/win32/carried_data_win32.h"

namespace quorvel {

namespace {

// FOLDERID_LocalAppData.
constexpr GUID kLocalAppData = {
    0xF1B32785, 0x6FBA, 0x4FCF, {0x9D, 0x55, 0x7B, 0x8E, 0x7F, 0x15, 0x70, 0x91}};

// Asked only on the way that needs it, so an ordinary start loads no shell library.
std::u16string LocalAppDataFolder() {
  using GetKnownFolderPath = HRESULT(WINAPI*)(const GUID&, DWORD, HANDLE, PWSTR*);
  const HMODULE shell = LoadLibraryW(L"shell32.dll");
  if (shell == nullptr) return {};
  const auto get = reinterpret_cast<GetKnownFolderPath>(
      reinterpret_cast<void*>(GetProcAddress(shell, "SHGetKnownFolderPath")));
  std::u16string folder;
  PWSTR path = nullptr;
  if (get != nullptr) {
    if (SUCCEEDED(get(kLocalAppData, 0, nullptr, &path)) && path != nullptr) {
      folder = reinterpret_cast<const char16_t*>(path);
    }
    CoTaskMemFree(path);  // the caller's to free whatever the result
  }
  FreeLibrary(shell);
  return folder;
}

}  // namespace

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

void Win32DeploymentFileSystem::MakeFolder(const std::u16string& path) {
  CreateDirectoryW(WidePointer(path), nullptr);
}

std::u16string UserSkinLibraryFolder() {
  static const std::u16string folder =
      UserLibraryFolder(LocalAppDataFolder(), u"" QUORVEL_VERSION_TEXT);
  return folder;
}

void EnsureSkinLibrary() {
  Win32DeploymentFileSystem file_system;
  EnsureSkinLibrary(file_system, GetExactRunDirectory(), SkinLibraryImage(),
                    UserSkinLibraryFolder);
}

}  // namespace quorvel
