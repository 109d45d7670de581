#include "exe_identity.h"

#include <cstring>

namespace identity {

namespace {

// An answer with room for the texts some classes append after their structure.
template <typename Info>
union Answer {
  Info info;
  BYTE bytes[4096];
};

template <typename Info>
bool Query(HANDLE context, ULONG info_class, Answer<Info>& answer, SIZE_T& size) {
  return QueryActCtxW(0, context, nullptr, info_class, &answer, sizeof answer, &size) != FALSE;
}

bool HasSetting(HANDLE context, const wchar_t* space, const wchar_t* name) {
  wchar_t value[64] = {};
  SIZE_T written = 0;
  return QueryActCtxSettingsW(0, context, space, name, value, 64, &written) != FALSE;
}

}  // namespace

ManifestContext ReadManifestContext(const std::wstring& exe,
                                    const std::vector<GUID>& wanted_os) {
  ManifestContext result;
  ACTCTXW request = {};
  request.cbSize = sizeof request;
  request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  request.lpSource = exe.c_str();
  request.lpResourceName = MAKEINTRESOURCEW(1);
  const HANDLE context = CreateActCtxW(&request);
  if (context == INVALID_HANDLE_VALUE) {
    result.error = GetLastError();
    return result;
  }
  SIZE_T size = 0;
  Answer<ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION> run_level = {};
  if (Query(context, RunlevelInformationInActivationContext, run_level, size)) {
    result.run_level = run_level.info.RunLevel;
    result.ui_access = run_level.info.UiAccess;
  }
  // The element's size differs between Windows versions: the ids are looked for anywhere
  // in the answer, and only the count is read from a fixed place.
  Answer<ACTIVATION_CONTEXT_COMPATIBILITY_INFORMATION> compatibility = {};
  if (Query(context, CompatibilityInformationInActivationContext, compatibility, size)) {
    result.supported_os_count = compatibility.info.ElementCount;
    for (const GUID& id : wanted_os) {
      for (SIZE_T at = sizeof(DWORD); at + sizeof id <= size && at + sizeof id <= 4096; ++at) {
        if (std::memcmp(compatibility.bytes + at, &id, sizeof id) == 0) {
          result.supported_os.push_back(id);
          break;
        }
      }
    }
  }
  Answer<ACTIVATION_CONTEXT_DETAILED_INFORMATION> detailed = {};
  if (Query(context, ActivationContextDetailedInformation, detailed, size)) {
    result.assemblies = detailed.info.ulAssemblyCount;
  }
  result.dpi_setting =
      HasSetting(context, nullptr, L"dpiAware") ||
      HasSetting(context, L"http://schemas.microsoft.com/SMI/2016/WindowsSettings",
                 L"dpiAwareness");
  ReleaseActCtx(context);
  return result;
}

std::string ResourceBytes(const std::wstring& exe, LPCWSTR type, LPCWSTR name) {
  const HMODULE module =
      LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (module == nullptr) return {};
  std::string bytes;
  const HRSRC found =
      FindResourceExW(module, type, name, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
  const HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
  const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (data != nullptr) bytes.assign(static_cast<const char*>(data), SizeofResource(module, found));
  FreeLibrary(module);
  return bytes;
}

namespace {

BOOL CALLBACK AddLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR list) {
  reinterpret_cast<std::vector<WORD>*>(list)->push_back(language);
  return TRUE;
}

BOOL CALLBACK AddLanguagesOfName(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR list) {
  EnumResourceLanguagesW(module, type, name, AddLanguage, list);
  return TRUE;
}

}  // namespace

std::vector<WORD> ResourceLanguages(const std::wstring& exe, LPCWSTR type) {
  std::vector<WORD> languages;
  const HMODULE module =
      LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (module == nullptr) return languages;
  EnumResourceNamesW(module, type, AddLanguagesOfName, reinterpret_cast<LONG_PTR>(&languages));
  FreeLibrary(module);
  return languages;
}

std::wstring WindowsPath(const std::string& unix_path) {
  std::wstring path = L"Z:";
  for (char c : unix_path) path += c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c));
  return path;
}

}  // namespace identity
