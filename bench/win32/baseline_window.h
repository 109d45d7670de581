// What the driver needs to find the baseline's window.
#pragma once

namespace bench {
inline constexpr char kBaselineClassName[] = "QuorvelBaselineWindow";
}
