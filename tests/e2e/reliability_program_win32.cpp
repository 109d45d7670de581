// A test build of the exe for the reliability tests: the program's own handlers, and in
// place of the process heap a stand-in that can refuse one request and report what it saw.
// Everything it does is asked for through the environment; with none of it set it behaves
// as the program does.
//
//   QUORVEL_TEST_REFUSE=<scope>:<k>  refuse the k-th heap request (1-based) of the scope:
//                                     "any" counts from the process start, "created",
//                                     "click" and "feedback" count inside that handler,
//                                     "paint" inside the banner's first paint (the
//                                     picture's decoding);
//                                     "string" refuses the k-th automation string instead.
//   QUORVEL_TEST_LOG=<file>           one line for each heap request, each request the
//                                     exe makes of the C library's allocator, and each
//                                     library load and release and COM start and end, in
//                                     order, the current directory when the window is
//                                     created, and each paint of the banner:
//                                       heap <n> <scope> <k> <bytes> [refused]
//                                       crt <call> <scope> <bytes>
//                                       string <k> <characters> [refused]
//                                       load <handle> <file> | free <handle>
//                                       ole-initialize <result> | ole-uninitialize
//                                       directory <current directory, in UTF-8>
//                                       paint
//   QUORVEL_TEST_COUNTS=<file>        after each click and feedback handler, one line:
//                                       <handler calls> <live blocks> <live bytes>
//                                       <handles> <gdi> <user> <private bytes>
//   QUORVEL_TEST_SKIN=<number>        the created handler applies the built-in skin of that
//                                     number (any 32-bit number) in place of skin 9, then
//                                     switches the aero effect on as the program does.
//
// Nothing here uses the heap it stands in for: texts are formatted into fixed buffers.
#include <windows.h>
#include <ole2.h>
#include <psapi.h>
#include <winternl.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "import_slots_win32.h"
#include "links/link_handlers.h"
#include "shell/heap.h"
#include "skin/win32/skin_application_win32.h"
#include "ui/win32/banner_win32.h"
#include "ui/win32/main_window_win32.h"

