// The table of skinned windows against a std::map doing the same, through runs of
// inserts and removals that make long probe runs and wrap around the table's end.
#include "core/handle_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>

namespace qskin {
namespace {

const void* key(std::uintptr_t n) { return reinterpret_cast<const void*>(n); }
void* value(std::uintptr_t n) { return reinterpret_cast<void*>(n * 7 + 1); }

struct Keys {
  const char* name;
  std::uintptr_t first, step, count;  // handles first, first + step, ...
};

class HandleTableRun : public ::testing::TestWithParam<Keys> {};

TEST_P(HandleTableRun, AgreesWithAMapThroughInsertsAndRemovals) {
  const Keys k = GetParam();
  HandleTable table;
  std::map<std::uintptr_t, void*> expected;
  std::mt19937 random(20241218);
  for (int op = 0; op < 20000; ++op) {
    const std::uintptr_t n = k.first + k.step * (random() % k.count);
    if (random() % 3 != 0) {
      const bool fresh = expected.count(n) == 0;
      ASSERT_EQ(table.insert(key(n), value(n)), fresh) << "op " << op;
      expected.emplace(n, value(n));
    } else {
      table.erase(key(n));
      expected.erase(n);
    }
    if (op % 97 == 0) {
      for (std::uintptr_t i = 0; i < k.count; ++i) {
        const std::uintptr_t m = k.first + k.step * i;
        const auto it = expected.find(m);
        ASSERT_EQ(table.find(key(m)), it == expected.end() ? nullptr : it->second)
            << "op " << op << ", handle " << m;
      }
    }
  }
  EXPECT_EQ(table.size(), expected.size());
}

// Window handles come close together; the hash can also send many keys to one place.
INSTANTIATE_TEST_SUITE_P(Keys, HandleTableRun,
                         ::testing::Values(Keys{"consecutive", 0x10020, 2, 300},
                                           Keys{"sparse", 0x2000, 0x10000, 200},
                                           Keys{"same_low_bits", 64, 64 * 1024, 150},
                                           Keys{"few", 4, 4, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HandleTable, NullKeysAreRefused) {
  HandleTable table;
  EXPECT_FALSE(table.insert(nullptr, value(1)));
  EXPECT_EQ(table.find(nullptr), nullptr);
  table.erase(nullptr);
  EXPECT_EQ(table.size(), 0u);
}

TEST(HandleTable, EmptyTableFindsNothing) {
  HandleTable table;
  EXPECT_EQ(table.find(key(0x10020)), nullptr);
  table.erase(key(0x10020));
  EXPECT_EQ(table.size(), 0u);
}

}  // namespace
}  // namespace qskin
