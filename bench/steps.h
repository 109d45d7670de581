// The steps a phases tool writes, one "step<TAB>ms[<TAB>working set KiB<TAB>private KiB
// added]" line each, gathered over its runs and written out as a Markdown table.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bench/stats.h"

namespace bench {

// Per step: milliseconds and, for the start-up steps, what it added to the working set and
// to the private bytes (KiB).
struct StepFigures {
  std::vector<double> ms, working_set, private_bytes;
};
using StepTable = std::vector<std::pair<std::string, StepFigures>>;

inline void AddSteps(StepTable& table, const std::string& file_name) {
  FILE* file = std::fopen(file_name.c_str(), "rb");
  if (file == nullptr) return;
  char line[512];
  while (std::fgets(line, sizeof line, file) != nullptr) {
    char* field = std::strchr(line, '\t');
    if (field == nullptr) continue;
    *field++ = '\0';
    auto step = std::find_if(table.begin(), table.end(), [&](const auto& s) { return s.first == line; });
    if (step == table.end()) step = table.insert(table.end(), {line, {}});
    double ms = 0, working_set = 0, private_bytes = 0;
    const int fields = std::sscanf(field, "%lf %lf %lf", &ms, &working_set, &private_bytes);
    step->second.ms.push_back(ms);
    if (fields == 3) {
      step->second.working_set.push_back(working_set);
      step->second.private_bytes.push_back(private_bytes);
    }
  }
  std::fclose(file);
}

// The memory columns only when some step has them.
inline std::string StepsMarkdown(const StepTable& table) {
  const bool memory_known = std::any_of(table.begin(), table.end(), [](const auto& step) {
    return !step.second.working_set.empty();
  });
  std::string text =
      memory_known
          ? "| step | n | median (ms) | p25 | p75 | working set added (KiB, median) | private "
            "bytes added (KiB, median) |\n|---|---|---|---|---|---|---|\n"
          : "| step | n | median (ms) | p25 | p75 |\n|---|---|---|---|---|\n";
  for (const auto& [name, figures] : table) {
    const Summary s = Summarize(figures.ms);
    char memory[128] = "|";
    if (memory_known) std::snprintf(memory, sizeof memory, "| | |");
    if (!figures.working_set.empty()) {
      std::snprintf(memory, sizeof memory, "| %.0f | %.0f |",
                    Summarize(figures.working_set).median,
                    Summarize(figures.private_bytes).median);
    }
    char row[640];
    std::snprintf(row, sizeof row, "| %s | %zu | %.2f | %.2f | %.2f %s\n", name.c_str(), s.count,
                  s.median, s.p25, s.p75, memory);
    text += row;
  }
  return text;
}

}  // namespace bench