namespace {

using test_builds::ReplaceImport;

enum Scope { kAny, kCreated, kClick, kFeedback, kPaint, kScopeCount, kString = kScopeCount };
const char* const kScopeNames[kScopeCount] = {"any", "created", "click", "feedback", "paint"};

struct Settings {
  bool read = false;
  Scope refuse_scope = kAny;
  unsigned long refuse_at = 0;  // 0: refuse nothing
  char log_path[MAX_PATH] = {};
  char counts_path[MAX_PATH] = {};
  bool skin_given = false;
  int skin_number = 0;
};

struct HeapState {
  Scope scope = kAny;  // the handler being run, kAny outside them
  unsigned long requests[kScopeCount] = {};
  long live_blocks = 0;
  long long live_bytes = 0;
  unsigned long handler_calls = 0;
  unsigned long strings = 0;
  HANDLE log = nullptr;  // opened on the first line written
};

Settings g_settings;
HeapState g_heap;

// Read on the first use, which comes before any heap request of the program.
const Settings& TestSettings() {
  if (!g_settings.read) {
    g_settings.read = true;
    char refuse[64] = {};
    if (GetEnvironmentVariableA("QUORVEL_TEST_REFUSE", refuse, sizeof refuse) > 0) {
      char* colon = std::strchr(refuse, ':');
      if (colon != nullptr) {
        *colon = '\0';
        for (int s = 0; s < kScopeCount; ++s) {
          if (std::strcmp(refuse, kScopeNames[s]) == 0) g_settings.refuse_scope = Scope(s);
        }
        if (std::strcmp(refuse, "string") == 0) g_settings.refuse_scope = kString;
        unsigned long k = 0;
        for (const char* c = colon + 1; *c >= '0' && *c <= '9'; ++c) k = k * 10 + (*c - '0');
        g_settings.refuse_at = k;
      }
    }
    GetEnvironmentVariableA("QUORVEL_TEST_LOG", g_settings.log_path, MAX_PATH);
    GetEnvironmentVariableA("QUORVEL_TEST_COUNTS", g_settings.counts_path, MAX_PATH);
    char skin[16] = {};
    if (GetEnvironmentVariableA("QUORVEL_TEST_SKIN", skin, sizeof skin) > 0) {
      g_settings.skin_given = true;
      g_settings.skin_number = static_cast<int>(std::strtol(skin, nullptr, 10));
    }
  }
  return g_settings;
}

void WriteLogLine(const char* line) {
  const Settings& settings = TestSettings();
  if (settings.log_path[0] == '\0') return;
  if (g_heap.log == nullptr) {
    const HANDLE file = CreateFileA(settings.log_path, FILE_APPEND_DATA,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    g_heap.log = file;
  }
  DWORD written = 0;
  WriteFile(g_heap.log, line, static_cast<DWORD>(std::strlen(line)), &written, nullptr);
}

// --- Library holds and COM, seen at the exe's own import slots -------------------------

HMODULE(WINAPI* g_load_library)(LPCSTR) = nullptr;
HMODULE(WINAPI* g_load_library_w)(LPCWSTR) = nullptr;
BOOL(WINAPI* g_free_library)(HMODULE) = nullptr;
HRESULT(WINAPI* g_ole_initialize)(LPVOID) = nullptr;
void(WINAPI* g_ole_uninitialize)() = nullptr;
BSTR(WINAPI* g_sys_alloc_string_len)(const OLECHAR*, UINT) = nullptr;

unsigned long HandleNumber(HMODULE module) {
  return static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(module));
}

HMODULE WINAPI LoggedLoadLibrary(LPCSTR file) {
  const HMODULE module = g_load_library(file);
  if (module != nullptr) {
    char line[1100];  // wsprintfA writes at most 1,024 characters
    wsprintfA(line, "load %08lx %.1000s\n", HandleNumber(module), file);
    WriteLogLine(line);
  }
  return module;
}

HMODULE WINAPI LoggedLoadLibraryW(LPCWSTR file) {
  const HMODULE module = g_load_library_w(file);
  if (module != nullptr) {
    char line[1100];
    wsprintfA(line, "load %08lx %.1000ls\n", HandleNumber(module), file);
    WriteLogLine(line);
  }
  return module;
}

BOOL WINAPI LoggedFreeLibrary(HMODULE module) {
  char line[64];
  wsprintfA(line, "free %08lx\n", HandleNumber(module));
  WriteLogLine(line);
  return g_free_library(module);
}

HRESULT WINAPI LoggedOleInitialize(LPVOID reserved) {
  const HRESULT result = g_ole_initialize(reserved);
  char line[64];
  wsprintfA(line, "ole-initialize %08lx\n", static_cast<unsigned long>(result));
  WriteLogLine(line);
  return result;
}

void WINAPI LoggedOleUninitialize() {
  WriteLogLine("ole-uninitialize\n");
  g_ole_uninitialize();
}

BSTR WINAPI CountedSysAllocStringLen(const OLECHAR* characters, UINT length) {
  const Settings& settings = TestSettings();
  const unsigned long k = ++g_heap.strings;
  const bool refuse = settings.refuse_scope == kString && settings.refuse_at == k;
  char line[96];
  wsprintfA(line, "string %lu %u%s\n", k, length, refuse ? " refused" : "");
  WriteLogLine(line);
  return refuse ? nullptr : g_sys_alloc_string_len(characters, length);
}

// The C library's allocator, seen at the exe's import slots: the program's memory is all
// meant to come from its own heap, so any request made here is logged.
void*(__cdecl* g_crt_malloc)(std::size_t) = nullptr;
void*(__cdecl* g_crt_calloc)(std::size_t, std::size_t) = nullptr;
void*(__cdecl* g_crt_realloc)(void*, std::size_t) = nullptr;

void LogCrtRequest(const char* call, std::size_t bytes) {
  char line[96];
  wsprintfA(line, "crt %s %s %lu\n", call, kScopeNames[g_heap.scope],
            static_cast<unsigned long>(bytes));
  WriteLogLine(line);
}

void* __cdecl LoggedMalloc(std::size_t bytes) {
  LogCrtRequest("malloc", bytes);
  return g_crt_malloc(bytes);
}

void* __cdecl LoggedCalloc(std::size_t count, std::size_t size) {
  LogCrtRequest("calloc", count * size);
  return g_crt_calloc(count, size);
}

void* __cdecl LoggedRealloc(void* block, std::size_t bytes) {
  LogCrtRequest("realloc", bytes);
  return g_crt_realloc(block, bytes);
}

struct ImportObserver {
  ImportObserver() {
    const Settings& settings = TestSettings();
    if (settings.log_path[0] == '\0' && settings.refuse_scope != kString) return;
    ReplaceImport("oleaut32.dll", "SysAllocStringLen", &CountedSysAllocStringLen,
                  &g_sys_alloc_string_len);
    ReplaceImport("kernel32.dll", "LoadLibraryA", &LoggedLoadLibrary, &g_load_library);
    ReplaceImport("kernel32.dll", "LoadLibraryW", &LoggedLoadLibraryW, &g_load_library_w);
    ReplaceImport("kernel32.dll", "FreeLibrary", &LoggedFreeLibrary, &g_free_library);
    ReplaceImport("ole32.dll", "OleInitialize", &LoggedOleInitialize, &g_ole_initialize);
    ReplaceImport("ole32.dll", "OleUninitialize", &LoggedOleUninitialize, &g_ole_uninitialize);
    ReplaceImport("msvcrt.dll", "malloc", &LoggedMalloc, &g_crt_malloc);
    ReplaceImport("msvcrt.dll", "calloc", &LoggedCalloc, &g_crt_calloc);
    ReplaceImport("msvcrt.dll", "realloc", &LoggedRealloc, &g_crt_realloc);
  }
} g_import_observer;

// --- Counts of what the process holds ------------------------------------------------

// Handles of this process in the system's handle list, for systems where
// GetProcessHandleCount does not answer.
unsigned long ListedHandles() {
  struct Entry {
    USHORT process_id, back_trace;
    UCHAR type, attributes;
    USHORT value;
    PVOID object;
    ULONG access;
  };
  using Query = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
  const auto query = reinterpret_cast<Query>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
  if (query == nullptr) return 0;
  const SIZE_T size = 8u << 20;
  void* buffer = VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (buffer == nullptr) return 0;
  unsigned long mine = 0;
  ULONG length = 0;
  if (query(16 /* SystemHandleInformation */, buffer, static_cast<ULONG>(size), &length) == 0) {
    const ULONG count = *static_cast<ULONG*>(buffer);
    const auto* entries =
        reinterpret_cast<const Entry*>(static_cast<BYTE*>(buffer) + sizeof(ULONG_PTR));
    const DWORD pid = GetCurrentProcessId();
    for (ULONG i = 0; i < count; ++i) mine += entries[i].process_id == (pid & 0xFFFF);
  }
  VirtualFree(buffer, 0, MEM_RELEASE);
  return mine;
}

// Live GDI objects where GetGuiResources does not answer: such a system takes a bare table
// index as a handle, so every index that names an object is counted.
unsigned long IndexedGdiObjects() {
  unsigned long count = 0;
  for (ULONG_PTR index = 1; index < 0x10000; ++index) {
    count += GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0;
  }
  return count;
}

BOOL CALLBACK CountWindow(HWND window, LPARAM count) {
  ++*reinterpret_cast<unsigned long*>(count);
  EnumChildWindows(window, CountWindow, count);
  return TRUE;
}

// Windows of this process, message-only ones included, where GetGuiResources does not answer.
unsigned long OwnWindows() {
  unsigned long count = 0;
  EnumThreadWindows(GetCurrentThreadId(), CountWindow, reinterpret_cast<LPARAM>(&count));
  for (HWND window = FindWindowExA(HWND_MESSAGE, nullptr, nullptr, nullptr); window != nullptr;
       window = FindWindowExA(HWND_MESSAGE, window, nullptr, nullptr)) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == GetCurrentProcessId()) ++count;
  }
  return count;
}

