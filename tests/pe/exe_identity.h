// What Windows itself reads from an exe's manifest and version block, through its own
// calls: the activation context the loader builds from the manifest, and the version
// block as the version calls give it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace identity {

// The activation context made from the exe's manifest, resource 1, as the loader makes it
// when the process starts.
struct ManifestContext {
  DWORD error = 0;  // of CreateActCtxW; 0 when the context was made
  ACTCTX_REQUESTED_RUN_LEVEL run_level = ACTCTX_RUN_LEVEL_UNSPECIFIED;
  DWORD ui_access = ~0u;
  DWORD supported_os_count = 0;
  std::vector<GUID> supported_os;  // the ids of those that were asked for and found
  DWORD assemblies = 0;            // the program's own and each one it depends on
  bool dpi_setting = false;        // a dpiAware or dpiAwareness setting is there
};
ManifestContext ReadManifestContext(const std::wstring& exe,
                                    const std::vector<GUID>& wanted_os);

// The bytes of the resource, as the resource calls find it for the neutral language;
// empty when there is none.
std::string ResourceBytes(const std::wstring& exe, LPCWSTR type, LPCWSTR name);
// The language of each resource of the type, whatever its name.
std::vector<WORD> ResourceLanguages(const std::wstring& exe, LPCWSTR type);

// A path of the build machine (ASCII) as Wine's Z: drive names it.
std::wstring WindowsPath(const std::string& unix_path);

}  // namespace identity
