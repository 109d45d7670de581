// Micro-benchmarks of the portable pieces whose cost grows with their input: the two
// address compositions over texts of 10 B to 1 MB (which must stay linear: each is measured
// beside a plain copy of the same text), the path split
// and the name suffix. Prints Google Benchmark's own table, then a Markdown summary:
//   bench_micro [benchmark flags] [--markdown=<file>] [--targets=<file>]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "links/addresses.h"
#include "shell/path_split.h"
#include "shell/start_signal.h"
#include "shell/text.h"

namespace {

constexpr int kRepetitions = 5;

// A text of n bytes shaped like what the piece sees: digits for a number, an address.
std::string Digits(std::size_t n) {
  std::string text(n, '0');
  for (std::size_t i = 0; i < n; ++i) text[i] = static_cast<char>('0' + (i * 7 + 5) % 10);
  return text;
}

std::string Address(std::size_t n) {
  std::string text = quorvel::ComposeAvatarAddress(quorvel::kAvatarHost, "57319");
  while (text.size() < n) text += text;
  text.resize(n);
  return text;
}

struct Composition {
  const char* name;
  std::string (*input)(std::size_t);
  quorvel::Text (*compose)(std::string_view);
  // The floor measured with it: a plain copy of the same input, which the cache slows down
  // from one size to the next as much as it does the composition. None for a floor itself.
  const char* floor;
};

// One allocation and one copy of the text: the least the command line has to do.
quorvel::Text Copy(std::string_view text) { return quorvel::Text(text); }

// The avatar's address holds the number four times: one allocation and four copies of it
// are the same bytes written.
quorvel::Text CopyFourTimes(std::string_view text) {
  quorvel::Text copies;
  copies.reserve(4 * text.size());
  for (int i = 0; i < 4; ++i) copies.append(text);
  return copies;
}

constexpr const char* kDigitsCopy = "Four copies of the digits (floor)";
constexpr const char* kAddressCopy = "Copy of the address (floor)";

const Composition kCompositions[] = {
    {"ComposeAvatarAddress", Digits,
     [](std::string_view text) { return quorvel::ComposeAvatarAddress(quorvel::kAvatarHost, text); },
     kDigitsCopy},
    {kDigitsCopy, Digits, CopyFourTimes, nullptr},
    {"ComposeOpenerCommandLine", Address, quorvel::ComposeOpenerCommandLine, kAddressCopy},
    {kAddressCopy, Address, Copy, nullptr},
};

constexpr std::size_t kTextSizes[] = {10, 1024, 100 * 1024, 1024 * 1024};

void RunComposition(benchmark::State& state, const Composition* composition, std::size_t size) {
  const std::string text = composition->input(size);
  for (auto _ : state) {
    quorvel::Text result = composition->compose(text);
    benchmark::DoNotOptimize(result.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

// Paths as GetModuleFileName gives them, up to the 259 bytes the buffer keeps; the GBK one
// has trail bytes of value 0x5C that must not count as separators.
struct NamedText {
  const char* label;
  std::string text;
};

std::string Repeat(const std::string& piece, std::size_t up_to) {
  std::string text;
  while (text.size() + piece.size() <= up_to) text += piece;
  return text;
}

const std::vector<NamedText>& Paths() {
  static const std::vector<NamedText> paths = {
      {"short ASCII", "C:\\Tools\\quorvel.exe"},
      {"259 B ASCII", Repeat("C:\\folder", 246) + "\\quorvel.exe"},
      {"259 B GBK, 0x5C trails", Repeat("\\\x95\x5C\x95\x5C", 247) + "\\quorvel.exe"},
  };
  return paths;
}

const std::vector<NamedText>& Names() {
  static const std::vector<NamedText> names = {
      {"quorvel.exe", "quorvel.exe"},
      {"QUORVEL.TMP", "QUORVEL.TMP"},
      {"GBK name", "\xB1\xEA\xC7\xA9.tmp"},
      {"255 B name", Repeat("quorvel", 251) + ".tmp"},
  };
  return names;
}

void RunSplit(benchmark::State& state, const NamedText* path) {
  for (auto _ : state) {
    quorvel::ExecutablePath split = quorvel::SplitExecutablePath(path->text, quorvel::IsLeadByte936);
    benchmark::DoNotOptimize(split.executable_name.data());
    benchmark::DoNotOptimize(split.run_directory.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * path->text.size()));
}

void RunSuffix(benchmark::State& state, const NamedText* name) {
  for (auto _ : state) {
    quorvel::Text suffix = quorvel::NameSuffix(name->text);
    benchmark::DoNotOptimize(suffix.data());
  }
}

// Keeps the median of each benchmark's repetitions.
class Collector : public benchmark::ConsoleReporter {
 public:
  struct Figure {
    double ns_per_call = 0;
    double bytes_per_second = 0;
  };
  std::map<std::string, Figure> medians;
  std::vector<std::string> order;  // as the benchmarks ran

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
      Figure figure;
      figure.ns_per_call =
          run.GetAdjustedCPUTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
      const auto bytes = run.counters.find("bytes_per_second");
      if (bytes != run.counters.end()) figure.bytes_per_second = bytes->second.value;
      if (medians.count(run.run_name.function_name) == 0) order.push_back(run.run_name.function_name);
      medians[run.run_name.function_name] = figure;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

std::string Name(const char* piece, const std::string& input) {
  return std::string(piece) + "/" + input;
}

std::string SizeLabel(std::size_t size) {
  if (size >= 1024 * 1024) return std::to_string(size / (1024 * 1024)) + " MiB";
  if (size >= 1024) return std::to_string(size / 1024) + " KiB";
  return std::to_string(size) + " B";
}

std::string Flag(int argc, char** argv, const char* name) {
  const std::size_t length = std::strlen(name);
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], name, length) == 0 && argv[i][length] == '=') {
      return argv[i] + length + 1;
    }
  }
  return "";
}

void Save(const std::string& path, const std::string& text) {
  if (path.empty()) return;
  if (FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (const Composition& composition : kCompositions) {
    for (std::size_t size : kTextSizes) {
      benchmark::RegisterBenchmark(Name(composition.name, SizeLabel(size)).c_str(), RunComposition,
                                   &composition, size)
          ->Repetitions(kRepetitions)
          ->ReportAggregatesOnly(true);
    }
  }
  for (const NamedText& path : Paths()) {
    benchmark::RegisterBenchmark(Name("SplitExecutablePath", path.label).c_str(), RunSplit, &path)
        ->Repetitions(kRepetitions)
        ->ReportAggregatesOnly(true);
  }
  for (const NamedText& name : Names()) {
    benchmark::RegisterBenchmark(Name("NameSuffix", name.label).c_str(), RunSuffix, &name)
        ->Repetitions(kRepetitions)
        ->ReportAggregatesOnly(true);
  }
  benchmark::Initialize(&argc, argv);
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();

  std::string table =
      "| piece | input | CPU time per call (median of 5) | bytes of input per second | ns per input byte |\n"
      "|---|---|---|---|---|\n";
  char row[512];
  for (const std::string& name : collector.order) {
    const Collector::Figure& figure = collector.medians[name];
    const std::size_t slash = name.find('/');
    char throughput[64] = "-", per_byte[64] = "-";
    if (figure.bytes_per_second > 0) {
      std::snprintf(throughput, sizeof throughput, "%.0f MB/s", figure.bytes_per_second / 1e6);
      std::snprintf(per_byte, sizeof per_byte, "%.4f", 1e9 / figure.bytes_per_second);
    }
    std::snprintf(row, sizeof row, "| %s | %s | %.1f ns | %s | %s |\n",
                  name.substr(0, slash).c_str(), name.substr(slash + 1).c_str(),
                  figure.ns_per_call, throughput, per_byte);
    table += row;
  }

  // Linear cost: from 100 KiB to 1 MiB a byte may grow dearer by at most 1.2 times what it
  // grows for a plain copy of the same bytes in the same run (the caches' part).
  std::string targets;
  const auto growth = [&](const char* name, double& at_large) {
    const auto large = collector.medians.find(Name(name, SizeLabel(1024 * 1024)));
    const auto medium = collector.medians.find(Name(name, SizeLabel(100 * 1024)));
    if (large == collector.medians.end() || medium == collector.medians.end() ||
        large->second.bytes_per_second <= 0) {
      return -1.0;
    }
    at_large = large->second.ns_per_call;
    return medium->second.bytes_per_second / large->second.bytes_per_second;
  };
  for (const Composition& composition : kCompositions) {
    if (composition.floor == nullptr) continue;
    double composed_ns = 0, copied_ns = 0;
    const double own = growth(composition.name, composed_ns);
    const double floor = growth(composition.floor, copied_ns);
    if (own < 0 || floor <= 0 || copied_ns <= 0) continue;
    const double ratio = own / floor;
    std::snprintf(row, sizeof row,
                  "| %s: growth of the time per byte from 100 KiB to 1 MiB (%.2fx) / that of a "
                  "plain copy of the same bytes (%.2fx) | %.2fx | at most 1.20x | %s |\n",
                  composition.name, own, floor, ratio, ratio <= 1.2 ? "pass" : "**FAIL**");
    targets += row;
    std::snprintf(row, sizeof row,
                  "| %s at 1 MiB / its plain copy of the same bytes | %.2fx | (reference) | - |\n",
                  composition.name, composed_ns / copied_ns);
    targets += row;
  }
  std::fputs(table.c_str(), stdout);
  std::fputs(targets.c_str(), stdout);
  Save(Flag(argc, argv, "--markdown"), table);
  Save(Flag(argc, argv, "--targets"), targets);
  return 0;
}
