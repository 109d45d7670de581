// What the program relies on before any skinning: the file, its exports and their
// calling convention, the version block, the imports.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "test_window.h"

// Calls fn with argc dword arguments taken from args and tells how many bytes of
// stack the callee removed on return; *result receives its return value.
extern "C" unsigned __cdecl stack_probe(const void* fn, unsigned argc, const unsigned* args, int* result);
asm(R"(
  .text
  .globl _stack_probe
_stack_probe:
  pushl %ebp
  movl  %esp, %ebp
  pushl %esi
  pushl %edi
  pushl %ebx
  movl  12(%ebp), %ecx
  movl  16(%ebp), %esi
1:
  testl %ecx, %ecx
  jz    2f
  decl  %ecx
  pushl (%esi,%ecx,4)
  jmp   1b
2:
  movl  %esp, %edi
  call  *8(%ebp)
  movl  20(%ebp), %ecx
  movl  %eax, (%ecx)
  movl  %esp, %eax
  subl  %edi, %eax
  leal  -12(%ebp), %esp
  popl  %ebx
  popl  %edi
  popl  %esi
  popl  %ebp
  ret
)");

namespace qskin::test {
namespace {

std::vector<std::uint8_t> dll_bytes() {
  std::ifstream f(dll().path.c_str(), std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

const IMAGE_NT_HEADERS32* nt_headers(const std::vector<std::uint8_t>& file) {
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(file.data());
  return reinterpret_cast<const IMAGE_NT_HEADERS32*>(file.data() + dos->e_lfanew);
}

TEST(DllContract, LoadsAndExportsBothFunctions) {
  ASSERT_NE(dll().module, nullptr);
  EXPECT_NE(dll().attach, nullptr);
  EXPECT_NE(dll().aero, nullptr);
}

TEST(DllContract, ExportsExactlyTheTwoUndecoratedNames) {
  const auto* base = reinterpret_cast<const std::uint8_t*>(dll().module);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(
      base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const auto& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  ASSERT_NE(dir.VirtualAddress, 0u);
  const auto* exp = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
  const auto* names = reinterpret_cast<const DWORD*>(base + exp->AddressOfNames);
  std::set<std::string> found;
  for (DWORD i = 0; i < exp->NumberOfNames; ++i)
    found.insert(reinterpret_cast<const char*>(base + names[i]));
  EXPECT_EQ(found, (std::set<std::string>{"SkinH_AttachRes", "SkinH_SetAero"}));
  EXPECT_STREQ(reinterpret_cast<const char*>(base + exp->Name), "SkinH_EL.dll");
}

int __cdecl six_cdecl(int a, int, int, int, int, int f) { return a + f; }
int __stdcall six_stdcall(int a, int, int, int, int, int f) { return a + f; }

TEST(StackProbe, TellsCallingConventionsApart) {
  const unsigned args[6] = {1, 2, 3, 4, 5, 6};
  int r = 0;
  EXPECT_EQ(stack_probe(reinterpret_cast<const void*>(&six_cdecl), 6, args, &r), 0u);
  EXPECT_EQ(r, 7);
  EXPECT_EQ(stack_probe(reinterpret_cast<const void*>(&six_stdcall), 6, args, &r), 24u);
  EXPECT_EQ(r, 7);
}

struct PopCase {
  const char* what;
  unsigned args[6];
  unsigned argc;
  bool attach;
  unsigned expected;
};

class StackCleanup : public testing::TestWithParam<PopCase> {};

TEST_P(StackCleanup, CalleeRemovesItsArguments) {
  const PopCase& c = GetParam();
  unsigned popped = 0;
  int result = -1;
  // A fresh thread: the successful attach hooks the thread that calls it.
  on_fresh_thread([&] {
    std::vector<std::uint8_t> skin = read_skin(9);
    unsigned args[6];
    std::memcpy(args, c.args, sizeof args);
    if (c.attach && args[1] != 0) {
      args[0] = unsigned(reinterpret_cast<std::uintptr_t>(skin.data()));
      args[1] = unsigned(skin.size());
    }
    args[2] = unsigned(reinterpret_cast<std::uintptr_t>(""));
    if (!c.attach) args[0] = c.args[0];
    const void* fn = c.attach ? reinterpret_cast<const void*>(dll().attach)
                              : reinterpret_cast<const void*>(dll().aero);
    popped = stack_probe(fn, c.argc, args, &result);
  });
  EXPECT_EQ(popped, c.expected) << c.what;
  if (!c.attach) {
    EXPECT_EQ(result, 1);
  }
  dll().aero(0);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, StackCleanup,
    testing::Values(PopCase{"attach, no skin", {0, 0, 0, 0, 0, 0}, 6, true, 24},
                    PopCase{"attach, skin nine", {0, 1, 0, 0, 0, 0}, 6, true, 24},
                    PopCase{"aero on", {1, 0, 0, 0, 0, 0}, 1, false, 4},
                    PopCase{"aero off", {0, 0, 0, 0, 0, 0}, 1, false, 4}),
    [](const testing::TestParamInfo<PopCase>& i) {
      std::string n = i.param.what;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(DllContract, AttachReportsSuccessAndFailure) {
  int good = -1, bad = -1;
  on_fresh_thread([&] {
    const auto skin = read_skin(9);
    bad = dll().attach(skin.data(), 14, "", 0, 0, 0);
    good = dll().attach(skin.data(), int(skin.size()), "", 0, 0, 0);
  });
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(good, 1);
}

TEST(DllContract, FileIsExactlyItsFixedSizeWithZeroPadding) {
  const auto file = dll_bytes();
  ASSERT_EQ(file.size(), std::size_t(SKINLIB_DLL_SIZE));
  const auto* nt = nt_headers(file);
  const auto* sec = IMAGE_FIRST_SECTION(nt);
  DWORD end = 0;
  for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i)
    if (sec[i].PointerToRawData + sec[i].SizeOfRawData > end) end = sec[i].PointerToRawData + sec[i].SizeOfRawData;
  ASSERT_GT(end, 0u);
  ASSERT_LE(end, file.size());
  for (std::size_t i = end; i < file.size(); ++i) ASSERT_EQ(file[i], 0) << "at " << i;
  EXPECT_EQ(nt->FileHeader.TimeDateStamp, 0u) << "builds must be reproducible";
  EXPECT_EQ(nt->OptionalHeader.MajorSubsystemVersion, 6);
  EXPECT_EQ(nt->OptionalHeader.MinorSubsystemVersion, 1);
  EXPECT_TRUE(nt->FileHeader.Characteristics & IMAGE_FILE_DLL);
  EXPECT_EQ(nt->FileHeader.Machine, IMAGE_FILE_MACHINE_I386);
}

TEST(DllContract, ImportsOnlySystemLibraries) {
  const auto* base = reinterpret_cast<const std::uint8_t*>(dll().module);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(
      base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const auto& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  const auto* imp = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
  const std::set<std::string> allowed = {"KERNEL32.DLL", "USER32.DLL", "GDI32.DLL", "MSVCRT.DLL"};
  int count = 0;
  for (; imp->Name != 0; ++imp, ++count) {
    std::string name = reinterpret_cast<const char*>(base + imp->Name);
    for (char& ch : name) ch = char(toupper(static_cast<unsigned char>(ch)));
    EXPECT_TRUE(allowed.count(name)) << name;
  }
  EXPECT_GE(count, 3);
}

std::wstring version_string(const std::vector<char>& block, const wchar_t* key) {
  struct Lang {
    WORD lang, cp;
  }* langs = nullptr;
  UINT n = 0;
  if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&langs), &n) || n == 0)
    return L"<no translation>";
  wchar_t path[128];
  wsprintfW(path, L"\\StringFileInfo\\%04x%04x\\%s", langs[0].lang, langs[0].cp, key);
  wchar_t* value = nullptr;
  UINT len = 0;
  if (!VerQueryValueW(block.data(), path, reinterpret_cast<void**>(&value), &len)) return L"<missing>";
  return std::wstring(value);
}

TEST(DllContract, VersionBlock) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(dll().path.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(dll().path.c_str(), 0, size, block.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT len = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &len));
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00060006u);
  EXPECT_EQ(fixed->dwFileType, DWORD(VFT_DLL));
  const struct {
    const wchar_t* key;
    const wchar_t* value;
  } strings[] = {{L"FileVersion", L"1.0.6.6"},
                 {L"OriginalFilename", L"SkinH_EL.dll"},
                 {L"ProductName", L"Quorvel Skin"},
                 {L"CompanyName", L"Tarnwick"}};
  for (const auto& s : strings) EXPECT_EQ(version_string(block, s.key), s.value) << std::string(s.key, s.key + wcslen(s.key));
}

}  // namespace
}  // namespace qskin::test
