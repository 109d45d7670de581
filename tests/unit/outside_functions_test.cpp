/*
 * Checks how entries of the outside function table are turned into addresses: parsing the name,
 * choosing the places to load from, and holding or releasing libraries. A fake loader stands in
 * for the system and records each load attempt and the number of holds per file, so the tests can
 * compare the exact search order and find leaked loads. Bindings are created over a table, Resolve
 * binds one entry by index, and ReleaseAll gives back what the bound entries hold. The loader's
 * set of libraries has to be filled before the first Resolve.
 */
#include "skin/outside_functions.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "utf8_test_support.h"

namespace quorvel {
namespace {

// A loader over a made-up file system: which files load, and what each exports.
class FakeLoader : public LibraryLoader {
 public:
  std::map<std::string, std::set<std::string>> libraries;  // file -> exported names or "#n"
  std::vector<std::string> loads;                          // every load attempt, in order
  std::map<std::string, int> held;                         // file -> loads minus releases

  Library Load(const Text& file) override {
    // Recorded before the lookup, so failed attempts show up in the search order too.
    loads.push_back(file);
    const auto found = libraries.find(file);
    if (found == libraries.end()) return nullptr;
    ++held[file];
    // The handle is the address of the map's own key, which Find and Release cast back to the file
    // name. It stays valid as long as that entry is not erased, so libraries must not be replaced
    // while something is held.
    return const_cast<std::string*>(&found->first);
  }
  // The made-up system names its files in UTF-8.
  Library LoadFromFolder(std::u16string_view folder, const Text& name) override {
    // Joining first and then going through Load puts folder loads into the same record and hold
    // count as loads by bare name.
    return Load(Utf8(folder) + "\\" + name);
  }
  Address Find(Library library, const FunctionLookup& lookup) override {
    const auto& exports = libraries.at(*static_cast<std::string*>(library));
    // Ordinals share the set with names under the form "#n", so ordinal 2 is looked up as "#2".
    const std::string key =
        lookup.by_ordinal ? "#" + std::to_string(lookup.ordinal) : std::string(lookup.name);
    const auto found = exports.find(key);
    // The address of the set's element serves as the function address: it is not null, and it is
    // the same on every lookup of that export.
    return found == exports.end() ? nullptr : const_cast<std::string*>(&*found);
  }
  // The count drops below zero on a release too many, so comparing one file's count with 0 catches
  // both a leak and a double release.
  void Release(Library library) override { --held[*static_cast<std::string*>(library)]; }
  int Holds() const {
    int total = 0;
    for (const auto& [file, count] : held) total += count;
    return total;
  }
};

TEST(OutsideFunctionTable, SixEntriesInOrder) {
  const OutsideFunctionEntry expected[] = {
      {"", "OpenFileMappingA"}, {"", "MapViewOfFile"}, {"", "RtlMoveMemory"},
      {"", "CloseHandle"}, {"SkinH_EL.dll", "SkinH_AttachRes"}, {"SkinH_EL.dll", "SkinH_SetAero"}};
  // A fatal check, because the loop below indexes both tables up to this size. Order matters as
  // well: constants such as kSkinAttachRes are positions in this table.
  ASSERT_EQ(kOutsideFunctionTable.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(kOutsideFunctionTable[i].library, expected[i].library);
    EXPECT_EQ(kOutsideFunctionTable[i].function, expected[i].function);
  }
}

TEST(ParseFunctionName, NamesAndOrdinals) {
  struct Case { const char* name; bool by_ordinal; std::uint16_t ordinal; } cases[] = {
      {"SkinH_AttachRes", false, 0}, {"#1", true, 1}, {"#65535", true, 65535},
      {"#65536", true, 0},  {"#65537", true, 1}, {"#4294967298", true, 2},
      {"#", true, 0},       {"#12x", true, 12}, {"x#1", false, 0},
  };
  // Digits are read up to the first other character and reduced modulo 65536: 4294967298 is 65536
  // * 65536 + 2 and gives 2, "#12x" gives 12, and a bare "#" gives 0. A "#" that is not in front
  // makes an ordinary name.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FunctionLookup lookup = ParseFunctionName(c.name);
    EXPECT_EQ(lookup.by_ordinal, c.by_ordinal);
    if (c.by_ordinal) {
      EXPECT_EQ(lookup.ordinal, c.ordinal);
    }
    // The name keeps its full text even for an ordinal, which lets a failure message show "#7" as
    // it was written.
    EXPECT_EQ(lookup.name, c.name);
  }
}

TEST(ResolveOutsideFunction, EmptyLibraryNameTriesTheSystemLibrariesInOrder) {
  const OutsideFunctionEntry entries[] = {{"", "Wanted"}};
  FakeLoader loader;
  // Shell32 exports the function too, so its absence from the recorded loads shows that the search
  // stops at the first library that has it.
  loader.libraries = {{"Kernel32.dll", {"Other"}}, {"User32.dll", {"Other"}},
                      {"Advapi32.dll", {"Wanted"}}, {"Shell32.dll", {"Wanted"}}};
  OutsideFunctionBindings bindings(entries);
  const auto result = bindings.Resolve(0, loader, u"C:\\run");
  ASSERT_NE(result.address, nullptr);
  // Gdi32 cannot be loaded here; the two that lack the function are released again.
  EXPECT_EQ(loader.loads, (std::vector<std::string>{"Kernel32.dll", "Gdi32.dll", "User32.dll",
                                                    "Advapi32.dll"}));
  EXPECT_EQ(loader.held["Kernel32.dll"], 0);
  EXPECT_EQ(loader.held["User32.dll"], 0);
  EXPECT_EQ(loader.held["Advapi32.dll"], 1);
  bindings.ReleaseAll(loader);
  EXPECT_EQ(loader.Holds(), 0);
}

TEST(ResolveOutsideFunction, RunDirectoryFirstThenTheUserFolderThenTheBareName) {
  const OutsideFunctionEntry entries[] = {{"SkinH_EL.dll", "SkinH_AttachRes"}};
  const std::string beside = "C:\\run\\SkinH_EL.dll", copy = "C:\\local\\Q\\1\\SkinH_EL.dll";
  struct Case {
    const char* label;
    std::map<std::string, std::set<std::string>> libraries;
    std::u16string user_folder;
    std::vector<std::string> loads;
    // How often the user folder was asked for: not at all when the library beside the executable
    // serves, otherwise once.
    int queries;
  } cases[] = {
      // The user's own library beside the exe wins over the program's copy.
      {"beside the exe", {{beside, {"SkinH_AttachRes"}}, {copy, {"SkinH_AttachRes"}}},
       u"C:\\local\\Q\\1", {beside}, 0},
      {"in the user folder", {{copy, {"SkinH_AttachRes"}}, {"SkinH_EL.dll", {"SkinH_AttachRes"}}},
       u"C:\\local\\Q\\1", {beside, copy}, 1},
      {"on the search path", {{"SkinH_EL.dll", {"SkinH_AttachRes"}}},
       u"C:\\local\\Q\\1", {beside, copy, "SkinH_EL.dll"}, 1},
      {"no user folder", {{"SkinH_EL.dll", {"SkinH_AttachRes"}}}, u"", {beside, "SkinH_EL.dll"},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FakeLoader loader;
    loader.libraries = c.libraries;
    OutsideFunctionBindings bindings(entries);
    int queries = 0;
    const auto user_folder = [&] {
      ++queries;
      return c.user_folder;
    };
    // With an empty user folder that step is skipped, so the bare name follows directly on the run
    // directory and no path starting with a separator is tried.
    EXPECT_NE(bindings.Resolve(0, loader, u"C:\\run", user_folder).address, nullptr);
    EXPECT_EQ(loader.loads, c.loads);
    EXPECT_EQ(queries, c.queries);
    // Attempts that failed hold nothing; the one remaining hold belongs to the library that was
    // bound.
    EXPECT_EQ(loader.Holds(), 1);
  }
}

TEST(ResolveOutsideFunction, TheFirstAttemptIsInTheExactRunDirectory) {
  // 조선-😀: the folder reaches the loader as it is, with no character lost to the code page.
  const OutsideFunctionEntry entries[] = {{"SkinH_EL.dll", "SkinH_AttachRes"}};
  const std::string beside = "C:\\\xEC\xA1\xB0\xEC\x84\xA0-\xF0\x9F\x98\x80\\SkinH_EL.dll";
  FakeLoader loader;
  // The key is the UTF-8 form of the same folder that Resolve gets in UTF-16. A single replaced
  // character would miss this key and the load would fail.
  loader.libraries = {{beside, {"SkinH_AttachRes"}}};
  OutsideFunctionBindings bindings(entries);
  EXPECT_NE(bindings.Resolve(0, loader, u"C:\\\uC870\uC120-\U0001F600").address, nullptr);
  EXPECT_EQ(loader.loads, std::vector<std::string>{beside});
  EXPECT_EQ(loader.held[beside], 1);
}

TEST(ResolveOutsideFunction, ColonNameIsLoadedByThatNameAlone) {
  const OutsideFunctionEntry entries[] = {{"D:\\libs\\skin.dll", "F"}};
  FakeLoader loader;
  // Both entries are decoys: one is the bare file name, the other the run directory joined with
  // the full name. Either would resolve if a name with a colon went through the usual search.
  loader.libraries = {{"skin.dll", {"F"}}, {"C:\\run\\D:\\libs\\skin.dll", {"F"}}};
  OutsideFunctionBindings bindings(entries);
  const auto result = bindings.Resolve(0, loader, u"C:\\run");
  EXPECT_EQ(result.address, nullptr);
  EXPECT_EQ(loader.loads, std::vector<std::string>{"D:\\libs\\skin.dll"});
  EXPECT_EQ(result.failure,
            "In the library file \"D:\\libs\\skin.dll\", cannot find the output function \"F\".");
}

TEST(ResolveOutsideFunction, FailureReleasesTheLibraryAndNamesWhatWasWanted) {
  struct Case {
    const char* label;
    OutsideFunctionEntry entry;
    std::map<std::string, std::set<std::string>> libraries;
    const char* message;
  } cases[] = {
      {"library nowhere", {"SkinH_EL.dll", "SkinH_AttachRes"}, {},
       "In the library file \"SkinH_EL.dll\", cannot find the output function "
       "\"SkinH_AttachRes\"."},
      {"library lacks the function", {"SkinH_EL.dll", "SkinH_SetAero"},
       {{"C:\\run\\SkinH_EL.dll", {"SkinH_AttachRes"}}},
       "In the library file \"SkinH_EL.dll\", cannot find the output function \"SkinH_SetAero\"."},
      {"no system library exports it", {"", "NoSuchFunction"}, {{"Kernel32.dll", {"CloseHandle"}}},
       "Cannot find the output function \"NoSuchFunction\"."},
      {"ordinal keeps its #", {"SkinH_EL.dll", "#7"}, {{"C:\\run\\SkinH_EL.dll", {"#8"}}},
       "In the library file \"SkinH_EL.dll\", cannot find the output function \"#7\"."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FakeLoader loader;
    loader.libraries = c.libraries;
    const OutsideFunctionEntry entries[] = {c.entry};
    OutsideFunctionBindings bindings(entries);
    const auto result = bindings.Resolve(0, loader, u"C:\\run");
    EXPECT_EQ(result.address, nullptr);
    // The library part of the message is dropped when the entry has an empty library name, since
    // several system libraries were tried.
    EXPECT_EQ(result.failure, c.message);
    // This covers the library that did load but lacked the function: it must be released although
    // no binding remembers it.
    EXPECT_EQ(loader.Holds(), 0);
    EXPECT_FALSE(bindings.IsBound(0));
  }
}

TEST(ResolveOutsideFunction, OrdinalLookupUsesTheLow16Bits) {
  // 65538 is 65536 + 2, so the export found is "#2".
  const OutsideFunctionEntry entries[] = {{"SkinH_EL.dll", "#65538"}};
  FakeLoader loader;
  loader.libraries = {{"C:\\run\\SkinH_EL.dll", {"#2"}}};
  OutsideFunctionBindings bindings(entries);
  EXPECT_NE(bindings.Resolve(0, loader, u"C:\\run").address, nullptr);
}

TEST(ResolveOutsideFunction, BoundOnceAndHeldOncePerEntry) {
  FakeLoader loader;
  loader.libraries = {{"C:\\run\\SkinH_EL.dll", {"SkinH_AttachRes", "SkinH_SetAero"}},
                      {"Kernel32.dll", {"OpenFileMappingA", "MapViewOfFile", "RtlMoveMemory",
                                        "CloseHandle"}}};
  OutsideFunctionBindings bindings(kOutsideFunctionTable);
  const auto first = bindings.Resolve(kSkinAttachRes, loader, u"C:\\run");
  const std::size_t loads_after_first = loader.loads.size();
  // The same address must come back from the stored binding; the unchanged load count below shows
  // that the loader was not asked again.
  EXPECT_EQ(bindings.Resolve(kSkinAttachRes, loader, u"C:\\run").address, first.address);
  EXPECT_EQ(loader.loads.size(), loads_after_first);  // a second call loads nothing
  EXPECT_FALSE(bindings.IsBound(kSkinSetAero));        // each skin function binds on its own
  EXPECT_NE(bindings.Resolve(kSkinSetAero, loader, u"C:\\run").address, nullptr);
  EXPECT_EQ(loader.held["C:\\run\\SkinH_EL.dll"], 2);  // one hold for each function
  // This loop relies on the four system entries having consecutive indices.
  for (std::size_t i = kOpenFileMappingA; i <= kCloseHandle; ++i) {
    EXPECT_NE(bindings.Resolve(i, loader, u"C:\\run").address, nullptr);
  }
  // Their library name is empty and Kernel32 is searched first, so each of the four entries ends
  // up with a hold of its own on it.
  EXPECT_EQ(loader.held["Kernel32.dll"], 4);
  bindings.ReleaseAll(loader);
  EXPECT_EQ(loader.Holds(), 0);
  // Releasing also clears the binding, so an address inside a released library is not handed out
  // again.
  EXPECT_FALSE(bindings.IsBound(kSkinAttachRes));
}

}  // namespace
}  // namespace quorvel
