// The program's one way to end on an error, supplied by each platform's shell.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorvel {

// Shows the fatal-error box, shuts down and ends the process with exit code -1.
[[noreturn]] void ReportFatalError(std::string_view message, std::int32_t code);

}  // namespace quorvel
