// Long use end to end: feedback requests from another process with random arguments,
// clicks and feedback requests by the thousand in one run, and many starts in one folder.
// The regular run uses counts that fit the test command's time; scripts/soak.sh sets the
// full ones through the QUORVEL_SOAK_* variables.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "reliability_support.h"
#include "trace_label.h"

namespace {

using namespace e2e;
using namespace reliability;

const std::string kHomePage = QUORVEL_HOME_PAGE;

// Openings under way at once: each starts two processes, which Wine serves one by one;
// more at a time only queue up there.
constexpr unsigned long long kOpeningsUnderWay = 4;

// What may grow between the end of the warm-up and the end of the run. A leak of one
// object or one small block per request grows by the number of requests (hundreds at
// least), so these bounds, far below that, separate a leak from the system's own noise
// (COM's and the shell's caches, the heap's growth in whole pages).
struct Tolerance {
  long live_blocks = 0;  // the program's own heap: every request frees what it took
  unsigned long handles = 8, gdi = 4, user = 4;
  unsigned long private_bytes = 256 * 1024;
};

class LongUseTest : public ::testing::Test {
 protected:
  void Start() {
    program_ = std::make_unique<Program>(ReliabilityBuild(), folder_, "quorvel.exe");
    window_ = program_->WaitForMainWindow();
    ASSERT_NE(window_, nullptr);
    banner_ = Child(window_, kBannerId);
    button_ = Child(window_, kButtonId);
  }

  // One feedback request, answered synchronously; true when answered 0.
  bool Feedback(WPARAM first, LPARAM second) {
    DWORD_PTR result = 99;
    return SendMessageTimeoutA(banner_, kFeedbackMessage, first, second, SMTO_NORMAL, 30000,
                               &result) != 0 &&
           result == 0;
  }
  bool Click() {
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(button_, BM_CLICK, 0, 0, SMTO_NORMAL, 30000, &result) != 0;
  }
  // Lets at most kOpeningsUnderWay of the openings so far be unrecorded.
  bool Pace(unsigned long long expected_bytes, unsigned long long line_bytes) {
    const unsigned long long allowed = kOpeningsUnderWay * line_bytes;
    return record_.WaitForBytes(expected_bytes > allowed ? expected_bytes - allowed : 0, 60000);
  }
  Counts Now() {
    Counts counts;
    EXPECT_TRUE(ReadCounts(counts_, counts)) << "the test build wrote no counts";
    return counts;
  }
  void ExpectFlat(const Counts& before, const Counts& after) {
    const Tolerance limit;
    std::printf("before: %s\nafter:  %s\n", Describe(before).c_str(), Describe(after).c_str());
    EXPECT_LE(after.live_blocks - before.live_blocks, limit.live_blocks);
    EXPECT_LE(after.handles, before.handles + limit.handles);
    EXPECT_LE(after.gdi, before.gdi + limit.gdi);
    EXPECT_LE(after.user, before.user + limit.user);
    EXPECT_LE(after.private_bytes, before.private_bytes + limit.private_bytes);
  }

