// Summaries of repeated measurements: the median and the spread around it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace bench {

struct Summary {
  std::size_t count = 0;
  double min = 0, p25 = 0, median = 0, p75 = 0, max = 0;
};

// Quantile q (0 to 1) of sorted values, interpolating linearly between neighbours.
inline double Quantile(const std::vector<double>& sorted, double q) {
  if (sorted.empty()) return 0;
  const double at = q * static_cast<double>(sorted.size() - 1);
  const auto below = static_cast<std::size_t>(at);
  const std::size_t above = std::min(below + 1, sorted.size() - 1);
  return sorted[below] + (sorted[above] - sorted[below]) * (at - static_cast<double>(below));
}

inline Summary Summarize(std::vector<double> values) {
  Summary s;
  if (values.empty()) return s;
  std::sort(values.begin(), values.end());
  s.count = values.size();
  s.min = values.front();
  s.p25 = Quantile(values, 0.25);
  s.median = Quantile(values, 0.5);
  s.p75 = Quantile(values, 0.75);
  s.max = values.back();
  return s;
}

}  // namespace bench
