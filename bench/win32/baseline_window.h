// What the driver needs to find and click the baseline's window.
#pragma once

namespace bench {
inline constexpr char kBaselineClassName[] = "QuorvelBaselineWindow";
// The command line the baseline's button runs through the bare calls.
inline constexpr char kBaselineCommandVariable[] = "BENCH_BASELINE_COMMAND";
}
