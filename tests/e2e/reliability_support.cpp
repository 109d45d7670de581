#include "reliability_support.h"

#include <gtest/gtest.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>

namespace reliability {

using namespace e2e;

const char kFatalFirstLines[] = "A run-time error has occurred.\r\n\r\n";

namespace {

// Makes the stand-in browser the http protocol's handler for the test run, and has Wine end
// a crashing helper without a dialog that would wait for a click; puts both back afterwards.
class TestSystem : public ::testing::Environment {
 public:
  void SetUp() override {
    RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\WineDbg", 0, nullptr, 0,
                    KEY_ALL_ACCESS, nullptr, &debugger_key_, nullptr);
    DWORD size = sizeof old_crash_dialog_;
    had_crash_dialog_ = RegQueryValueExA(debugger_key_, "ShowCrashDialog", nullptr, nullptr,
                                         reinterpret_cast<BYTE*>(&old_crash_dialog_),
                                         &size) == ERROR_SUCCESS;
    const DWORD off = 0;
    RegSetValueExA(debugger_key_, "ShowCrashDialog", 0, REG_DWORD,
                   reinterpret_cast<const BYTE*>(&off), sizeof off);

    recorder_.Install();
  }
  void TearDown() override {
    recorder_.Restore();
    if (had_crash_dialog_) {
      RegSetValueExA(debugger_key_, "ShowCrashDialog", 0, REG_DWORD,
                     reinterpret_cast<const BYTE*>(&old_crash_dialog_), sizeof old_crash_dialog_);
    } else {
      RegDeleteValueA(debugger_key_, "ShowCrashDialog");
    }
    RegCloseKey(debugger_key_);
  }

 private:
  RecorderRegistration recorder_;
  HKEY debugger_key_ = nullptr;
  bool had_crash_dialog_ = false;
  DWORD old_crash_dialog_ = 0;
};

const ::testing::Environment* const kTestSystem =
    ::testing::AddGlobalTestEnvironment(new TestSystem);

bool HelperRunning() {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  bool found = false;
  for (BOOL more = Process32First(snapshot, &entry); more && !found;
       more = Process32Next(snapshot, &entry)) {
    for (const char* name : {"rundll32.exe", "url_recorder.exe", "winedbg.exe"}) {
      found = found || lstrcmpiA(entry.szExeFile, name) == 0;
    }
  }
  CloseHandle(snapshot);
  return found;
}

}  // namespace

std::string ReliabilityBuild() { return TestBuildPath("quorvel_reliability.exe"); }

unsigned long CountSetting(const char* name, unsigned long fallback) {
  char value[32] = {};
  if (GetEnvironmentVariableA(name, value, sizeof value) == 0) return fallback;
  const unsigned long count = std::strtoul(value, nullptr, 10);
  return count != 0 ? count : fallback;
}

unsigned long long FileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::string FullWindowText(HWND window, DWORD timeout_ms) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, timeout_ms, &length)) {
    return "<no answer>";
  }
  std::string text(length + 1, '\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                      SMTO_NORMAL, timeout_ms, &copied);
  text.resize(copied);
  return text;
}

bool PasteText(HWND box, const std::string& ansi, DWORD timeout_ms) {
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, ansi.size() + 1);
  if (memory == nullptr) {
    CloseClipboard();
    return false;
  }
  char* bytes = static_cast<char*>(GlobalLock(memory));
  memcpy(bytes, ansi.c_str(), ansi.size() + 1);
  GlobalUnlock(memory);
  const bool placed = SetClipboardData(CF_TEXT, memory) != nullptr;
  CloseClipboard();
  if (!placed) return false;
  DWORD_PTR result = 0;
  SendMessageTimeoutA(box, EM_SETSEL, 0, -1, SMTO_NORMAL, 20000, &result);
  return SendMessageTimeoutA(box, WM_PASTE, 0, 0, SMTO_NORMAL, timeout_ms, &result) != 0;
}

std::string AnsiRoundTrip(const std::string& ansi) {
  return MultiByteFromWide(WideFromAnsi(ansi), CP_ACP);
}

bool WaitForHelpersToEnd(DWORD timeout_ms) {
  return WaitUntil([] { return !HelperRunning(); }, timeout_ms);
}

BrowserRecord::BrowserRecord() : path_(folder_.File("opened.txt")) {
  SetEnvironmentVariableA("QUORVEL_URL_LOG", path_.c_str());
}

BrowserRecord::~BrowserRecord() { SetEnvironmentVariableA("QUORVEL_URL_LOG", nullptr); }

bool BrowserRecord::WaitForBytes(unsigned long long bytes, DWORD timeout_ms) const {
  return WaitUntil([&] { return Bytes() >= bytes; }, timeout_ms);
}

bool ReadCounts(const std::string& path, Counts& c) {
  const std::vector<std::string> lines = ReadLines(path);
  if (lines.empty()) return false;
  return std::sscanf(lines.back().c_str(), "%lu %ld %lu %lu %lu %lu %lu", &c.handler_calls,
                     &c.live_blocks, &c.live_bytes, &c.handles, &c.gdi, &c.user,
                     &c.private_bytes) == 7;
}

std::string Describe(const Counts& c) {
  char text[256];
  std::snprintf(text, sizeof text,
                "after %lu requests: %ld live blocks (%lu bytes), %lu handles, %lu GDI, "
                "%lu USER, %lu private bytes",
                c.handler_calls, c.live_blocks, c.live_bytes, c.handles, c.gdi, c.user,
                c.private_bytes);
  return text;
}

}  // namespace reliability