void WriteCounts() {
  const Settings& settings = TestSettings();
  if (settings.counts_path[0] == '\0') return;
  const HANDLE self = GetCurrentProcess();
  DWORD handles = 0;
  if (!GetProcessHandleCount(self, &handles) || handles == 0) handles = ListedHandles();
  DWORD gdi = GetGuiResources(self, GR_GDIOBJECTS);
  if (gdi == 0) gdi = IndexedGdiObjects();
  DWORD user = GetGuiResources(self, GR_USEROBJECTS);
  if (user == 0) user = OwnWindows();
  PROCESS_MEMORY_COUNTERS_EX memory = {};
  memory.cb = sizeof memory;
  GetProcessMemoryInfo(self, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory);
  // The commit charge: where the private-bytes field stays empty, the page-file use is it.
  const SIZE_T private_bytes =
      memory.PrivateUsage != 0 ? memory.PrivateUsage : memory.PagefileUsage;
  char line[256];
  wsprintfA(line, "%lu %ld %lu %lu %lu %lu %lu\n", g_heap.handler_calls, g_heap.live_blocks,
            static_cast<unsigned long>(g_heap.live_bytes), static_cast<unsigned long>(handles),
            static_cast<unsigned long>(gdi), static_cast<unsigned long>(user),
            static_cast<unsigned long>(private_bytes));
  const HANDLE file = CreateFileA(settings.counts_path, GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, line, static_cast<DWORD>(std::strlen(line)), &written, nullptr);
  CloseHandle(file);
}

