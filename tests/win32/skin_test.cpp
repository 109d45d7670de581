// The skin library's deployment on real files, the stack-checked call and the binding
// with the system's library loading.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "shell/win32/wide_text_win32.h"
#include "skin/builtin_skins.h"
#include "skin/win32/carried_data_win32.h"
#include "skin/win32/outside_functions_win32.h"
#include "skin/win32/skin_library_deployment_win32.h"
#include "skin/win32/stdcall_call_win32.h"
#include "tests/committed_skins.h"
#include "tests/win32/trace_label.h"

namespace quorvel {
namespace {

std::string WindowsPath(const std::string& unix_path) {
  std::string path = "Z:" + unix_path;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A fresh folder; its name may end in characters that the ANSI code page cannot hold, and
// then only its exact path names it.
class Folder {
 public:
  explicit Folder(const std::u16string& name_end = u"") {
    char base[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, base);
    static int counter = 0;
    path_ = std::string(base) + "quorvel-skin-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(++counter);
    exact_ = Utf16FromAnsi(path_) + name_end;
    CreateDirectoryW(WidePointer(exact_), nullptr);
  }
  ~Folder() {
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW(WidePointer(File(u"*")), &entry);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::u16string file = File(reinterpret_cast<const char16_t*>(entry.cFileName));
        SetFileAttributesW(WidePointer(file), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(WidePointer(file));
        RemoveDirectoryW(WidePointer(file));
      } while (FindNextFileW(search, &entry));
      FindClose(search);
    }
    RemoveDirectoryW(WidePointer(exact_));
  }
  // The ANSI paths, for folders without such an ending.
  const std::string& path() const { return path_; }
  std::string library() const { return path_ + "\\SkinH_EL.dll"; }
  const std::u16string& exact() const { return exact_; }
  std::u16string File(const std::u16string& name) const { return exact_ + u"\\" + name; }

 private:
  std::string path_;
  std::u16string exact_;
};

std::vector<std::uint8_t> ReadFile(const std::u16string& path) {
  std::vector<std::uint8_t> bytes;
  const HANDLE file = CreateFileW(WidePointer(path), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  bytes.resize(GetFileSize(file, nullptr));
  DWORD read = 0;
  ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
  bytes.resize(read);
  CloseHandle(file);
  return bytes;
}

// Folder names of the cases below: 조선-😀 (Hangul and an emoji, which code page 936 cannot
// hold), 头像 (Chinese) and 誠 (D5 5C in code page 936: the trail byte has the value of "\").
const std::u16string kHangulEmoji = u"\uC870\uC120-\U0001F600";
const std::u16string kChinese = u"\u5934\u50CF";
const std::u16string kTrailByte5C = u"\u8AA0";

// The system's file operations, with the attribute value that was asked for on record.
class RecordingFileSystem : public Win32DeploymentFileSystem {
 public:
  std::vector<std::uint32_t> attributes_set;
  bool fail_part_way = false;
  bool SetAttributes(const std::u16string& path, std::uint32_t attributes) override {
    attributes_set.push_back(attributes);
    return Win32DeploymentFileSystem::SetAttributes(path, attributes);
  }
  WriteResult WriteWholeFile(const std::u16string& path,
                             std::span<const std::uint8_t> bytes) override {
    if (!fail_part_way) return Win32DeploymentFileSystem::WriteWholeFile(path, bytes);
    // Stands in for a disk that fills up: the first part is on disk when the write stops.
    Win32DeploymentFileSystem::WriteWholeFile(path, bytes.first(bytes.size() / 3));
    return WriteResult::kPartlyWritten;
  }
};

TEST(CarriedData, TheLibraryImageIsTheBuiltLibrary) {
  const std::span<const std::uint8_t> image = SkinLibraryImage();
  ASSERT_EQ(image.size(), kSkinLibraryImageSize);
  EXPECT_EQ(std::vector<std::uint8_t>(image.begin(), image.end()),
            ReadFile(WindowsPath(QUORVEL_SKIN_LIBRARY)));
  EXPECT_EQ(image[0], 'M');
  EXPECT_EQ(image[1], 'Z');
}

TEST(CarriedData, EveryCommittedSkinIsCarriedByteForByte) {
  test::ExpectEveryCommittedSkinCarried(BuiltInSkinBytes);
}

TEST(EnsureSkinLibraryOnDisk, FreshFolderGetsTheWholeImageHidden) {
  Folder folder;
  RecordingFileSystem file_system;
  EnsureSkinLibrary(file_system, folder.exact(), SkinLibraryImage());
  const std::vector<std::uint8_t> written = ReadFile(folder.library());
  const std::span<const std::uint8_t> image = SkinLibraryImage();
  ASSERT_EQ(written.size(), 88576u);
  EXPECT_TRUE(std::equal(written.begin(), written.end(), image.begin()));
  EXPECT_EQ(file_system.attributes_set, std::vector<std::uint32_t>{FILE_ATTRIBUTE_HIDDEN});
  // Wine keeps the archive bit on every regular file; Windows clears it here.
  EXPECT_EQ(GetFileAttributesA(folder.library().c_str()) & ~FILE_ATTRIBUTE_ARCHIVE,
            static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
}

TEST(EnsureSkinLibraryOnDisk, AReplacedVisibleFileStaysAsTheUserLeftIt) {
  Folder folder;
  {
    std::ofstream replaced(folder.library(), std::ios::binary);
    replaced << "the user's own file";
  }
  const DWORD attributes_before = GetFileAttributesA(folder.library().c_str());
  RecordingFileSystem file_system;
  EnsureSkinLibrary(file_system, folder.exact(), SkinLibraryImage());
  const std::vector<std::uint8_t> after = ReadFile(folder.library());
  EXPECT_EQ(std::string(after.begin(), after.end()), "the user's own file");
  EXPECT_EQ(GetFileAttributesA(folder.library().c_str()), attributes_before);
  EXPECT_TRUE(file_system.attributes_set.empty());
}

TEST(EnsureSkinLibraryOnDisk, HiddenOrSystemFileAndFolderCountAsPresent) {
  struct Case { const char* label; DWORD attributes; bool folder; } cases[] = {
      {"hidden file", FILE_ATTRIBUTE_HIDDEN, false},
      {"hidden system file", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, false},
      {"folder", 0, true},
  };
  for (const Case& c : cases) {
    QUORVEL_TRACE(c.label);
    Folder folder;
    if (c.folder) {
      ASSERT_TRUE(CreateDirectoryA(folder.library().c_str(), nullptr));
    } else {
      std::ofstream(folder.library(), std::ios::binary) << "x";
      SetFileAttributesA(folder.library().c_str(), c.attributes);
    }
    RecordingFileSystem file_system;
    EnsureSkinLibrary(file_system, folder.exact(), SkinLibraryImage());
    EXPECT_TRUE(file_system.attributes_set.empty());
    const DWORD attributes = GetFileAttributesA(folder.library().c_str());
    EXPECT_EQ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0, c.folder);
    if (!c.folder) {
      EXPECT_EQ(ReadFile(folder.library()).size(), 1u);
    }
  }
}

TEST(EnsureSkinLibraryOnDisk, AWriteThatStopsPartWayLeavesNoFile) {
  Folder folder;
  RecordingFileSystem file_system;
  file_system.fail_part_way = true;
  EnsureSkinLibrary(file_system, folder.exact(), SkinLibraryImage());
  EXPECT_EQ(GetFileAttributesA(folder.library().c_str()), INVALID_FILE_ATTRIBUTES);
  // The next start writes it anew.
  file_system.fail_part_way = false;
  EnsureSkinLibrary(file_system, folder.exact(), SkinLibraryImage());
  EXPECT_EQ(ReadFile(folder.library()).size(), 88576u);
}

TEST(EnsureSkinLibraryOnDisk, AFolderOfAnyNameGetsTheLibraryHidden) {
  for (const std::u16string& name : {kHangulEmoji, kChinese, kTrailByte5C}) {
    QUORVEL_TRACE(testing::PrintToString(name));
    Folder folder(name);
    RecordingFileSystem file_system;
    EnsureSkinLibrary(file_system, folder.exact(), SkinLibraryImage());
    const std::vector<std::uint8_t> written = ReadFile(folder.File(u"SkinH_EL.dll"));
    const std::span<const std::uint8_t> image = SkinLibraryImage();
    ASSERT_EQ(written.size(), image.size());
    EXPECT_TRUE(std::equal(written.begin(), written.end(), image.begin()));
    EXPECT_EQ(GetFileAttributesW(WidePointer(folder.File(u"SkinH_EL.dll"))) &
                  ~FILE_ATTRIBUTE_ARCHIVE,
              static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
    // Found there on the next start: nothing is written again.
    EnsureSkinLibrary(file_system, folder.exact(), SkinLibraryImage());
    EXPECT_EQ(file_system.attributes_set, std::vector<std::uint32_t>{FILE_ATTRIBUTE_HIDDEN});
  }
}

TEST(EnsureSkinLibraryOnDisk, AFolderThatCannotBeWrittenToIsSilent) {
  RecordingFileSystem file_system;
  EnsureSkinLibrary(file_system, u"Q:\\no such drive\\folder", SkinLibraryImage());
  EXPECT_EQ(file_system.attributes_set, std::vector<std::uint32_t>{FILE_ATTRIBUTE_HIDDEN});
  EXPECT_EQ(file_system.WriteWholeFile(u"", SkinLibraryImage()),
            DeploymentFileSystem::WriteResult::kNotCreated);
}

// The stack-checked call, entered with known values in the registers that it and every
// stdcall callee must keep: nonzero when they come back as they went in.
// Its entry, quorvel_call_stdcall, is called by name from the assembly.
extern "C" int quorvel_test_registers_kept(const void* function, const std::uint32_t* arguments,
                                           std::uint32_t count, std::int32_t* stack_moved);
asm(R"(
    .text
    .globl _quorvel_test_registers_kept
    .def _quorvel_test_registers_kept; .scl 2; .type 32; .endef
_quorvel_test_registers_kept:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    pushl 20(%ebp)
    pushl 16(%ebp)
    pushl 12(%ebp)
    pushl 8(%ebp)
    movl $0x0B0B0B0B, %ebx
    movl $0x05050505, %esi
    movl $0x0D0D0D0D, %edi
    call _quorvel_call_stdcall
    addl $16, %esp
    xorl %eax, %eax
    cmpl $0x0B0B0B0B, %ebx
    jne 1f
    cmpl $0x05050505, %esi
    jne 1f
    cmpl $0x0D0D0D0D, %edi
    jne 1f
    incl %eax
1:  popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret
)");

class StackCheckedCall : public ::testing::Test {
 protected:
  void SetUp() override {
    library_ = LoadLibraryA(WindowsPath(QUORVEL_TEST_DLLS "/stack_probe.dll").c_str());
    ASSERT_NE(library_, nullptr);
  }
  void TearDown() override { FreeLibrary(library_); }
  const void* Function(const char* name) {
    return reinterpret_cast<const void*>(GetProcAddress(library_, name));
  }
  HMODULE library_ = nullptr;
};

TEST_F(StackCheckedCall, TheCallReportsHowFarTheStackMoved) {
  const std::uint32_t arguments[] = {3, 4};
  struct Case { const char* function; std::uint32_t result; std::int32_t moved; } cases[] = {
      {"Balanced", 34, 0},          // arguments pushed last to first, removed by the callee
      {"TakesOneGivenTwo", 3, 4},   // one argument left behind
      {"TakesThreeGivenTwo", 7, -4},  // a word of the caller's taken too
      {"CdeclTwo", 7, 8},           // the caller was meant to remove both
  };
  for (const Case& c : cases) {
    QUORVEL_TRACE(c.function);
    ASSERT_NE(Function(c.function), nullptr);
    const StdcallOutcome outcome = CallStdcall(Function(c.function), arguments, 2);
    EXPECT_EQ(outcome.result, c.result);
    EXPECT_EQ(outcome.stack_moved, c.moved);
  }
}

// The probe's stand-ins for the six outside functions take one argument more than the
// program passes and overwrite it: the word the callee took is the caller's, yet the call
// comes back to a sound frame, the caller's registers kept, and reports the stack moved.
// The last takes sixteen more, as many as the call keeps room for.
TEST_F(StackCheckedCall, ACalleeThatWritesWordsAboveItsArgumentsIsCaught) {
  const std::uint32_t arguments[] = {1, 2, 3, 4, 5, 6};
  struct Case {
    const char* function;
    std::uint32_t count;
    std::uint32_t result;
    std::int32_t moved;
  } cases[] = {
      {"OpenFileMappingA", 3, 123, -4},    {"MapViewOfFile", 5, 12345, -4},
      {"RtlMoveMemory", 3, 123, -4},       {"CloseHandle", 1, 1, -4},
      {"SkinH_AttachRes", 6, 123456, -4},  {"SkinH_SetAero", 1, 1, -4},
      {"WritesSixteenMoreGivenTwo", 2, 12, -64},
  };
  for (const Case& c : cases) {
    QUORVEL_TRACE(c.function);
    ASSERT_NE(Function(c.function), nullptr);
    const StdcallOutcome outcome = CallStdcall(Function(c.function), arguments, c.count);
    EXPECT_EQ(outcome.result, c.result);
    EXPECT_EQ(outcome.stack_moved, c.moved);
    std::int32_t moved = 0;
    EXPECT_NE(quorvel_test_registers_kept(Function(c.function), arguments, c.count, &moved), 0);
    EXPECT_EQ(moved, c.moved);
  }
}

TEST_F(StackCheckedCall, CallsWithoutArguments) {
  const StdcallOutcome outcome =
      CallStdcall(reinterpret_cast<const void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"),
                                                               "GetCurrentProcessId")),
                  nullptr, 0);
  EXPECT_EQ(outcome.result, GetCurrentProcessId());
  EXPECT_EQ(outcome.stack_moved, 0);
}

TEST(BindingWithTheSystem, TheLibraryBesideTheExeLoadsFromAFolderOfAnyName) {
  const std::u16string probe = Utf16FromAnsi(WindowsPath(QUORVEL_TEST_DLLS "/stack_probe.dll"));
  for (const std::u16string& name : {kHangulEmoji, kChinese, kTrailByte5C}) {
    QUORVEL_TRACE(testing::PrintToString(name));
    Folder folder(name);
    ASSERT_TRUE(CopyFileW(WidePointer(probe), WidePointer(folder.File(u"probe.dll")), FALSE));
    const OutsideFunctionEntry entries[] = {{"probe.dll", "Balanced"}};
    Win32LibraryLoader loader;
    OutsideFunctionBindings bindings(entries);
    const auto bound = bindings.Resolve(0, loader, folder.exact());
    ASSERT_NE(bound.address, nullptr) << bound.failure;
    // The function comes from the file in that folder, not from one found by the search.
    HMODULE module = nullptr;
    ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                       GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                   static_cast<LPCWSTR>(bound.address), &module));
    wchar_t loaded[MAX_PATH] = {};
    GetModuleFileNameW(module, loaded, MAX_PATH);
    EXPECT_EQ(lstrcmpiW(loaded, WidePointer(folder.File(u"probe.dll"))), 0);
    bindings.ReleaseAll(loader);
  }
}

