// The built-in skins as committed in resources/skins, read from the source tree, for the
// tests that hold the program's table and what a build carries against them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "skin/builtin_skins.h"

namespace quorvel::test {

// How many the folder holds: a skin added or taken away changes this as well.
inline constexpr int kCommittedSkins = 33;

inline std::filesystem::path CommittedSkinFolder() {
  return std::filesystem::path(QUORVEL_SOURCE_DIR) / "resources" / "skins";
}

// The bytes of skinNN.she; empty when there is no such file.
inline std::vector<std::uint8_t> ReadCommittedSkin(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "skin%02d.she", number);
  std::ifstream file(CommittedSkinFolder() / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline int CountCommittedSkinFiles() {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(CommittedSkinFolder())) {
    count += entry.path().extension() == ".she";
  }
  return count;
}

// Each committed skin is what the build carries under its number, byte for byte, and the
// program's table has its length; no other number gives bytes.
inline void ExpectEveryCommittedSkinCarried(BuiltInSkinSource carried) {
  ASSERT_EQ(CountCommittedSkinFiles(), kCommittedSkins);
  ASSERT_EQ(kBuiltInSkinCount, kCommittedSkins);
  for (int number = 1; number <= kCommittedSkins; ++number) {
    SCOPED_TRACE(number);
    const std::vector<std::uint8_t> committed = ReadCommittedSkin(number);
    const std::span<const std::uint8_t> bytes = carried(number);
    ASSERT_FALSE(committed.empty());
    EXPECT_EQ(kBuiltInSkinLengths[number - 1], committed.size());
    EXPECT_TRUE(std::vector<std::uint8_t>(bytes.begin(), bytes.end()) == committed);
  }
  for (int number : {0, -1, kCommittedSkins + 1, 2147483647}) {
    EXPECT_TRUE(carried(number).empty()) << number;
  }
}

}  // namespace quorvel::test