// --- The handlers, each run in its scope ------------------------------------------------

class InScope {
 public:
  explicit InScope(Scope scope) : outer_(g_heap.scope) { g_heap.scope = scope; }
  ~InScope() { g_heap.scope = outer_; }

 private:
  Scope outer_;
};

// The banner's procedure, wrapped so that its first paint, where the picture is decoded,
// runs in a scope of its own.
WNDPROC g_banner_procedure = nullptr;
bool g_banner_painted = false;

LRESULT CALLBACK BannerForTest(HWND banner, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT) WriteLogLine("paint\n");
  if (message != WM_PAINT || g_banner_painted) {
    return CallWindowProcA(g_banner_procedure, banner, message, wparam, lparam);
  }
  g_banner_painted = true;
  InScope scope(kPaint);
  return CallWindowProcA(g_banner_procedure, banner, message, wparam, lparam);
}

// The current directory as the program has set it by now, exact whatever its characters.
void WriteCurrentDirectory() {
  wchar_t directory[MAX_PATH + 1] = {};
  const DWORD length = GetCurrentDirectoryW(MAX_PATH + 1, directory);
  char line[16 + 4 * (MAX_PATH + 1)] = "directory ";
  const int prefix = lstrlenA(line);
  const int written =
      length == 0 || length > MAX_PATH
          ? 0
          : WideCharToMultiByte(CP_UTF8, 0, directory, static_cast<int>(length), line + prefix,
                                static_cast<int>(sizeof line) - prefix - 2, nullptr, nullptr);
  lstrcpyA(line + prefix + written, "\n");
  WriteLogLine(line);
}

void OnCreatedForTest() {
  WriteCurrentDirectory();
  const HWND banner =
      FindWindowExA(quorvel::MainWindowHandle(), nullptr, quorvel::kBannerClassName, nullptr);
  if (banner != nullptr) {
    g_banner_procedure = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
        banner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BannerForTest)));
  }
  InScope scope(kCreated);
  const Settings& settings = TestSettings();
  if (!settings.skin_given) {
    quorvel::OnMainWindowCreated();
    return;
  }
  quorvel::ApplyBuiltInSkin(settings.skin_number);
  quorvel::EnableSkinAero();
}

void OnClickForTest() {
  {
    InScope scope(kClick);
    quorvel::OnAvatarButtonClicked();
  }
  ++g_heap.handler_calls;
  WriteCounts();
}

void OnFeedbackForTest(std::int32_t first, std::int32_t second) {
  {
    InScope scope(kFeedback);
    quorvel::OnBannerFeedback(first, second);
  }
  ++g_heap.handler_calls;
  WriteCounts();
}

}  // namespace

namespace quorvel {

MainWindowEvents ProgramMainWindowEvents() {
  return {OnCreatedForTest, OnClickForTest, OnFeedbackForTest};
}

void* RequestHeapBlock(std::size_t bytes) {
  const Settings& settings = TestSettings();
  const unsigned long overall = ++g_heap.requests[kAny];
  const Scope scope = g_heap.scope;
  const unsigned long in_scope = scope == kAny ? overall : ++g_heap.requests[scope];
  const unsigned long counted = settings.refuse_scope == kString ? 0
                                : settings.refuse_scope == kAny  ? overall
                                : settings.refuse_scope == scope ? in_scope
                                                                 : 0;
  const bool refuse = settings.refuse_at != 0 && counted == settings.refuse_at;
  if (settings.log_path[0] != '\0') {
    char line[128];
    wsprintfA(line, "heap %lu %s %lu %lu%s\n", overall, kScopeNames[scope], in_scope,
              static_cast<unsigned long>(bytes), refuse ? " refused" : "");
    WriteLogLine(line);
  }
  if (refuse) return nullptr;
  void* block = HeapAlloc(GetProcessHeap(), 0, bytes != 0 ? bytes : 1);
  if (block != nullptr) {
    ++g_heap.live_blocks;
    g_heap.live_bytes += static_cast<long long>(HeapSize(GetProcessHeap(), 0, block));
  }
  return block;
}

void ReturnHeapBlock(void* block) {
  if (block == nullptr) return;
  --g_heap.live_blocks;
  g_heap.live_bytes -= static_cast<long long>(HeapSize(GetProcessHeap(), 0, block));
  HeapFree(GetProcessHeap(), 0, block);
}

}  // namespace quorvel