TEST(BindingWithTheSystem, OrdinalsAndSystemLibraries) {
  const std::string probe = WindowsPath(QUORVEL_TEST_DLLS "/stack_probe.dll");
  const OutsideFunctionEntry entries[] = {
      {probe, "#7"}, {probe, "#65543"}, {"", "OpenFileMappingA"}, {"", "RtlMoveMemory"},
      {"", "GetSysColor"}, {"", "NoSuchFunctionAnywhere"}};
  Win32LibraryLoader loader;
  OutsideFunctionBindings bindings(entries);
  for (std::size_t ordinal_entry : {0u, 1u}) {
    const auto bound = bindings.Resolve(ordinal_entry, loader, u"");
    ASSERT_NE(bound.address, nullptr) << ordinal_entry;
    const std::uint32_t argument = 5;
    EXPECT_EQ(CallStdcall(bound.address, &argument, 1).result, 12u);
  }
  EXPECT_EQ(bindings.Resolve(2, loader, u"").address,
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"),
                                                   "OpenFileMappingA")));
  EXPECT_NE(bindings.Resolve(3, loader, u"").address, nullptr);
  EXPECT_EQ(bindings.Resolve(4, loader, u"").address,
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "GetSysColor")));
  const auto missing = bindings.Resolve(5, loader, u"");
  EXPECT_EQ(missing.address, nullptr);
  EXPECT_EQ(missing.failure, "Cannot find the output function \"NoSuchFunctionAnywhere\".");
  bindings.ReleaseAll(loader);
}

}  // namespace
}  // namespace quorvel
