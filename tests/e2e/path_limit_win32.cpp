// A test build's stand-in for the path limit of Windows: a program that does not declare
// itself longPathAware has its plain paths of MAX_PATH (260) characters or more refused by
// the file and loader calls, and folders of 248 or more by CreateDirectory (room is kept
// for an 8.3 name). Wine takes such paths, so the exe's calls pass through here; paths that
// begin with "\\?\" are not plain and pass.
#include <windows.h>

#include <cwchar>

#include "import_slots_win32.h"

namespace {

constexpr std::size_t kFolderLimit = MAX_PATH - 12;

bool Refused(const wchar_t* path, std::size_t limit) {
  if (path == nullptr || std::wcsncmp(path, L"\\\\?\\", 4) == 0) return false;
  if (std::wcslen(path) < limit) return false;
  SetLastError(ERROR_FILENAME_EXCED_RANGE);
  return true;
}

HANDLE(WINAPI* g_find_first)(LPCWSTR, LPWIN32_FIND_DATAW) = nullptr;
HANDLE(WINAPI* g_create_file)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD,
                              HANDLE) = nullptr;
BOOL(WINAPI* g_set_attributes)(LPCWSTR, DWORD) = nullptr;
BOOL(WINAPI* g_delete_file)(LPCWSTR) = nullptr;
BOOL(WINAPI* g_create_directory)(LPCWSTR, LPSECURITY_ATTRIBUTES) = nullptr;
HMODULE(WINAPI* g_load_library_w)(LPCWSTR) = nullptr;
HMODULE(WINAPI* g_load_library_a)(LPCSTR) = nullptr;
BOOL(WINAPI* g_set_current_directory)(LPCWSTR) = nullptr;

HANDLE WINAPI LimitedFindFirstFile(LPCWSTR path, LPWIN32_FIND_DATAW found) {
  return Refused(path, MAX_PATH) ? INVALID_HANDLE_VALUE : g_find_first(path, found);
}

HANDLE WINAPI LimitedCreateFile(LPCWSTR path, DWORD access, DWORD share,
                                LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                                HANDLE model) {
  return Refused(path, MAX_PATH)
             ? INVALID_HANDLE_VALUE
             : g_create_file(path, access, share, security, disposition, flags, model);
}

BOOL WINAPI LimitedSetAttributes(LPCWSTR path, DWORD attributes) {
  return Refused(path, MAX_PATH) ? FALSE : g_set_attributes(path, attributes);
}

BOOL WINAPI LimitedDeleteFile(LPCWSTR path) {
  return Refused(path, MAX_PATH) ? FALSE : g_delete_file(path);
}

BOOL WINAPI LimitedCreateDirectory(LPCWSTR path, LPSECURITY_ATTRIBUTES security) {
  return Refused(path, kFolderLimit) ? FALSE : g_create_directory(path, security);
}

HMODULE WINAPI LimitedLoadLibraryW(LPCWSTR path) {
  return Refused(path, MAX_PATH) ? nullptr : g_load_library_w(path);
}

HMODULE WINAPI LimitedLoadLibraryA(LPCSTR path) {
  if (path != nullptr && std::strlen(path) >= MAX_PATH) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return nullptr;
  }
  return g_load_library_a(path);
}

// The current directory takes MAX_PATH - 2 characters, its trailing backslash added.
BOOL WINAPI LimitedSetCurrentDirectory(LPCWSTR path) {
  return Refused(path, MAX_PATH - 1) ? FALSE : g_set_current_directory(path);
}

// In place before the program's entry runs.
struct PathLimit {
  PathLimit() {
    using test_builds::ReplaceImport;
    ReplaceImport("kernel32.dll", "FindFirstFileW", &LimitedFindFirstFile, &g_find_first);
    ReplaceImport("kernel32.dll", "CreateFileW", &LimitedCreateFile, &g_create_file);
    ReplaceImport("kernel32.dll", "SetFileAttributesW", &LimitedSetAttributes,
                  &g_set_attributes);
    ReplaceImport("kernel32.dll", "DeleteFileW", &LimitedDeleteFile, &g_delete_file);
    ReplaceImport("kernel32.dll", "CreateDirectoryW", &LimitedCreateDirectory,
                  &g_create_directory);
    ReplaceImport("kernel32.dll", "LoadLibraryW", &LimitedLoadLibraryW, &g_load_library_w);
    ReplaceImport("kernel32.dll", "LoadLibraryA", &LimitedLoadLibraryA, &g_load_library_a);
    ReplaceImport("kernel32.dll", "SetCurrentDirectoryW", &LimitedSetCurrentDirectory,
                  &g_set_current_directory);
  }
} g_path_limit;

}  // namespace
