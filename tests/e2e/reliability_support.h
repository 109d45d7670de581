// Helpers of the reliability tests, on top of the end-to-end ones: the stand-in browser's
// record, pasting into the number box, the counts a run is held to, and the test build
// whose heap can refuse a request (reliability_program_win32.cpp).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "e2e_support.h"

namespace reliability {

constexpr UINT kFeedbackMessage = 0x8075;
extern const char kFatalFirstLines[];  // "A run-time error has occurred.\r\n\r\n"

std::string ReliabilityBuild();  // quorvel_reliability.exe

// A count from the environment (the soak script sets the full ones), else the fallback.
unsigned long CountSetting(const char* name, unsigned long fallback);

// The file's size without opening it, so that a writer needing sole access is not kept out.
unsigned long long FileSize(const std::string& path);

// The whole text of a window of another process, however long; waits for an answer up to
// the timeout.
std::string FullWindowText(HWND window, DWORD timeout_ms = 20000);
// Puts the ANSI text on the clipboard and pastes it over the box's whole content.
bool PasteText(HWND box, const std::string& ansi, DWORD timeout_ms = 60000);
// What a text of the ANSI code page becomes after a trip through UTF-16 and back.
std::string AnsiRoundTrip(const std::string& ansi);

// Waits until no process of an opening (the URL-protocol handler's rundll32, the stand-in
// browser, the system's crash handler) is left; false on timeout.
bool WaitForHelpersToEnd(DWORD timeout_ms);

// The stand-in browser's record of one test: the addresses it was started with, one a line.
class BrowserRecord {
 public:
  BrowserRecord();
  ~BrowserRecord();
  BrowserRecord(const BrowserRecord&) = delete;
  BrowserRecord& operator=(const BrowserRecord&) = delete;
  const std::string& path() const { return path_; }
  std::vector<std::string> Lines() const { return e2e::ReadLines(path_); }
  // Waits until the record holds at least this many bytes; false on timeout.
  bool WaitForBytes(unsigned long long bytes, DWORD timeout_ms = 30000) const;
  unsigned long long Bytes() const { return FileSize(path_); }

 private:
  e2e::TempFolder folder_{"record"};
  std::string path_;
};

// One line of the test build's counts (QUORVEL_TEST_COUNTS).
struct Counts {
  unsigned long handler_calls = 0;
  long live_blocks = 0;
  unsigned long live_bytes = 0;
  unsigned long handles = 0, gdi = 0, user = 0;
  unsigned long private_bytes = 0;
};
bool ReadCounts(const std::string& path, Counts& counts);
std::string Describe(const Counts& counts);

}  // namespace reliability