  BrowserRecord record_;
  TempFolder folder_{"long"};
  std::string counts_ = folder_.File("counts.txt");
  ScopedEnvironment counts_setting_{"QUORVEL_TEST_COUNTS", counts_};
  std::unique_ptr<Program> program_;
  HWND window_ = nullptr, banner_ = nullptr, button_ = nullptr;
};

// Each request is answered 0 and opens the home page once, whatever its arguments. Each
// opening starts two processes (70 to 250 ms under Wine, with the machine's load), so the
// regular run sends 200, enough for a leak of anything per request to stand out; the soak
// run sends 10,000.
TEST_F(LongUseTest, FeedbackRequestsWithRandomArgumentsEachOpenTheHomePage) {
  Start();
  const unsigned long count = CountSetting("QUORVEL_SOAK_FEEDBACK_REQUESTS", 200);
  const unsigned seed = 20240611;
  std::mt19937 random(seed);
  const unsigned long long line = kHomePage.size() + 1;
  const unsigned long warm_up = count < 50 ? count / 5 : 10;
  Counts after_warm_up;
  unsigned long answered = 0;
  for (unsigned long i = 1; i <= count; ++i) {
    const auto first = static_cast<WPARAM>(random());
    const auto second = static_cast<LPARAM>(random());
    if (Feedback(first, second)) {
      ++answered;
    } else {
      ADD_FAILURE() << "request " << i << " (" << first << ", " << second
                    << ") was not answered 0";
      break;
    }
    ASSERT_TRUE(Pace(i * line, line)) << "openings stopped arriving at request " << i;
    if (i == warm_up) after_warm_up = Now();
  }
  ASSERT_TRUE(record_.WaitForBytes(count * line, 120000));
  EXPECT_TRUE(WaitForHelpersToEnd(60000));
  const std::vector<std::string> opened = record_.Lines();
  EXPECT_EQ(answered, count) << "seed " << seed;
  EXPECT_EQ(opened.size(), count);
  std::size_t home = 0;
  for (const std::string& address : opened) home += address == kHomePage;
  EXPECT_EQ(home, count);
  ExpectFlat(after_warm_up, Now());
}

// Clicks and feedback requests, taking turns, in one run: what the process holds stays
// flat. A round of both takes 0.2 to 0.4 s under Wine: the regular run makes 100 of each;
// the soak run 1,000 of each.
TEST_F(LongUseTest, ClicksAndFeedbackRequestsLeaveNothingBehind) {
  Start();
  const unsigned long count = CountSetting("QUORVEL_SOAK_LONG_USE_REQUESTS", 100);
  const std::string avatar = AvatarAddress("57319");
  const unsigned long long pair = (avatar.size() + 1) + (kHomePage.size() + 1);
  const unsigned long warm_up = count < 50 ? count / 5 : 10;
  Counts after_warm_up;
  std::vector<Counts> samples;
  for (unsigned long i = 1; i <= count; ++i) {
    ASSERT_TRUE(Click()) << "click " << i << " did not return";
    ASSERT_TRUE(Feedback(i, -static_cast<LPARAM>(i))) << "request " << i;
    ASSERT_TRUE(Pace(i * pair, pair / 2)) << "openings stopped arriving at round " << i;
    if (i == warm_up) after_warm_up = Now();
    if (i % (count / 4 == 0 ? 1 : count / 4) == 0) samples.push_back(Now());
  }
  ASSERT_TRUE(record_.WaitForBytes(count * pair, 120000));
  EXPECT_TRUE(WaitForHelpersToEnd(60000));
  const Counts last = Now();
  for (const Counts& sample : samples) std::printf("sample: %s\n", Describe(sample).c_str());
  EXPECT_EQ(last.handler_calls, 2 * count);
  const std::vector<std::string> opened = record_.Lines();
  EXPECT_EQ(opened.size(), 2 * count);
  std::size_t expected = 0;
  for (const std::string& address : opened) expected += address == avatar || address == kHomePage;
  EXPECT_EQ(expected, 2 * count);
  ExpectFlat(after_warm_up, last);
  PostMessageA(window_, WM_CLOSE, 0, 0);
  EXPECT_EQ(program_->WaitForExit(), 0u);
}

struct LibraryFacts {
  std::vector<unsigned char> bytes;
  FILETIME created = {}, written = {};
  DWORD index_high = 0, index_low = 0;
  bool found = false;
};

LibraryFacts FactsOf(const std::string& path) {
  LibraryFacts facts;
  facts.bytes = ReadFileBytes(path);
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return facts;
  BY_HANDLE_FILE_INFORMATION info = {};
  facts.found = GetFileInformationByHandle(file, &info) != FALSE;
  facts.created = info.ftCreationTime;
  facts.written = info.ftLastWriteTime;
  facts.index_high = info.nFileIndexHigh;
  facts.index_low = info.nFileIndexLow;
  CloseHandle(file);
  return facts;
}

bool SameTime(const FILETIME& a, const FILETIME& b) {
  return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// Starts and closes in one folder: each ends with 0, and the library written by the first
// start is the same file afterwards, untouched: same content, same file, same times, where
// the last-write time was set to a mark that any writing would replace. A start and close
// takes two to three seconds under Wine: the regular run makes 15; the soak run 100.
TEST(RestartTest, ManyStartsInOneFolderWriteTheLibraryOnce) {
  const unsigned long starts = CountSetting("QUORVEL_SOAK_RESTARTS", 15);
  TempFolder folder("restart");
  const std::string exe = folder.File("quorvel.exe");
  ASSERT_TRUE(CopyFileA(ProgramPath().c_str(), exe.c_str(), FALSE));
  const std::string library = folder.File("SkinH_EL.dll");
  const std::vector<unsigned char> image = ReadFileBytes(WindowsPath(QUORVEL_SKIN_LIBRARY));
  ASSERT_FALSE(image.empty());
  LibraryFacts first;
  const FILETIME mark = {0x5D2B4000, 0x01BFFB7D};  // 1 January 2000
  unsigned long clean = 0;
  for (unsigned long start = 1; start <= starts; ++start) {
    QUORVEL_TRACE(start);
    Program program(exe);
    HWND window = program.WaitForMainWindow();
    ASSERT_NE(window, nullptr) << "no window";
    PostMessageA(window, WM_CLOSE, 0, 0);
    const DWORD code = program.WaitForExit();
    EXPECT_EQ(code, 0u);
    if (start == 1) {
      first = FactsOf(library);
      ASSERT_TRUE(first.found);
      ASSERT_EQ(first.bytes, image);
      const HANDLE file = CreateFileA(library.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(file, INVALID_HANDLE_VALUE);
      ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &mark));
      CloseHandle(file);
      // Read again: where the system keeps no creation time, the change time stands in.
      first = FactsOf(library);
      ASSERT_TRUE(SameTime(first.written, mark));
      continue;
    }
    const LibraryFacts now = FactsOf(library);
    EXPECT_EQ(now.bytes, image);
    EXPECT_TRUE(SameTime(now.created, first.created)) << "the library was made anew";
    EXPECT_TRUE(SameTime(now.written, first.written)) << "the library was written again";
    EXPECT_EQ(now.index_high, first.index_high);
    EXPECT_EQ(now.index_low, first.index_low);
    clean += code == 0 && now.bytes == image && SameTime(now.written, mark);
    if (::testing::Test::HasFailure()) break;
  }
  std::printf("%lu starts, the library untouched after each of the %lu later ones\n", starts,
              clean);
}

}  // namespace
