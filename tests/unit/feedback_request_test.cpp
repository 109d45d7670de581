#include "ui/feedback_request.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(FeedbackBusName, TheProcessIdAfterAnElementThatStartsWithALetter) {
  EXPECT_EQ(FeedbackBusName(4711), "org.tarnwick.Quorvel.Pid4711");
  EXPECT_EQ(FeedbackBusName(1), "org.tarnwick.Quorvel.Pid1");
  // The largest process id Linux hands out.
  EXPECT_EQ(FeedbackBusName(4194304), "org.tarnwick.Quorvel.Pid4194304");
}

}  // namespace
}  // namespace quorvel
