// Where another component sends the banner its feedback request on Linux: a method on the
// session bus, under a bus name of each running instance.
#pragma once

#include <cstdint>
#include <string_view>

#include "shell/text.h"

namespace quorvel {

inline constexpr std::string_view kFeedbackObjectPath = "/org/tarnwick/Quorvel/Banner";
inline constexpr std::string_view kFeedbackInterface = "org.tarnwick.Quorvel.Banner";
inline constexpr std::string_view kFeedbackMethod = "Feedback";

// "org.tarnwick.Quorvel.Pid" and the process id in decimal: an element of a bus name must
// not start with a digit.
Text FeedbackBusName(std::int64_t process_id);

}  // namespace quorvel
