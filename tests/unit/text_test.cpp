#include "shell/text.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(LeadByte936, BoundsOfTheDoubleByteRange) {
  struct Case { unsigned char byte; bool lead; } cases[] = {
      {0x00, false}, {0x5C, false}, {0x7F, false}, {0x80, false},
      {0x81, true},  {0xA3, true},  {0xFE, true},  {0xFF, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(IsLeadByte936(c.byte), c.lead);
  }
}

TEST(Concatenate, JoinsInOrderAndEmptyPiecesAddNothing) {
  EXPECT_EQ(Concatenate({"a", "", "bc", "d"}), "abcd");
  EXPECT_EQ(Concatenate({"", ""}), "");
  EXPECT_EQ(Concatenate({}), "");
  EXPECT_EQ(Concatenate({std::string_view("x\0y", 3), "z"}), std::string("x\0yz", 4));
}

}  // namespace
}  // namespace quorvel
