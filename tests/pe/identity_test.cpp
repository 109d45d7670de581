// The exe's identity as Windows reads it. The manifest: run as the starter (which also
// turns off the guess that a 32-bit program named like an installer needs elevation),
// Windows 7 to 11 declared, no other assembly (the version 6 common controls would theme
// the controls the skin paints) and no DPI awareness. The version block: the program's
// names and the project's version, in the neutral language with code page 936, and no
// word an installer guess looks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "exe_identity.h"
#include "quorvel_version.h"
#include "trace_label.h"

namespace {

using namespace identity;

std::wstring Exe() { return WindowsPath(QUORVEL_EXE); }

// The resource types, wide: the headers define RT_MANIFEST and RT_VERSION for the ANSI calls.
const LPCWSTR kManifest = MAKEINTRESOURCEW(24);
const LPCWSTR kVersion = MAKEINTRESOURCEW(16);
const std::vector<WORD> kOneNeutral = {MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL)};

const GUID kWindows7 = {0x35138b9a, 0x5d96, 0x4fbd, {0x8e, 0x2d, 0xa2, 0x44, 0x02, 0x25, 0xf9, 0x3a}};
const GUID kWindows8 = {0x4a2f28e3, 0x53b9, 0x4441, {0xba, 0x9c, 0xd6, 0x9d, 0x4a, 0x4a, 0x6e, 0x38}};
const GUID kWindows81 = {0x1f676c76, 0x80e1, 0x4239, {0x95, 0xbb, 0x83, 0xd0, 0xf6, 0xd0, 0xda, 0x78}};
const GUID kWindows10 = {0x8e0f7a12, 0xbfb3, 0x4fe8, {0xb9, 0xa5, 0x48, 0xfd, 0x50, 0xa1, 0x5a, 0x9a}};
const std::vector<GUID> kSupportedOs = {kWindows7, kWindows8, kWindows81, kWindows10};

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The words Windows' installer guess looks for in names and version texts.
void ExpectNoInstallerWord(const std::string& lowered_text) {
  for (const char* word : {"setup", "install", "update"}) {
    EXPECT_EQ(lowered_text.find(word), std::string::npos) << "holds \"" << word << "\"";
  }
}

// UTF-16 text with every character below 0x80 narrowed, the others as '?'.
std::string Narrow(const wchar_t* text, std::size_t length) {
  std::string narrow;
  for (std::size_t i = 0; i < length; ++i) narrow += text[i] < 0x80 ? char(text[i]) : '?';
  return narrow;
}

TEST(ExeIdentity, TheLoaderReadsTheManifestAsInvokerForWindows7To11) {
  const ManifestContext context = ReadManifestContext(Exe(), kSupportedOs);
  ASSERT_EQ(context.error, 0u) << "the manifest does not make an activation context";
  EXPECT_EQ(context.run_level, ACTCTX_RUN_LEVEL_AS_INVOKER);
  EXPECT_EQ(context.ui_access, 0u);
  EXPECT_EQ(context.supported_os_count, kSupportedOs.size());
  EXPECT_EQ(context.supported_os.size(), kSupportedOs.size()) << "a supportedOS id is missing";
  EXPECT_EQ(context.assemblies, 1u) << "the manifest depends on another assembly";
  EXPECT_FALSE(context.dpi_setting);
}

TEST(ExeIdentity, OneNeutralManifestWithoutCommonControlsOrDpiOrInstallerWords) {
  EXPECT_EQ(ResourceLanguages(Exe(), kManifest), kOneNeutral);
  const std::string manifest = ResourceBytes(Exe(), kManifest, MAKEINTRESOURCEW(1));
  ASSERT_FALSE(manifest.empty()) << "no manifest 1";
  EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"),
            std::string::npos);
  const std::string lowered = Lower(manifest);
  EXPECT_EQ(lowered.find("common-controls"), std::string::npos);
  EXPECT_EQ(lowered.find("dpiaware"), std::string::npos);
  ExpectNoInstallerWord(lowered);
}

TEST(ExeIdentity, VersionBlockNamesTheProgramAndTheProjectVersion) {
  EXPECT_EQ(ResourceLanguages(Exe(), kVersion), kOneNeutral);
  EXPECT_FALSE(ResourceBytes(Exe(), kVersion, MAKEINTRESOURCEW(1)).empty())
      << "no version block 1";
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(Exe().c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<BYTE> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(Exe().c_str(), 0, size, block.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  const DWORD high = MAKELONG(QUORVEL_VERSION_MINOR, QUORVEL_VERSION_MAJOR);
  const DWORD low = MAKELONG(QUORVEL_VERSION_BUILD, QUORVEL_VERSION_PATCH);
  EXPECT_EQ(fixed->dwFileVersionMS, high);
  EXPECT_EQ(fixed->dwFileVersionLS, low);
  EXPECT_EQ(fixed->dwProductVersionMS, high);
  EXPECT_EQ(fixed->dwProductVersionLS, low);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
  EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u);

  WORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &length));
  ASSERT_EQ(length, 4u) << "one language and code page";
  EXPECT_EQ(translation[0], 0x0000);
  EXPECT_EQ(translation[1], 936);

  const struct {
    const wchar_t* name;
    std::string value;
  } strings[] = {{L"CompanyName", "Tarnwick"},
                 {L"FileDescription", "Quorvel"},
                 {L"FileVersion", QUORVEL_VERSION_TEXT},
                 {L"InternalName", "quorvel"},
                 {L"OriginalFilename", "quorvel.exe"},
                 {L"ProductName", "Quorvel"},
                 {L"ProductVersion", QUORVEL_VERSION_TEXT}};
  for (const auto& s : strings) {
    QUORVEL_TRACE(Narrow(s.name, wcslen(s.name)));
    wchar_t* value = nullptr;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\000003a8\\") + s.name;
    ASSERT_TRUE(VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&value),
                               &length));
    EXPECT_EQ(Narrow(value, wcslen(value)), s.value);
  }
  // Every text of the block, whatever its name.
  ExpectNoInstallerWord(Lower(Narrow(reinterpret_cast<const wchar_t*>(block.data()),
                                     size / sizeof(wchar_t))));
}

}  // namespace
