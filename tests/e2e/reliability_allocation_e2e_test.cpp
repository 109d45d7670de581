// Heap exhaustion end to end: the test build refuses the k-th heap request of start-up, of
// the banner's first paint (the picture's decoding, libjpeg's requests included), of a
// click or of a feedback request, for every k those take. Each time the box names the
// size that was refused and nothing else, the process ends with -1, and before it ends the
// library holds are given back and COM is ended, as the test build's log of those calls
// shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "reliability_support.h"
#include "trace_label.h"

namespace {

using namespace e2e;
using namespace reliability;

enum class Phase { kStartup, kFirstPaint, kClick, kFeedback };

const char* ScopeName(Phase phase) {
  switch (phase) {
    case Phase::kStartup: return "any";
    case Phase::kFirstPaint: return "paint";
    case Phase::kClick: return "click";
    case Phase::kFeedback: return "feedback";
  }
  return "";
}

struct HeapLine {
  unsigned long overall = 0, in_scope = 0, bytes = 0;
  std::string scope;
  bool refused = false;
};

bool ParseHeapLine(const std::string& line, HeapLine& heap) {
  char scope[16] = {}, refused[16] = {};
  const int fields = std::sscanf(line.c_str(), "heap %lu %15s %lu %lu %15s", &heap.overall,
                                 scope, &heap.in_scope, &heap.bytes, refused);
  if (fields < 4) return false;
  heap.scope = scope;
  heap.refused = fields == 5 && std::string(refused) == "refused";
  return true;
}

std::size_t HeapLinesOf(const std::vector<std::string>& log, const std::string& scope) {
  std::size_t count = 0;
  HeapLine heap;
  for (const std::string& line : log) {
    count += ParseHeapLine(line, heap) && (scope == "any" || heap.scope == scope);
  }
  return count;
}

// Brings the started program to the phase whose requests are counted: nothing for
// start-up and the first paint; a click or a feedback request once the window is up. Posted, because the
// handler does not return while the box is up.
void EnterPhase(Phase phase, HWND window) {
  if (phase == Phase::kClick) PostMessageA(Child(window, kButtonId), BM_CLICK, 0, 0);
  if (phase == Phase::kFeedback) {
    PostMessageA(Child(window, kBannerId), kFeedbackMessage, 0x1234, 0x5678);
  }
}

// The heap requests of each phase in a run that refuses nothing.
struct PhaseSizes {
  std::size_t startup = 0, first_paint = 0, click = 0, feedback = 0;
  std::vector<std::string> first_paint_crt;  // the C library's allocator asked in the paint
};

PhaseSizes MeasurePhases() {
  PhaseSizes sizes;
  BrowserRecord record;
  TempFolder folder("count");
  const std::string log = folder.File("log.txt");
  ScopedEnvironment log_setting("QUORVEL_TEST_LOG", log);
  Program program(ReliabilityBuild(), folder, "quorvel.exe");
  HWND window = program.WaitForMainWindow();
  if (window == nullptr) return sizes;
  Settle(window);
  const std::vector<std::string> started = ReadLines(log);
  sizes.startup = HeapLinesOf(started, "any");
  sizes.first_paint = HeapLinesOf(started, "paint");
  for (const std::string& line : started) {
    if (line.rfind("crt ", 0) == 0 && line.find(" paint ") != std::string::npos) {
      sizes.first_paint_crt.push_back(line);
    }
  }
  SendMessageA(Child(window, kButtonId), BM_CLICK, 0, 0);
  DWORD_PTR result = 0;
  SendMessageTimeoutA(Child(window, kBannerId), kFeedbackMessage, 1, 2, SMTO_NORMAL, 20000,
                      &result);
  record.WaitForBytes(1);
  const std::vector<std::string> lines = ReadLines(log);
  sizes.click = HeapLinesOf(lines, "click");
  sizes.feedback = HeapLinesOf(lines, "feedback");
  PostMessageA(window, WM_CLOSE, 0, 0);
  program.WaitForExit();
  return sizes;
}

struct Outcome {
  bool box_shown = false;
  std::string box_text;
  DWORD exit_code = STILL_ACTIVE;
  std::vector<std::string> log;
};

// Runs the test build with the refusal ("<scope>:<k>") and brings it to the phase.
Outcome RunRefusing(Phase phase, const std::string& refusal) {
  Outcome outcome;
  TempFolder folder("refuse");
  const std::string log = folder.File("log.txt");
  ScopedEnvironment refuse("QUORVEL_TEST_REFUSE", refusal);
  ScopedEnvironment log_setting("QUORVEL_TEST_LOG", log);
  Program program(ReliabilityBuild(), folder, "quorvel.exe");
  if (phase == Phase::kClick || phase == Phase::kFeedback) {
    HWND window = program.WaitForMainWindow();
    if (window == nullptr) return outcome;
    EnterPhase(phase, window);
  }
  HWND box = program.WaitForMessageBox();
  if (box != nullptr) {
    outcome.box_shown = true;
    outcome.box_text = MessageBoxText(box);
    PressOk(box);
  }
  outcome.exit_code = program.WaitForExit();
  outcome.log = ReadLines(log);
  return outcome;
}

// What the log says about the end: every library hold taken before the refusal is given
// back after it, then COM is ended once; nothing of either happens before. Empty when so.
std::string ShutdownProblems(const std::vector<std::string>& log) {
  std::map<std::string, int> holds;
  bool refused = false, com_started = false, com_ended = false;
  std::string problems;
  for (const std::string& line : log) {
    char handle[32] = {};
    const std::string mark = " refused";
    if (line.size() > mark.size() &&
        line.compare(line.size() - mark.size(), mark.size(), mark) == 0) {
      refused = true;
    } else if (std::sscanf(line.c_str(), "load %31s", handle) == 1) {
      if (refused) problems += "a library was loaded after the refusal; ";
      ++holds[handle];
    } else if (std::sscanf(line.c_str(), "free %31s", handle) == 1) {
      if (--holds[handle] < 0) problems += "a library was released more often than loaded; ";
      if (com_ended) problems += "a library was released after COM ended; ";
    } else if (line.rfind("ole-initialize", 0) == 0) {
      com_started = true;
    } else if (line == "ole-uninitialize") {
      if (!refused) problems += "COM ended before the refusal; ";
      if (com_ended) problems += "COM ended twice; ";
      com_ended = true;
    }
  }
  for (const auto& [handle, count] : holds) {
    if (count != 0) problems += "library " + handle + " still held; ";
  }
  // COM is started before the first heap request, so its start is always in the log.
  if (!com_started) problems += "the start of COM was not seen; ";
  if (com_started && !com_ended) problems += "COM was not ended; ";
  return problems;
}

// Checks one refused request; returns false once a failure was recorded, so that a sweep
// can stop early instead of timing out on every later k.
bool ExpectOrderlyEnd(Phase phase, unsigned long k) {
  QUORVEL_TRACE(std::string(ScopeName(phase)) + " request " + std::to_string(k));
  const Outcome outcome = RunRefusing(phase, ScopeName(phase) + (":" + std::to_string(k)));
  HeapLine refused;
  for (const std::string& line : outcome.log) {
    HeapLine heap;
    if (ParseHeapLine(line, heap) && heap.refused) refused = heap;
  }
  EXPECT_TRUE(refused.refused) << "the request was never made";
  if (phase == Phase::kStartup) {
    EXPECT_EQ(refused.overall, k);
  } else {
    EXPECT_EQ(refused.scope, ScopeName(phase));
    EXPECT_EQ(refused.in_scope, k);
  }
  EXPECT_TRUE(outcome.box_shown) << "no box";
  EXPECT_EQ(outcome.box_text, std::string(kFatalFirstLines) + "Allocating " +
                                  std::to_string(refused.bytes) + " bytes failed.");
  EXPECT_EQ(outcome.exit_code, kFatalExitCode);
  EXPECT_EQ(ShutdownProblems(outcome.log), "");
  if (phase != Phase::kStartup) {
    // The window is skinned by then, so there are holds to give back.
    std::size_t loads = 0;
    for (const std::string& line : outcome.log) loads += line.rfind("load ", 0) == 0;
    EXPECT_GT(loads, 0u) << "no library load was seen";
  }
  std::printf("  %s %lu: %lu bytes (%s %lu), exit %08lx\n", ScopeName(phase), k, refused.bytes,
              refused.scope.c_str(), refused.in_scope, outcome.exit_code);
  return !::testing::Test::HasFailure();
}

// Every k the phase takes, in order; the counts are small (about fifteen for start-up,
// a handful for a click), so no request is left out.
void SweepPhase(Phase phase, std::size_t count) {
  ASSERT_GT(count, 0u) << "the phase made no heap request";
  std::printf("refusing each of the %zu requests of %s\n", count, ScopeName(phase));
  for (unsigned long k = 1; k <= count; ++k) {
    if (!ExpectOrderlyEnd(phase, k)) return;
  }
}

TEST(AllocationFailureTest, EveryRequestOfStartUp) {
  SweepPhase(Phase::kStartup, MeasurePhases().startup);
}

// The first paint decodes the banner; libjpeg's memory comes from the program's heap too,
// so a refusal inside the decoder ends in the box like any other, instead of dropping the
// picture.
TEST(AllocationFailureTest, EveryRequestOfTheFirstPaint) {
  const PhaseSizes sizes = MeasurePhases();
  std::string crt;
  for (const std::string& line : sizes.first_paint_crt) crt += line + "; ";
  EXPECT_EQ(crt, "") << "the first paint asked the C library's allocator";
  SweepPhase(Phase::kFirstPaint, sizes.first_paint);
}

TEST(AllocationFailureTest, EveryRequestOfAClick) {
  SweepPhase(Phase::kClick, MeasurePhases().click);
}

TEST(AllocationFailureTest, EveryRequestOfAFeedbackRequest) {
  SweepPhase(Phase::kFeedback, MeasurePhases().feedback);
}


// The command line's automation string comes from the system's allocator, not the
// program's; when that refuses, the same box names the size asked for: two bytes for each
// character and for the terminating one.
TEST(AllocationFailureTest, RefusedAutomationStringOfAClickAndOfAFeedbackRequest) {
  const std::string prefix = "rundll32.exe url.dll,FileProtocolHandler ";
  const struct {
    Phase phase;
    std::string address;
  } cases[] = {{Phase::kClick, AvatarAddress("57319")}, {Phase::kFeedback, QUORVEL_HOME_PAGE}};
  for (const auto& c : cases) {
    QUORVEL_TRACE(ScopeName(c.phase));
    const Outcome outcome = RunRefusing(c.phase, "string:1");
    const std::size_t bytes = (prefix.size() + c.address.size() + 1) * 2;
    EXPECT_TRUE(outcome.box_shown);
    EXPECT_EQ(outcome.box_text, std::string(kFatalFirstLines) + "Allocating " +
                                    std::to_string(bytes) + " bytes failed.");
    EXPECT_EQ(outcome.exit_code, kFatalExitCode);
    EXPECT_EQ(ShutdownProblems(outcome.log), "");
  }
}

}  // namespace
