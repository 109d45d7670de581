// What the drivers write: Markdown rows of summaries and of targets, and their options.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/stats.h"

namespace bench {

struct Report {
  std::string text, targets;

  void Line(const std::string& line) { text += line + "\n"; }
  // One measure of one subject: n, median, min, p25, p75, max, then a last cell.
  void Row(const std::string& what, const std::string& subject, const std::vector<double>& values,
           const std::string& last = "") {
    const Summary s = Summarize(values);
    char row[512];
    std::snprintf(row, sizeof row, "| %s | %s | %zu | %.2f | %.2f | %.2f | %.2f | %.2f | %s |",
                  what.c_str(), subject.c_str(), s.count, s.median, s.min, s.p25, s.p75, s.max,
                  last.c_str());
    Line(row);
  }
  void Target(const std::string& what, double measured, double limit, const char* unit) {
    const bool pass = measured <= limit;
    char row[512];
    std::snprintf(row, sizeof row, "| %s | %.2f%s | at most %.2f%s | %s |", what.c_str(), measured,
                  unit, limit, unit, pass ? "pass" : "**FAIL**");
    targets += std::string(row) + "\n";
  }
  // A figure shown beside the targets, judged by none.
  void Reference(const std::string& what, double measured, const char* unit) {
    char row[512];
    std::snprintf(row, sizeof row, "| %s | %.2f%s | (reference) | - |", what.c_str(), measured,
                  unit);
    targets += std::string(row) + "\n";
  }
};

inline void SaveText(const std::string& path, const std::string& text) {
  if (path.empty()) return;
  if (FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
}

// The value after option `name`, or the fallback.
inline const char* Argument(int argc, char** argv, const char* name, const char* fallback) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], name) == 0) return argv[i + 1];
  }
  return fallback;
}

}  // namespace bench
