// QUORVEL_TRACE(what): SCOPED_TRACE for the Windows test programs. GoogleTest keeps its
// traces per thread, and on Windows that starts a watcher thread for each thread that
// traces, which waits on it until the process ends; Wine 8 now and then crashes ending a
// process with such a thread in its wait (docs/windows-behaviour.md). These labels live in
// one list of the program instead, printed under each failure while they are in scope;
// the tests' own threads assert one at a time.
#pragma once

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace quorvel::test_support {

class TraceLabel {
 public:
  template <typename T>
  TraceLabel(const char* file, int line, const T& what) {
    static const bool printing = AddPrinter();
    (void)printing;
    ::testing::Message text;
    text << file << ":" << line << ": " << what;
    Labels().push_back(text.GetString());
  }
  ~TraceLabel() { Labels().pop_back(); }
  TraceLabel(const TraceLabel&) = delete;
  TraceLabel& operator=(const TraceLabel&) = delete;

 private:
  class Printer : public ::testing::EmptyTestEventListener {
    void OnTestPartResult(const ::testing::TestPartResult& result) override {
      if (!result.failed() || Labels().empty()) return;
      std::cout << "Trace (innermost first):\n";
      for (auto label = Labels().rbegin(); label != Labels().rend(); ++label) {
        std::cout << "  " << *label << "\n";
      }
      std::cout.flush();
    }
  };
  static std::vector<std::string>& Labels() {
    static std::vector<std::string> labels;
    return labels;
  }
  static bool AddPrinter() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new Printer);
    return true;
  }
};

}  // namespace quorvel::test_support

#define QUORVEL_TRACE_NAME_(line) quorvel_trace_label_##line
#define QUORVEL_TRACE_NAME(line) QUORVEL_TRACE_NAME_(line)
#define QUORVEL_TRACE(what) \
  ::quorvel::test_support::TraceLabel QUORVEL_TRACE_NAME(__LINE__)(__FILE__, __LINE__, (what))
