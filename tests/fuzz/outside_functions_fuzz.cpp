// The binding rules of outside functions against a made-up system whose files and exports
// come from the input: the function-name form, the order in which libraries are tried,
// one hold for each binding and none left after the release, and the failure message.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "skin/outside_functions.h"

namespace {

using quorvel::FunctionLookup;
using quorvel::LibraryLoader;
using quorvel::Text;

class FuzzedLoader : public LibraryLoader {
 public:
  std::map<std::string, std::set<std::string>> files;  // file -> names and "#n" exported
  std::vector<std::string> loads;                      // every attempt, in order
  std::map<const std::string*, int> held;

  Library Load(const Text& file) override {
    loads.push_back(file);
    const auto found = files.find(file);
    if (found == files.end()) return nullptr;
    ++held[&found->first];
    return const_cast<std::string*>(&found->first);
  }
  // The run directory comes byte by byte as units; each unit goes back to its byte here.
  Library LoadFromFolder(std::u16string_view folder, const Text& name) override {
    std::string path;
    for (char16_t unit : folder) path += static_cast<char>(unit);
    return Load(path + "\\" + name);
  }
  Address Find(Library library, const FunctionLookup& lookup) override {
    FUZZ_CHECK(library != nullptr);
    const auto* file = static_cast<const std::string*>(library);
    FUZZ_CHECK(held[file] > 0);
    const std::string key =
        lookup.by_ordinal ? "#" + std::to_string(lookup.ordinal) : std::string(lookup.name);
    const std::set<std::string>& exports = files.at(*file);
    const auto found = exports.find(key);
    return found == exports.end() ? nullptr : const_cast<std::string*>(&*found);
  }
  void Release(Library library) override {
    FUZZ_CHECK(library != nullptr);
    FUZZ_CHECK(--held[static_cast<const std::string*>(library)] >= 0);
  }
  int Holds() const {
    int total = 0;
    for (const auto& [file, count] : held) total += count;
    return total;
  }
};

// The ordinal form: "#" and decimal digits, of which the number's low 16 bits count.
void CheckParse(const std::string& function) {
  const FunctionLookup lookup = quorvel::ParseFunctionName(function);
  FUZZ_CHECK(lookup.name == function);
  FUZZ_CHECK(lookup.by_ordinal == (!function.empty() && function[0] == '#'));
  if (!lookup.by_ordinal) return;
  std::size_t digits = 1;
  while (digits < function.size() && function[digits] >= '0' && function[digits] <= '9') ++digits;
  if (digits - 1 <= 18) {
    const unsigned long long value =
        digits == 1 ? 0 : std::stoull(function.substr(1, digits - 1));
    FUZZ_CHECK(lookup.ordinal == (value & 0xFFFF));
  }
}

std::string Function(FuzzedDataProvider& input) {
  if (input.ConsumeBool()) return "#" + std::to_string(input.ConsumeIntegral<std::uint32_t>());
  return input.ConsumeRandomLengthString(24);
}

// The files a binding of the entry may try, in the order the rule tries them.
std::vector<std::string> Candidates(const quorvel::OutsideFunctionEntry& entry,
                                    const std::string& run_directory) {
  if (entry.library.empty()) {
    return {quorvel::kSystemLibraries.begin(), quorvel::kSystemLibraries.end()};
  }
  const std::string library(entry.library);
  if (library.find(':') != std::string::npos) return {library};
  return {run_directory + "\\" + library, library};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string run_directory = input.ConsumeRandomLengthString(32);
  std::u16string run_directory_units;
  for (char byte : run_directory) run_directory_units += static_cast<unsigned char>(byte);

  // The table: texts that must outlive the bindings, which keep views of them.
  std::vector<std::string> libraries, functions;
  const std::size_t entry_count = input.ConsumeIntegralInRange<std::size_t>(1, 8);
  for (std::size_t i = 0; i < entry_count; ++i) {
    switch (input.ConsumeIntegralInRange(0, 3)) {
      case 0: libraries.push_back(""); break;
      case 1: libraries.push_back(quorvel::kSkinLibraryFileName); break;
      case 2: libraries.push_back("C:" + input.ConsumeRandomLengthString(16)); break;
      default: libraries.push_back(input.ConsumeRandomLengthString(16)); break;
    }
    functions.push_back(Function(input));
    CheckParse(functions.back());
  }
  std::vector<quorvel::OutsideFunctionEntry> entries;
  for (std::size_t i = 0; i < entry_count; ++i) entries.push_back({libraries[i], functions[i]});

  // The made-up system: files named like what the rule tries, each with some exports.
  FuzzedLoader loader;
  const std::size_t file_count = input.ConsumeIntegralInRange<std::size_t>(0, 8);
  for (std::size_t i = 0; i < file_count; ++i) {
    const std::size_t entry = input.ConsumeIntegralInRange<std::size_t>(0, entry_count - 1);
    const std::vector<std::string> candidates = Candidates(entries[entry], run_directory);
    std::string file =
        candidates[input.ConsumeIntegralInRange<std::size_t>(0, candidates.size() - 1)];
    if (input.ConsumeIntegralInRange(0, 7) == 0) file = input.ConsumeRandomLengthString(16);
    std::set<std::string>& exports = loader.files[file];
    const std::size_t export_count = input.ConsumeIntegralInRange<std::size_t>(0, 4);
    for (std::size_t e = 0; e < export_count; ++e) {
      const std::size_t of = input.ConsumeIntegralInRange<std::size_t>(0, entry_count - 1);
      const FunctionLookup lookup = quorvel::ParseFunctionName(functions[of]);
      exports.insert(input.ConsumeBool() || !lookup.by_ordinal
                         ? functions[of]
                         : "#" + std::to_string(lookup.ordinal));
    }
  }

  quorvel::OutsideFunctionBindings bindings(entries);
  std::vector<void*> bound(entry_count, nullptr);
  while (input.remaining_bytes() > 0) {
    if (input.ConsumeIntegralInRange(0, 15) == 0) {
      bindings.ReleaseAll(loader);
      FUZZ_CHECK(loader.Holds() == 0);
      for (std::size_t i = 0; i < entry_count; ++i) FUZZ_CHECK(!bindings.IsBound(i));
      bound.assign(entry_count, nullptr);
      continue;
    }
    const std::size_t index = input.ConsumeIntegralInRange<std::size_t>(0, entry_count - 1);
    const std::size_t loads_before = loader.loads.size();
    const int holds_before = loader.Holds();
    const auto result = bindings.Resolve(index, loader, run_directory_units);
    FUZZ_CHECK((result.address != nullptr) == result.failure.empty());
    FUZZ_CHECK(bindings.IsBound(index) == (result.address != nullptr));
    if (bound[index] != nullptr) {
      // Bound before: the same address, and no library is touched again.
      FUZZ_CHECK(result.address == bound[index]);
      FUZZ_CHECK(loader.loads.size() == loads_before);
      FUZZ_CHECK(loader.Holds() == holds_before);
      continue;
    }
    if (result.address == nullptr) {
      FUZZ_CHECK(result.failure == quorvel::BindingFailedMessage(entries[index]));
      FUZZ_CHECK(loader.Holds() == holds_before);
    } else {
      FUZZ_CHECK(loader.Holds() == holds_before + 1);
      bound[index] = result.address;
    }
    // The attempts follow the rule's order, each file at most once, and stop at the first
    // file that loads (for a named library) or that has the function (for the system's).
    const std::vector<std::string> candidates = Candidates(entries[index], run_directory);
    const std::size_t attempts = loader.loads.size() - loads_before;
    FUZZ_CHECK(attempts >= 1 && attempts <= candidates.size());
    for (std::size_t a = 0; a < attempts; ++a) {
      FUZZ_CHECK(loader.loads[loads_before + a] == candidates[a]);
      const bool last = a + 1 == attempts;
      const bool loads = loader.files.count(candidates[a]) != 0;
      if (!last && !entries[index].library.empty()) FUZZ_CHECK(!loads);
    }
  }
  bindings.ReleaseAll(loader);
  FUZZ_CHECK(loader.Holds() == 0);
  return 0;
}
