// When the skin leaves the windows to the system.
#include "core/step_aside.h"

#include <gtest/gtest.h>

#include <string>

namespace qskin {
namespace {

struct Screen {
  const char* name;
  bool high_contrast;
  int bits, planes;
  bool aside;
};

class StepAside : public ::testing::TestWithParam<Screen> {};

TEST_P(StepAside, FollowsHighContrastAndColourDepth) {
  const Screen s = GetParam();
  EXPECT_EQ(steps_aside(s.high_contrast, s.bits, s.planes), s.aside);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, StepAside,
    ::testing::Values(Screen{"true_colour", false, 32, 1, false}, Screen{"24_bits", false, 24, 1, false},
                      Screen{"high_colour", false, 16, 1, false}, Screen{"15_bits", false, 15, 1, false},
                      Screen{"palette_256", false, 8, 1, true}, Screen{"colours_16", false, 4, 1, true},
                      Screen{"planar_16", false, 1, 4, true}, Screen{"planar_deep", false, 4, 4, false},
                      Screen{"high_contrast_true_colour", true, 32, 1, true},
                      Screen{"high_contrast_256", true, 8, 1, true}, Screen{"unknown_depth", false, 0, 1, true},
                      Screen{"unknown_planes", false, 32, 0, true}, Screen{"negative", false, -32, 1, true},
                      Screen{"huge", false, 1 << 30, 1 << 30, false}),
    [](const ::testing::TestParamInfo<Screen>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace qskin
